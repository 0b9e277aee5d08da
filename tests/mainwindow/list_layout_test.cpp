// The file list in a larger window: the file column fills the width, the
// status column shows its words whole, and the output column names the
// copies the way a job would.

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTest>
#include <filesystem>

#include "controls/check_head_ctrl.h"
#include "controls/check_list_ctrl.h"
#include "jobs/job_records.h"
#include "tarnwick_dlg.h"
#include "window_fixture.h"

using windowtest::Q;
using windowtest::TempProgramFolder;

namespace {

// Rows for `paths`, with facts as a probe of a short clip leaves them.
void AddRows(CTarnwickDlg& dlg, const QStringList& paths) {
    if (!g_pEngine) g_pEngine = std::make_unique<CAVConverter>();
    g_pEngine->m_lastProbe = velmora::ProbeFacts();
    g_pEngine->m_lastProbe.duration = 1'000'000;
    for (const QString& path : paths) dlg.AppendFileRow(path);
}

QStringList Outputs(CCheckListCtrl& list) {
    QCoreApplication::processEvents();
    QStringList names;
    for (int row = 0; row < list.RowCount(); ++row)
        names << list.ItemText(row, CTarnwickDlg::kColOutput);
    return names;
}

int VisibleColumnsWidth(CCheckListCtrl& list) {
    int width = 0;
    for (int column = 0; column < list.columnCount(); ++column)
        if (!list.isColumnHidden(column)) width += list.columnWidth(column);
    return width;
}

// A real click on the check box of `row`.
void ClickCheckBox(CCheckListCtrl& list, int row) {
    const QRect cell = list.visualItemRect(list.topLevelItem(row));
    const int indent = list.style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 4;
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() + indent, cell.center().y()));
}

}  // namespace

class ListLayoutTest : public QObject {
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

    // At the designed size there is no room for the output column; larger,
    // it shows, and the file column takes every pixel the others leave.
    void columnsFillTheWindow_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1200 x 800") << QSize(1200, 800);
        QTest::newRow("1600 x 900") << QSize(1600, 900);
    }

    void columnsFillTheWindow() {
        QFETCH(QSize, size);
        CTarnwickDlg dlg;
        AddRows(dlg, {"/videos/a.mp4"});
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        CCheckListCtrl& list = dlg.FileList();
        QVERIFY(list.isColumnHidden(CTarnwickDlg::kColOutput));
        const int designedPath = list.columnWidth(CTarnwickDlg::kColPath);

        dlg.resize(size);
        QTRY_COMPARE(dlg.size(), size);
        QVERIFY(!list.isColumnHidden(CTarnwickDlg::kColOutput));
        QVERIFY(list.columnWidth(CTarnwickDlg::kColOutput) > 100);
        QVERIFY(list.columnWidth(CTarnwickDlg::kColPath) > designedPath);
        QCOMPARE(VisibleColumnsWidth(list), list.viewport()->width());

        // Dragging another column narrower gives its room to the file column.
        const int path = list.columnWidth(CTarnwickDlg::kColPath);
        list.header()->resizeSection(CTarnwickDlg::kColDuration, 40);
        QCOMPARE(list.columnWidth(CTarnwickDlg::kColPath), path + 50);
        QCOMPARE(VisibleColumnsWidth(list), list.viewport()->width());
    }

    // Every status word and the column's title show whole, in whatever
    // language the file holds; a longer word from a job widens the column,
    // and a drag cannot make it too narrow again.
    void statusIsReadable() {
        m_folder->WriteLanguage("test.ini",
                                QString::fromUtf8(windowtest::kLanguageText)
                                    .replace("zb=准备", "zb=Ready to go")
                                    .replace("[TISHI]\n", "[TISHI]\nytz=Stopped by the user\n")
                                    .toStdString());
        CTarnwickDlg dlg;
        AddRows(dlg, {"/videos/a.mp4", "/videos/b.mp4"});
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        CCheckListCtrl& list = dlg.FileList();
        const QFontMetrics metrics(list.font());
        const auto fits = [&](const QString& word) {
            return metrics.horizontalAdvance(word) < list.columnWidth(CTarnwickDlg::kColStatus);
        };
        QVERIFY(fits(QStringLiteral("Ready to go")));
        QVERIFY(fits(QStringLiteral("Stopped by the user")));

        const QString longer = QStringLiteral("A word no language file holds, longer still");
        QVERIFY(!fits(longer));
        list.SetItemText(1, CTarnwickDlg::kColStatus, longer);
        QVERIFY(fits(longer));

        list.header()->resizeSection(CTarnwickDlg::kColStatus, 20);
        QVERIFY(fits(QStringLiteral("Stopped by the user")));
    }

    // The output column gives the names a job started now would give, by
    // the job's own rule: numbered past what the folder holds and past each
    // other, only for checked rows, following the folder field. A finished
    // row names the copy the job reported.
    void outputNamesFollowTheJobsRule() {
        testmedia::TempDir out;
        windowtest::TempProgramFolder::WriteFile(out.path() / "clip.mp4", "taken");
        CTarnwickDlg dlg;
        dlg.resize(1400, 700);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* field = dlg.findChild<QComboBox*>("outputFolder");
        field->setEditText(Q(out.path()));
        AddRows(dlg, {"/one/clip.mp4", "/two/clip.mp4", "/three/other.mkv"});
        CCheckListCtrl& list = dlg.FileList();
        QCOMPARE(Outputs(list), (QStringList{"clip(0).mp4", "clip(1).mp4", "other.mkv"}));

        // An unchecked row goes without a copy, and the next takes its name.
        ClickCheckBox(list, 0);
        QVERIFY(!list.GetCheck(0));
        QCOMPARE(Outputs(list), (QStringList{"", "clip(0).mp4", "other.mkv"}));

        // Another folder, other names.
        testmedia::TempDir empty;
        field->setEditText(Q(empty.path()));
        QCOMPARE(Outputs(list), (QStringList{"", "clip.mp4", "other.mkv"}));

        // The order of a sort is the order of the job.
        list.SortByColumn(CTarnwickDlg::kColPath, Qt::DescendingOrder);
        QCOMPARE(Outputs(list), (QStringList{"clip.mp4", "other.mkv", ""}));

        velmora::RowReport report;
        report.row = 0;
        report.outcome = velmora::RowOutcome::kDone;
        report.output = Q(empty.path() / "clip(7).mp4");
        report.toolTip = QStringLiteral("/two/clip.mp4");
        dlg.OnRowFinished(report);
        QCOMPARE(Outputs(list).first(), QStringLiteral("clip(7).mp4"));
    }

private:
    std::unique_ptr<TempProgramFolder> m_folder;
};

int RunListLayoutTest(int argc, char** argv) {
    ListLayoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "list_layout_test.moc"
