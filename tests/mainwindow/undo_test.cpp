// Ctrl+Z after Delete and Clear: the removed rows come back whole, where
// they were.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "controls/check_list_ctrl.h"
#include "controls/control_button.h"
#include "tarnwick_dlg.h"
#include "window_fixture.h"

using windowtest::TempProgramFolder;

namespace {

// Rows "/v/0.mp4", … each with its own duration and profile.
void AddRows(CTarnwickDlg& dlg, int rows) {
    if (!g_pEngine) g_pEngine = std::make_unique<CAVConverter>();
    for (int i = 0; i < rows; ++i) {
        g_pEngine->m_lastProbe = velmora::ProbeFacts();
        g_pEngine->m_lastProbe.duration = (10 - i) * 1'000'000;
        g_pEngine->m_lastProbe.videoProfile = 100 + i;
        dlg.AppendFileRow(QStringLiteral("/v/%1.mp4").arg(i));
    }
}

// Each row as "name check profile", top to bottom.
QStringList Rows(CTarnwickDlg& dlg) {
    QStringList rows;
    CCheckListCtrl& list = dlg.FileList();
    for (int row = 0; row < list.RowCount(); ++row)
        rows << QStringLiteral("%1 %2 %3")
                    .arg(list.ItemText(row, CTarnwickDlg::kColPath).mid(3, 1))
                    .arg(list.GetCheck(row) ? 1 : 0)
                    .arg(dlg.ProfileOfRow(row));
    return rows;
}

}  // namespace

class UndoTest : public QObject {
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

    void ctrlZBringsBackRemovedRows() {
        CTarnwickDlg dlg;
        AddRows(dlg, 5);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        CCheckListCtrl& list = dlg.FileList();
        list.SetCheck(3, false);
        const QStringList all = Rows(dlg);
        QCOMPARE(all, (QStringList{"0 1 100", "1 1 101", "2 1 102", "3 0 103", "4 1 104"}));

        // Delete with two rows selected, then Clear: two removals.
        list.setFocus();
        list.SetRowSelected(1, true);
        list.SetRowSelected(3, true);
        QTest::keyClick(&list, Qt::Key_Delete);
        QCOMPARE(Rows(dlg), (QStringList{"0 1 100", "2 1 102", "4 1 104"}));
        dlg.findChild<CControlButton*>("clearButton")->click();
        QCOMPARE(list.RowCount(), 0);

        QTest::keyClick(&list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Rows(dlg), (QStringList{"0 1 100", "2 1 102", "4 1 104"}));
        QTest::keyClick(&list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Rows(dlg), all);
        // The rows that came back are the selection; the header box sees
        // the unchecked one again.
        QCOMPARE(list.FirstSelectedRow(), 1);
        QVERIFY(list.IsRowSelected(3) && !list.IsRowSelected(2));
        QCOMPARE(list.UncheckedRowCount(), 1);
        // Sort keys came back too: by duration, the last row is first.
        list.SortByColumn(CTarnwickDlg::kColDuration, Qt::AscendingOrder);
        QCOMPARE(Rows(dlg).first(), QStringLiteral("4 1 104"));

        // Nothing left to take back.
        QTest::keyClick(&list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(list.RowCount(), 5);
    }

    // In the folder field Ctrl+Z undoes typing, not a removal.
    void ctrlZInTheFolderField() {
        CTarnwickDlg dlg;
        AddRows(dlg, 2);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.findChild<CControlButton*>("clearButton")->click();
        QLineEdit* field = dlg.findChild<QComboBox*>("outputFolder")->lineEdit();
        field->setFocus();
        const QString before = field->text();
        QTest::keyClicks(field, QStringLiteral("xyz"));
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field->text(), before);
        QCOMPARE(dlg.FileList().RowCount(), 0);
    }

private:
    std::unique_ptr<TempProgramFolder> m_folder;
};

int RunUndoTest(int argc, char** argv) {
    UndoTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "undo_test.moc"
