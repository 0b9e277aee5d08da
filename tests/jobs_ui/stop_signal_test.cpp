// A stop signal (Ctrl-C, a polite kill, a closed session) ends the window as
// the stop button ends a job: the file in work keeps a valid shortened copy,
// set aside under a name no finished copy has, nothing partial is left under
// a final name, no message waits for a person, and the window closes.

#include <csignal>

#include "job_fixture.h"
#include "stop_signals.h"

using jobtest::JobWindow;

namespace fs = std::filesystem;

class StopSignalTest : public QObject {
    Q_OBJECT

private slots:
#ifdef Q_OS_UNIX
    void aSignalStopsTheJobAndClosesTheWindow_data() {
        QTest::addColumn<int>("sig");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void aSignalStopsTheJobAndClosesTheWindow() {
        QFETCH(int, sig);
        JobWindow job("[DIR]\nopen=1\n");
        jobtest::PipedJob piped(job);
        QVERIFY(piped.ok());
        job.Add({jobtest::Mp4()});
        job.Window().show();
        StopSignals stopSignals;
        QObject::connect(&stopSignals, &StopSignals::stopRequested, &job.Window(),
                         [&job](int) { job.Window().OnStopSignal(); });
        bool dialogUp = true;
        QVERIFY(job.Start([&](CAVConvertDlg& dialog) {
            if (!jobtest::WaitForPercent(dialog, 20)) return;
            std::raise(sig);
            // The handler only writes into its pipe; the window hears of it
            // in the event loop.
            QTRY_VERIFY_WITH_TIMEOUT(stopSignals.Received() != 0, 60000);
            dialogUp = dialog.IsRunning();
        }));
        QCOMPARE(stopSignals.Received(), sig);
        QVERIFY(!dialogUp);
        QVERIFY(job.Window().IsQuitting());
        QVERIFY(!job.Window().isVisible());
        QVERIFY(!g_pEngine);
        QVERIFY(job.messages.texts.isEmpty());
        QVERIFY(job.messages.questions.isEmpty());
        QVERIFY(job.desktop.urls.isEmpty());
        jobtest::VerifyShortenedCopy(jobtest::SetAside(job.output / "live.ts"));
        // Nothing else: no final name, no temporary file.
        QCOMPARE(jobtest::FolderContents(job.output.path()),
                 QStringList{QStringLiteral("live.ts.velmora-stopped.part")});
    }
#endif
};

QTEST_MAIN(StopSignalTest)
#include "stop_signal_test.moc"
