// Progress that tells time: the overall bar weighs each file by its size,
// the dialog shows the time taken, the time left and the speed, and the row
// in work says "Working" with its percentage.

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>

#include "interface_texts.h"
#include "job_fixture.h"
#include "jobs/job_progress.h"

using jobtest::JobWindow;
using jobtest::PercentShown;
using jobtest::StopButton;

namespace fs = std::filesystem;

Q_DECLARE_METATYPE(std::vector<qint64>)

class ProgressTimeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The words of the time line come from these texts.
        windowtest::TempProgramFolder program;
        program.WriteLanguage("test.ini", jobtest::kLanguageText);
        LoadInterfaceTexts(program.path() / "languages" / "test.ini");
    }

    // Bytes worked through: the finished files whole, the file in work by
    // its percentage; a big file counts for what it weighs.
    void bytesWorked_data() {
        QTest::addColumn<std::vector<qint64>>("weights");
        QTest::addColumn<int>("finished");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("percent");
        QTest::addColumn<qint64>("worked");
        QTest::addColumn<int>("overall");
        const std::vector<qint64> smallThenBig{100, 9900};
        QTest::newRow("not begun") << smallThenBig << 0 << -1 << -1 << qint64(0) << 0;
        QTest::newRow("small file half way") << smallThenBig << 0 << 0 << 50 << qint64(50) << 1;
        QTest::newRow("small file done") << smallThenBig << 1 << 1 << 0 << qint64(100) << 1;
        QTest::newRow("big file half way") << smallThenBig << 1 << 1 << 50 << qint64(5050) << 51;
        QTest::newRow("big file, no percentage")
            << smallThenBig << 1 << 1 << -1 << qint64(100) << 1;
        QTest::newRow("all done") << smallThenBig << 2 << 2 << 0 << qint64(10000) << 100;
        QTest::newRow("percent beyond 100")
            << std::vector<qint64>{1000} << 0 << 0 << 150 << qint64(1000) << 100;
        QTest::newRow("unknown size counts nothing")
            << std::vector<qint64>{0, 1000} << 1 << 1 << 50 << qint64(500) << 50;
        QTest::newRow("sizes beyond 2^53 do not overflow")
            << std::vector<qint64>{qint64(1) << 61, qint64(1) << 61} << 1 << 1 << 50
            << (qint64(1) << 61) + (qint64(1) << 60) << 75;
    }

    void bytesWorked() {
        QFETCH(std::vector<qint64>, weights);
        QFETCH(int, finished);
        QFETCH(int, current);
        QFETCH(int, percent);
        QFETCH(qint64, worked);
        QFETCH(int, overall);
        qint64 total = 0;
        for (const qint64 w : weights) total += w;
        QCOMPARE(velmora::BytesWorked(weights, finished, current, percent), worked);
        QCOMPARE(velmora::OverallPercent(worked, total), overall);
    }

    // Time left and speed go by the speed so far, once there is one.
    void timeLeft_data() {
        QTest::addColumn<qint64>("worked");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<qint64>("left");
        QTest::addColumn<qint64>("speed");
        QTest::addColumn<QString>("line");
        QTest::newRow("a quarter in 10 s")
            << qint64(250) << qint64(1000) << qint64(10000) << qint64(30000) << qint64(25)
            << "Elapsed 0:00:10 · Left 0:00:30 · 25 bytes/s";
        QTest::newRow("too early to tell") << qint64(250) << qint64(1000) << qint64(999)
                                           << qint64(-1) << qint64(0) << "Elapsed 0:00:00";
        QTest::newRow("nothing worked yet") << qint64(0) << qint64(1000) << qint64(5000)
                                            << qint64(-1) << qint64(0) << "Elapsed 0:00:05";
        QTest::newRow("hours") << qint64(1) << qint64(4) << qint64(3723000) << qint64(11169000)
                               << qint64(0) << "Elapsed 1:02:03 · Left 3:06:09";
    }

    void timeLeft() {
        QFETCH(qint64, worked);
        QFETCH(qint64, total);
        QFETCH(qint64, elapsed);
        QFETCH(qint64, left);
        QFETCH(qint64, speed);
        QFETCH(QString, line);
        QCOMPARE(velmora::RemainingMs(worked, total, elapsed), left);
        QCOMPARE(velmora::BytesPerSecond(worked, elapsed), speed);
        QCOMPARE(velmora::TimeLine(elapsed, left, speed), line);
    }

#ifdef Q_OS_UNIX
    // A small file done, then a big one in work: the overall bar stands
    // where the bytes put it (a count of files would say 50 %), the dialog
    // shows the time taken, and the row in work says "Working" with the
    // percentage of the file line. The small file's row says "Done".
    void theOverallBarWeighsFilesBySize() {
        JobWindow job;
        job.Add({jobtest::Mp4()});
        jobtest::PipedJob piped(job);  // the second row: the big file, through a pipe
        QVERIFY(piped.ok());
        QCOMPARE(job.List().RowCount(), 2);
        const qint64 small = static_cast<qint64>(fs::file_size(jobtest::Mp4()));
        const qint64 big = static_cast<qint64>(fs::file_size(jobtest::LongTs()));
        QVERIFY(big > 4 * small);

        int percent = -1, overall = -1;
        QString timeLine, working, firstStatus;
        QVERIFY(job.Start([&](CAVConvertDlg& dialog) {
            if (!jobtest::WaitForPercent(dialog, 20)) return;
            // One poll writes the lines, the bars and the row together.
            percent = PercentShown(dialog.FileLine());
            overall = dialog.findChild<QProgressBar*>(QStringLiteral("overallBar"))->value();
            timeLine = dialog.TimeLine();
            working = job.List().ItemText(1, CTarnwickDlg::kColStatus);
            firstStatus = job.List().ItemText(0, CTarnwickDlg::kColStatus);
            QTest::mouseClick(StopButton(dialog), Qt::LeftButton);
        }));
        QVERIFY(percent >= 20);
        const double expected = (small + big * (percent / 100.0)) * 100.0 / (small + big);
        QVERIFY2(std::abs(overall - expected) <= 1.0,
                 qPrintable(QStringLiteral("overall %1, expected %2").arg(overall).arg(expected)));
        QVERIFY2(timeLine.startsWith(QStringLiteral("Elapsed 0:")), qPrintable(timeLine));
        QCOMPARE(working, QStringLiteral("Working %1%").arg(percent));
        QCOMPARE(firstStatus, jobtest::kDone);
        QCOMPARE(job.Column(CTarnwickDlg::kColStatus),
                 (QStringList{jobtest::kDone, jobtest::kStopped}));
    }
#endif
};

QTEST_MAIN(ProgressTimeTest)
#include "progress_time_test.moc"
