// The window without a mouse and through a screen reader's eyes: checking
// rows from the keyboard, the row menu from the keyboard, the focus ring of
// the picture buttons, and the names a screen reader hears.

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "controls/check_list_ctrl.h"
#include "controls/control_button.h"
#include "controls/hyper_link.h"
#include "tarnwick_dlg.h"
#include "window_fixture.h"

using windowtest::TempProgramFolder;

namespace {

void AddRows(CTarnwickDlg& dlg, int rows, int profile = 0) {
    if (!g_pEngine) g_pEngine = std::make_unique<CAVConverter>();
    g_pEngine->m_lastProbe = velmora::ProbeFacts();
    g_pEngine->m_lastProbe.duration = 1'000'000;
    g_pEngine->m_lastProbe.videoProfile = profile;
    for (int i = 0; i < rows; ++i) dlg.AppendFileRow(QStringLiteral("/v/%1.mp4").arg(i));
}

QString Checks(CCheckListCtrl& list) {
    QString checks;
    for (int row = 0; row < list.RowCount(); ++row) checks += list.GetCheck(row) ? '1' : '0';
    return checks;
}

void ClickRow(CCheckListCtrl& list, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QRect cell = list.visualItemRect(list.topLevelItem(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                      QPoint(cell.left() + 60, cell.center().y()));
}

// Every menu that opens is counted, its actions' texts kept, and closed as
// soon as its own event loop runs: no test waits for a person.
class MenuCatcher : public QObject {
public:
    MenuCatcher() { qApp->installEventFilter(this); }
    ~MenuCatcher() override { qApp->removeEventFilter(this); }

    int shown = 0;
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* menu = qobject_cast<QMenu*>(watched)) {
                ++shown;
                texts.clear();
                for (QAction* action : menu->actions())
                    if (!action->isSeparator()) texts << action->text();
                QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
            }
        }
        return false;
    }
};

// How many pixels of `image` have (nearly) `color`.
int PixelsOf(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                         std::abs(c.blue() - color.blue()) <
                     40;
        }
    return count;
}

}  // namespace

class KeyboardAccessTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        g_pEngine.reset();
        m_folder = std::make_unique<TempProgramFolder>();
        m_folder->WriteStandardFiles();
    }
    void cleanup() {
        m_folder.reset();
        g_pEngine.reset();
    }

    // Ctrl+A selects every row, Space flips the checks of the selection as
    // one (the focused row decides), rows outside the selection keep theirs.
    void keyboardChecksRows() {
        CTarnwickDlg dlg;
        AddRows(dlg, 4);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        CCheckListCtrl& list = dlg.FileList();
        list.setFocus();
        QCOMPARE(Checks(list), QStringLiteral("1111"));

        QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
        for (int row = 0; row < 4; ++row) QVERIFY(list.IsRowSelected(row));
        QTest::keyClick(&list, Qt::Key_Space);
        QCOMPARE(Checks(list), QStringLiteral("0000"));
        QTest::keyClick(&list, Qt::Key_Space);
        QCOMPARE(Checks(list), QStringLiteral("1111"));

        list.SetCheck(2, false);
        ClickRow(list, 1);
        ClickRow(list, 2, Qt::ControlModifier);
        QCOMPARE(list.FocusedRow(), 2);
        QTest::keyClick(&list, Qt::Key_Space);  // row 2 was unchecked: both checked
        QCOMPARE(Checks(list), QStringLiteral("1111"));
        QTest::keyClick(&list, Qt::Key_Space);
        QCOMPARE(Checks(list), QStringLiteral("1001"));
    }

    // Shift+F10 and the Menu key open the menu of the focused row, once,
    // also where the system sends its own context-menu event for the key.
    void keyboardOpensTheRowMenu_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("systemEvent");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << false;
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << false;
        QTest::newRow("Menu key and the system's event") << int(Qt::Key_Menu) << true;
        QTest::newRow("the system's event alone") << 0 << true;
    }

    void keyboardOpensTheRowMenu() {
        QFETCH(int, key);
        QFETCH(bool, systemEvent);
        CTarnwickDlg dlg;
        AddRows(dlg, 3);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        CCheckListCtrl& list = dlg.FileList();
        ClickRow(list, 1);
        MenuCatcher menus;

        if (key != 0)
            QTest::keyClick(&list, Qt::Key(key),
                            key == Qt::Key_F10 ? Qt::ShiftModifier : Qt::NoModifier);
        if (systemEvent) {
            // What the system sends for the Menu key: at the mouse pointer.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(500, 500),
                                    list.mapToGlobal(QPoint(500, 500)));
            QApplication::sendEvent(&list, &event);
        }
        QCOMPARE(menus.shown, 1);
        QVERIFY(menus.texts.contains(QStringLiteral("Delete the selected file")));
        // The menu spoke of the focused row: it is still the one selected.
        QCOMPARE(list.FirstSelectedRow(), 1);
        QVERIFY(!list.IsRowSelected(0) && !list.IsRowSelected(2));
    }

    // A picture button reached with Tab shows a ring in the highlight
    // colour, plain to see; without the focus the ring is gone.
    void focusRingIsVisible() {
        CTarnwickDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* add = dlg.findChild<CControlButton*>("addButton");
        const QColor highlight = add->palette().color(QPalette::Highlight);
        const int before = PixelsOf(add->grab().toImage(), highlight);

        dlg.FileList().setFocus();
        QTest::keyClick(&dlg.FileList(), Qt::Key_Tab);
        QVERIFY(add->hasFocus());
        const int focused = PixelsOf(add->grab().toImage(), highlight);
        // A 2-pixel ring around a button some 90 pixels wide and 50 high.
        QVERIFY2(focused - before > 150,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(focused)));
    }

    // A screen reader hears the folder field named by its label, the help
    // link by its text with the address as its description, and nothing of
    // the profile numbers the list keeps for itself.
    void screenReaderNames() {
        CTarnwickDlg dlg;
        AddRows(dlg, 2, 578);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QAccessible::setActive(true);

        auto* label = dlg.findChild<QLabel*>("outputFolderLabel");
        auto* field = dlg.findChild<QComboBox*>("outputFolder");
        QCOMPARE(label->buddy(), field);
        QAccessibleInterface* fieldInterface = QAccessible::queryAccessibleInterface(field);
        bool labelled = false;
        for (const auto& relation : fieldInterface->relations(QAccessible::Label))
            labelled |= relation.first->object() == label;
        QVERIFY(labelled);

        auto* link = dlg.findChild<CHyperLink*>("helpLink");
        QAccessibleInterface* linkInterface = QAccessible::queryAccessibleInterface(link);
        QCOMPARE(linkInterface->text(QAccessible::Name), QStringLiteral("使用帮助"));
        QCOMPARE(linkInterface->text(QAccessible::Description),
                 QStringLiteral("https://example.org/velmora/help"));

        QCOMPARE(dlg.ProfileOfRow(0), QStringLiteral("578"));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&dlg.FileList());
        QVERIFY(list->childCount() > 0);
        for (int i = 0; i < list->childCount(); ++i) {
            const QString text = list->child(i)->text(QAccessible::Name);
            QVERIFY2(text != QLatin1String("578") && text != QLatin1String("profile"),
                     qPrintable(text));
        }
        QAccessible::setActive(false);
    }

private:
    std::unique_ptr<TempProgramFolder> m_folder;
};

int RunKeyboardAccessTest(int argc, char** argv) {
    KeyboardAccessTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "keyboard_access_test.moc"
