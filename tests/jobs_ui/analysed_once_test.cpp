// Files added in the window are opened and analysed once: the job started
// after the add copies from the inputs the add's probes kept, a file changed
// since its add is analysed again, and the kept inputs go with their rows.
// The analyses are counted by the engine (velmora::StreamAnalysesSoFar()),
// the open files read from /proc, the outputs checked with ffprobe.

#include <array>

#include "engine/input_setup.h"
#include "job_fixture.h"

using jobtest::CopyAs;
using jobtest::JobWindow;
using jobtest::VerifySilentCopy;

namespace fs = std::filesystem;

namespace {

// True when this process holds `file` open.
bool IsOpenHere(const fs::path& file) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        if (fs::read_symlink(fd.path(), linkError) == file) return true;
    }
    return false;
}

int OpenAmong(const std::vector<fs::path>& files) {
    int open = 0;
    for (const fs::path& file : files) open += IsOpenHere(file) ? 1 : 0;
    return open;
}

// The folder of a job's inputs in its scratch folder.
fs::path InputsOf(const JobWindow& job) { return fs::canonical(job.scratch.path()) / "in"; }

// Three inputs of three containers: a.mp4, b.avi and c.mkv.
std::array<fs::path, 3> ThreeContainers(const JobWindow& job) {
    const fs::path in = InputsOf(job);
    return {CopyAs(jobtest::Mp4(), in, "a.mp4"), CopyAs(jobtest::Avi(), in, "b.avi"),
            CopyAs(jobtest::Mkv(), in, "c.mkv")};
}

}  // namespace

class AnalysedOnceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
#ifndef __linux__
        QSKIP("reads the open files from /proc");
#endif
    }

    // Three files of three containers: the job analyses none of them again,
    // and writes the same silent copies a job of its own would.
    void aJobTakesTheInputOfEveryRow() {
        JobWindow job;
        const auto [a, b, c] = ThreeContainers(job);
        const long long beforeAdd = velmora::StreamAnalysesSoFar();
        job.Add({a, b, c});
        QCOMPARE(velmora::StreamAnalysesSoFar() - beforeAdd, 3LL);
        QCOMPARE(OpenAmong({a, b, c}), 3);

        const long long beforeJob = velmora::StreamAnalysesSoFar();
        QVERIFY(job.Start());
        QCOMPARE(velmora::StreamAnalysesSoFar() - beforeJob, 0LL);
        QCOMPARE(job.messages.texts, QStringList{jobtest::kJobSucceeded});
        VerifySilentCopy(a, job.output / "a.mp4");
        VerifySilentCopy(b, job.output / "b.avi");
        VerifySilentCopy(c, job.output / "c.mkv");
        // The job took them all: nothing stays open.
        QCOMPARE(OpenAmong({a, b, c}), 0);
    }

    // A file replaced after its add is read and analysed anew, and its copy
    // holds the new pictures; the unchanged one beside it is not analysed
    // again.
    void aFileChangedAfterItsAddIsAnalysedAgain() {
        JobWindow job;
        const fs::path in = InputsOf(job);
        const fs::path a = CopyAs(jobtest::Mp4(), in, "a.mp4");
        const fs::path b = CopyAs(jobtest::Mkv(), in, "b.mkv");
        job.Add({a, b});
        // Another video renamed over it, as a program that saves a file does.
        const fs::path next = CopyAs(jobtest::OtherMp4(), in, "a.mp4.new");
        fs::rename(next, a);

        const long long beforeJob = velmora::StreamAnalysesSoFar();
        QVERIFY(job.Start());
        QCOMPARE(velmora::StreamAnalysesSoFar() - beforeJob, 1LL);
        QCOMPARE(job.messages.texts, QStringList{jobtest::kJobSucceeded});
        VerifySilentCopy(a, job.output / "a.mp4");
        VerifySilentCopy(b, job.output / "b.mkv");
    }

    // Of a long add only the files added last stay open; the job analyses
    // the others again and copies every one.
    void aLongAddKeepsTheLastFewOpen() {
        JobWindow job;
        const fs::path in = InputsOf(job);
        std::vector<fs::path> files;
        for (int i = 0; i < 12; ++i)
            files.push_back(CopyAs(jobtest::Mp4(), in, "clip" + std::to_string(i) + ".mp4"));
        job.Add(QList<fs::path>(files.begin(), files.end()));
        QCOMPARE(job.List().RowCount(), 12);
        const int open = OpenAmong(files);
        QVERIFY2(open > 0 && open < 12, std::to_string(open).c_str());
        QVERIFY(IsOpenHere(files.back()));
        QVERIFY(!IsOpenHere(files.front()));

        const long long beforeJob = velmora::StreamAnalysesSoFar();
        QVERIFY(job.Start());
        QCOMPARE(velmora::StreamAnalysesSoFar() - beforeJob, static_cast<long long>(12 - open));
        for (int i = 0; i < 12; ++i)
            VerifySilentCopy(files[i], job.output / ("clip" + std::to_string(i) + ".mp4"));
    }

    // A row deleted, or the list cleared, closes what its add kept open.
    void removedRowsCloseTheirFiles() {
        JobWindow job;
        const auto [a, b, c] = ThreeContainers(job);
        job.Add({a, b, c});
        QCOMPARE(OpenAmong({a, b, c}), 3);

        QVERIFY(job.List().SetRowSelected(1, true));
        job.Window().OnDeleteFile();
        QTRY_VERIFY(!IsOpenHere(b));
        QVERIFY(IsOpenHere(a) && IsOpenHere(c));

        job.Window().OnClearList();
        QTRY_COMPARE(OpenAmong({a, b, c}), 0);
    }
};

QTEST_MAIN(AnalysedOnceTest)
#include "analysed_once_test.moc"
