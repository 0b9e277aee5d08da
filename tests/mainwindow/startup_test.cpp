// Start-up of the main window: settings, language texts, layout, keys and
// closing.

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "controls/check_list_ctrl.h"
#include "controls/control_button.h"
#include "controls/hyper_link.h"
#include "dialog_units.h"
#include "interface_texts.h"
#include "tarnwick_dlg.h"
#include "window_fixture.h"

using windowtest::DesktopCapture;
using windowtest::MessageCapture;
using windowtest::TempProgramFolder;

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    // Clears the engine before each test, so checks on it see only what that test made.
    void init() { g_pEngine.reset(); }

    void textsFromTheLanguageFile() {
        TempProgramFolder folder;
        // The standard files plus an output folder remembered under PATH.
        folder.WriteStandardFiles("[PATH]\nname=/srv/videos/out\n");
        MessageCapture messages;
        CTarnwickDlg dlg;

        QCOMPARE(dlg.windowTitle(), QStringLiteral("Velmora 2.1"));
        const QStringList titles = HeaderTitles(dlg);
        // The fifth and eighth titles stay Chinese here and also in missingFilesGiveEmptyTexts,
        // where there is no language file, so they do not come from it.
        QCOMPARE(titles, (QStringList{"Source file", "Format", "Length", "Size", "视频质量",
                                      "Frame rate", "Status", "输出文件"}));
        auto* link = dlg.findChild<CHyperLink*>("helpLink");
        QVERIFY(link);
        QCOMPARE(link->text(), QStringLiteral("使用帮助"));
        QCOMPARE(link->Address(), QStringLiteral("https://example.org/velmora/help"));
        QVERIFY(link->IsUnderlined());

        // Some tooltips come from the file in English, while the clear button, the list and the
        // label keep Chinese texts, so both sources are checked.
        QCOMPARE(Button(dlg, "addButton")->toolTip(), QStringLiteral("Add video files"));
        QCOMPARE(Button(dlg, "deleteButton")->toolTip(),
                 QStringLiteral("Delete the selected file"));
        QCOMPARE(Button(dlg, "startButton")->toolTip(), QStringLiteral("Remove the sound"));
        QCOMPARE(Button(dlg, "clearButton")->toolTip(), QStringLiteral("删除所有文件"));
        QCOMPARE(dlg.FileList().toolTip(), QStringLiteral("拖放文件到这里"));
        QCOMPARE(dlg.findChild<QLabel*>("outputFolderLabel")->text(), QStringLiteral("输出目录"));

        // A remembered folder wins over any default.
        QCOMPARE(dlg.OutputFolder(), QStringLiteral("/srv/videos/out"));
        QCOMPARE(InterfaceText(lang::kStatusDone), QStringLiteral("Done"));
        QCOMPARE(LanguageFileName(), QStringLiteral("test.ini"));
        // A clean start shows no message and builds no engine.
        QVERIFY(messages.texts.isEmpty());
        QVERIFY(!g_pEngine);
    }

    // A first start (no output folder remembered) offers the Videos folder
    // when it exists, else the home folder; a remembered folder wins.
    void firstStartOutputFolder_data() {
        // Each row says whether a Videos folder exists, which folder is remembered and what to
        // expect. The markers videos and home become real paths only once the temporary home
        // exists.
        QTest::addColumn<bool>("videosExists");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("expected");  // "videos", "home" or the remembered one
        QTest::newRow("Videos folder") << true << QString() << "videos";
        QTest::newRow("no Videos folder") << false << QString() << "home";
        QTest::newRow("remembered folder") << true << "/srv/out"
                                           << "/srv/out";
    }

    void firstStartOutputFolder() {
        QFETCH(bool, videosExists);
        QFETCH(QString, remembered);
        QFETCH(QString, expected);
        testmedia::TempDir home;
        // HOME and XDG_CONFIG_HOME are saved and then pointed into a temporary home, so the test
        // decides whether a Videos folder exists without touching the real one.
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QByteArray::fromStdString(home.path().string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home.path() / ".config").string()));
        if (videosExists) std::filesystem::create_directory(home.path() / "Videos");

        TempProgramFolder folder;
        folder.WriteStandardFiles(remembered.isEmpty()
                                      ? std::string()
                                      : "[PATH]\nname=" + remembered.toStdString() + "\n");
        MessageCapture messages;
        QString shown;
        {
            // The window is built and destroyed inside the block, before the environment is
            // restored.
            CTarnwickDlg dlg;
            shown = dlg.OutputFolder();
        }
        qputenv("HOME", oldHome);
        // qgetenv returns a null array for an unset variable; unsetting it again avoids leaving it
        // set but empty.
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);

        const QString home_ = QString::fromStdString(home.path().string());
        // For a home at /tmp/h, videos becomes /tmp/h/Videos and home becomes /tmp/h; a remembered
        // path is left as it is.
        if (expected == QLatin1String("videos")) expected = home_ + QStringLiteral("/Videos");
        if (expected == QLatin1String("home")) expected = home_;
        QCOMPARE(shown, expected);
        // Nothing is remembered until the user chooses.
        QVERIFY(folder.ReadSettings().find("Videos") == std::string::npos);
    }

    // Without a language file to read, every text is empty but the fixed
    // ones. (A start whose settings name no language takes one of those
    // there are: the language tests show which.)
    void missingFilesGiveEmptyTexts_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("otherLanguage");
        // The rows cover three cases: no settings file at all, settings that name a file which
        // does not exist while test.ini does, and settings with no LANGUAGE section.
        QTest::newRow("no setting.ini") << QString() << false;
        QTest::newRow("no language file") << QStringLiteral("[LANGUAGE]\nfile=gone.ini\n") << true;
        QTest::newRow("no language key") << QStringLiteral("[PATH]\nname=\n") << false;
    }

    void missingFilesGiveEmptyTexts() {
        QFETCH(QString, settings);
        QFETCH(bool, otherLanguage);
        TempProgramFolder folder;
        // Present, but not the one named.
        if (otherLanguage) folder.WriteLanguage("test.ini", windowtest::kLanguageText);
        // A null settings string writes no settings file at all.
        if (!settings.isNull()) folder.WriteSettings(settings.toStdString());
        MessageCapture messages;
        CTarnwickDlg dlg;

        // The title is a single space, and the two columns with fixed titles keep them while the
        // rest are empty.
        QCOMPARE(dlg.windowTitle(), QStringLiteral(" "));
        QCOMPARE(HeaderTitles(dlg), (QStringList{"", "", "", "", "视频质量", "", "", "输出文件"}));
        QCOMPARE(dlg.findChild<CHyperLink*>("helpLink")->text(), QString());
        QCOMPARE(dlg.OutputFolder(), CTarnwickDlg::DefaultOutputFolder());
        // Opening the output folder defaults to on.
        QVERIFY(dlg.m_bOpenFolder);
        QVERIFY(messages.texts.isEmpty());
    }

    void openFolderSetting_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("open");
        // Only a value of 1 turns it on, and a missing key leaves the default on. Both yes and an
        // empty value read as off, while section and key names match whatever their case.
        QTest::newRow("missing") << QString() << true;
        QTest::newRow("1") << QStringLiteral("[DIR]\nopen=1\n") << true;
        QTest::newRow("0") << QStringLiteral("[DIR]\nopen=0\n") << false;
        QTest::newRow("yes") << QStringLiteral("[DIR]\nopen=yes\n") << false;
        QTest::newRow("empty") << QStringLiteral("[DIR]\nopen=\n") << false;
        QTest::newRow("other case") << QStringLiteral("[dir]\nOPEN=1\n") << true;
    }

    void openFolderSetting() {
        QFETCH(QString, settings);
        QFETCH(bool, open);
        TempProgramFolder folder;
        folder.WriteSettings(settings.toStdString());
        CTarnwickDlg dlg;
        QCOMPARE(dlg.m_bOpenFolder, open);
    }

    // Qt Test finds this table by name for layoutFollowsTheTemplate, so its place in the class
    // does not matter; each row gives the help link a text of a different length.
    void layoutFollowsTheTemplate_data() {
        QTest::addColumn<QString>("linkText");
        QTest::newRow("short link") << QStringLiteral("使用帮助");
        QTest::newRow("long link") << QStringLiteral("How to use Velmora");
        QTest::newRow("very long link")
            << QStringLiteral("How to use Velmora, the program that removes the sound");
    }

    // Larger than designed, the list takes the room, the buttons keep their
    // places against the right and bottom edges, nothing overlaps, and the
    // size and the column widths come back at the next start.
    void resizedWindowIsRemembered() {
        TempProgramFolder folder;
        folder.WriteStandardFiles();
        QSize designed;
        QRect start;
        {
            // This first window is closed and destroyed inside the block, so it can write its size
            // and column widths before the second one starts.
            CTarnwickDlg dlg;
            designed = dlg.size();
            start = Button(dlg, "startButton")->geometry();
            const QRect list = dlg.FileList().geometry();
            dlg.show();
            dlg.resize(1200, 800);
            QTRY_COMPARE(dlg.size(), QSize(1200, 800));
            // For a designed width of 700, dx is 500. The list grows by dx and dy at its right and
            // bottom edges, while the start button moves by the same amounts.
            const int dx = 1200 - designed.width(), dy = 800 - designed.height();
            QCOMPARE(dlg.FileList().geometry(), list.adjusted(0, 0, dx, dy));
            QCOMPARE(Button(dlg, "startButton")->geometry(), start.translated(dx, dy));
            QList<QWidget*> controls{&dlg.FileList(), dlg.findChild<QComboBox*>("outputFolder")};
            for (const char* name : {"addButton", "deleteButton", "clearButton", "startButton",
                                     "browseButton", "openFolderButton"})
                controls << Button(dlg, name);
            // Each pair of controls is checked once, with j always after i.
            for (qsizetype i = 0; i < controls.size(); ++i)
                for (qsizetype j = i + 1; j < controls.size(); ++j)
                    QVERIFY(!controls[i]->geometry().intersects(controls[j]->geometry()));
            // A column width set before closing must come back in the next window.
            dlg.FileList().setColumnWidth(0, 500);
            dlg.close();
        }
        CTarnwickDlg again;
        QCOMPARE(again.size(), QSize(1200, 800));
        QCOMPARE(again.FileList().columnWidth(0), 500);
        // After the resize, the minimum size is still the designed size.
        QCOMPARE(again.minimumSize(), designed);
    }

    // The window keeps the template's proportions in the dialog font, and
    // no two controls overlap, whatever the length of the link's text.
    void layoutFollowsTheTemplate() {
        QFETCH(QString, linkText);
        TempProgramFolder folder;
        folder.WriteStandardFiles();
        // The help link's text in the language file is replaced with the row's text.
        folder.WriteLanguage("test.ini", QString::fromUtf8(windowtest::kLanguageText)
                                             .replace("zysybrj=使用帮助", "zysybrj=" + linkText)
                                             .toStdString());
        CTarnwickDlg dlg;
        QCOMPARE(dlg.findChild<CHyperLink*>("helpLink")->text(), linkText);
        // DialogUnits turns template units into pixels for the dialog font, so the expected sizes
        // follow the font rather than fixed pixels.
        const DialogUnits du(dlg.font());
        QCOMPARE(dlg.size(), QSize(du.X(362), du.Y(205)));
        QCOMPARE(dlg.FileList().geometry(), du.Rect(6, 0, 289, 146));
        QCOMPARE(Button(dlg, "startButton")->geometry(), du.Rect(306, 144, 50, 54));

        QList<QWidget*> controls{&dlg.FileList(), dlg.findChild<QComboBox*>("outputFolder"),
                                 dlg.findChild<QLabel*>("outputFolderLabel"),
                                 dlg.findChild<CHyperLink*>("helpLink")};
        for (const char* name : {"addButton", "deleteButton", "clearButton", "startButton",
                                 "browseButton", "openFolderButton"}) {
            controls << Button(dlg, name);
        }
        // Every control must lie inside the window and overlap no later control; a failure names
        // the control or the pair.
        for (qsizetype i = 0; i < controls.size(); ++i) {
            QVERIFY2(dlg.rect().contains(controls[i]->geometry()),
                     qPrintable(controls[i]->objectName()));
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                         qPrintable(controls[i]->objectName() + " / " + controls[j]->objectName()));
            }
        }
        // The designed widths; the file column may only grow, the status
        // column grows to its words, and the output column waits for room.
        const int widths[] = {155, 60, 90, 75, 70, 65, 40};
        QHeaderView* header = dlg.FileList().header();
        // Columns 0 and 6 may be wider than designed, while columns 1 to 5 must match exactly.
        QVERIFY(header->sectionSize(0) >= widths[0]);
        for (int column = 1; column < 6; ++column)
            QCOMPARE(header->sectionSize(column), widths[column]);
        QVERIFY(header->sectionSize(6) >= widths[6]);
        // At the designed size the output column is hidden.
        QVERIFY(header->isSectionHidden(CTarnwickDlg::kColOutput));
        QVERIFY(dlg.FileList().CheckHeader() && dlg.FileList().IsHeaderReady());
        // The add button is drawn shaped and the start button is not.
        QVERIFY(Button(dlg, "addButton")->IsShaped());
        QVERIFY(!Button(dlg, "startButton")->IsShaped());
        QVERIFY(dlg.acceptDrops());
    }

    // Files dropped on any control reach the window: no control takes the
    // drop for itself.
    void dropsReachTheWindowFromEveryControl() {
        TempProgramFolder folder;
        folder.WriteStandardFiles();
        CTarnwickDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // findChildren also returns nested children, such as a combo box's editor.
        QList<QWidget*> controls = dlg.findChildren<QWidget*>();
        QVERIFY(controls.size() > 10);
        for (QWidget* control : controls) {
            // Hidden widgets and those in windows of their own are skipped, since a drop on them
            // would not land on this window.
            if (!control->isVisible() || control->window() != &dlg) continue;
            const QPoint centre = control->mapTo(&dlg, control->rect().center());
            // childAt returns the deepest widget at the centre. Walking up through the parents
            // finds the first one that would accept the drop, and that must be the window itself,
            // or null when childAt found no widget there.
            QWidget* target = dlg.childAt(centre);
            while (target != nullptr && !target->acceptDrops()) target = target->parentWidget();
            QVERIFY2(target == &dlg || target == nullptr,
                     qPrintable(QStringLiteral("%1 takes drops")
                                    .arg(target ? target->metaObject()->className() : "?")));
        }
    }

    void enterAndEscapeKeepTheWindowOpen() {
        TempProgramFolder folder;
        CTarnwickDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Each of Return, Enter and Escape goes both to the window and to the folder field's
        // editor, and after every key the window must still be visible.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(&dlg, key);
            QTest::keyClick(dlg.findChild<QComboBox*>("outputFolder")->lineEdit(), key);
            QVERIFY(dlg.isVisible());
        }
        // close must succeed and leave the result Accepted.
        QVERIFY(dlg.close());
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void closingWithoutFilesLeavesTheEngineUnmade() {
        TempProgramFolder folder;
        CTarnwickDlg dlg;
        dlg.show();
        QVERIFY(dlg.close());
        // Closing must not build the engine when no file was added.
        QVERIFY(!g_pEngine);
    }

    void closingReleasesTheEngine() {
        TempProgramFolder folder;
        CTarnwickDlg dlg;
        dlg.show();
        // An engine made by hand must be released when the window closes.
        g_pEngine = std::make_unique<CAVConverter>();
        QVERIFY(dlg.close());
        QVERIFY(!g_pEngine);
    }

    // The help link opens its address through the program's desktop hook.
    void helpLinkUsesTheDesktop() {
        TempProgramFolder folder;
        folder.WriteStandardFiles();
        // DesktopCapture records the addresses opened, so nothing is launched.
        DesktopCapture desktop;
        CTarnwickDlg dlg;
        dlg.findChild<CHyperLink*>("helpLink")->Open();
        QCOMPARE(desktop.urls, (QList<QUrl>{QUrl("https://example.org/velmora/help")}));
    }

    // The real box: OK only, titled with the application name. A timer
    // presses OK, so nothing waits for a person.
    void messageBoxIsOkOnlyWithTheApplicationName() {
        QString title;
        QString text;
        QStringList buttons;
        // ShowMessageBox does not return until the box closes, so this timer polls every 10 ms for
        // the active modal box. On finding it, the timer stops itself first so no later tick
        // handles the box again, reads the box and accepts it.
        QTimer presser;
        presser.setInterval(10);
        connect(&presser, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            presser.stop();
            title = box->windowTitle();
            text = box->text();
            for (QAbstractButton* button : box->buttons()) buttons << button->text();
            box->accept();
        });
        presser.start();
        // No parent widget is passed.
        ShowMessageBox(nullptr, QStringLiteral("没有写权限，请保存到其他目录!"));
        QCOMPARE(title, QCoreApplication::applicationName());
        QCOMPARE(text, QStringLiteral("没有写权限，请保存到其他目录!"));
        QCOMPARE(buttons.size(), 1);
    }

private:
    // Reads every column's title from the header item, hidden columns included, so the list has
    // one entry per column.
    static QStringList HeaderTitles(CTarnwickDlg& dlg) {
        QStringList titles;
        QTreeWidgetItem* header = dlg.FileList().headerItem();
        for (int column = 0; column < dlg.FileList().columnCount(); ++column) {
            titles << header->text(column);
        }
        return titles;
    }

    // A missing button stops the whole run with qFatal instead of handing the caller a null
    // pointer.
    static CControlButton* Button(CTarnwickDlg& dlg, const char* name) {
        auto* button = dlg.findChild<CControlButton*>(name);
        if (button == nullptr) qFatal("no button %s", name);
        return button;
    }
};

// Returns qExec's count of failed tests for main to add up.
int RunStartupTest(int argc, char** argv) {
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "startup_test.moc"
