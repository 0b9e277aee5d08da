// A job that copies files its engine probed lately takes each probe's open
// input instead of opening and analysing the file again: each copy is the
// one a fresh job writes, a file that changed after its probe is read anew,
// never from what the probe had buffered, and no more inputs stay open than
// the engine was told to keep. The analyses are counted by the engine
// (StreamAnalysesSoFar()), the open files read from /proc.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "engine/input_result.h"
#include "engine/input_setup.h"
#include "engine_test_support.h"

namespace enginetest {
namespace {

using testmedia::Make;

int ProbeKeeping(CAVConverter& engine, const fs::path& file) {
    engine.m_bKeepProbedInput = true;
    engine.m_pszProbeFile = file.string();
    return engine.Probe();
}

void CopyAfterProbe(CAVConverter& engine, const fs::path& input, const fs::path& output) {
    StartJob(engine, {{input, output}});
    engine.Join();
    ASSERT_EQ(engine.m_status[0].load(), kStatusSucceeded)
        << input << " error " << ReadInputResult(engine, 0).error;
}

// Runs `job` on `engine` to its end, every input succeeding; returns how
// many inputs it analysed.
long long AnalysesOfJob(CAVConverter& engine, const std::vector<JobInput>& job) {
    const long long before = velmora::StreamAnalysesSoFar();
    StartJob(engine, job);
    engine.Join();
    for (size_t i = 0; i < job.size(); ++i)
        EXPECT_EQ(engine.m_status[i].load(), kStatusSucceeded)
            << job[i].input << " error " << ReadInputResult(engine, static_cast<int>(i)).error;
    return velmora::StreamAnalysesSoFar() - before;
}

// How many times this process holds each file open, by its path.
std::map<fs::path, int> OpenFilesHere() {
    std::map<fs::path, int> open;
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(fd.path(), linkError);
        if (!linkError) ++open[target];
    }
    return open;
}

// Everything ffprobe tells of the packets, and the file's size: equal for
// two copies that wrote the same.
void ExpectSameCopy(const fs::path& a, const fs::path& b) {
    const auto pa = testmedia::Packets(a);
    const auto pb = testmedia::Packets(b);
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i) {
        SCOPED_TRACE("packet " + std::to_string(i));
        EXPECT_EQ(pa[i].stream, pb[i].stream);
        EXPECT_EQ(pa[i].pts, pb[i].pts);
        EXPECT_EQ(pa[i].dts, pb[i].dts);
        EXPECT_EQ(pa[i].key, pb[i].key);
        EXPECT_EQ(pa[i].hash, pb[i].hash);
    }
    EXPECT_EQ(fs::file_size(a), fs::file_size(b));
}

class ProbedInputCopy : public testing::TestWithParam<const char*> {};

TEST_P(ProbedInputCopy, WritesWhatAFreshJobWrites) {
    const std::string ext = GetParam();
    const fs::path in = SmallVideo(ext);
    testmedia::TempDir dir;
    CopyOk(in, dir / ("fresh." + ext));

    CAVConverter engine;
    ASSERT_EQ(ProbeKeeping(engine, in), kProbeOk);
    CopyAfterProbe(engine, in, dir / ("probed." + ext));
    ExpectSameCopy(dir / ("fresh." + ext), dir / ("probed." + ext));

    // The probe's input served that job; the next job opens the file itself.
    CopyAfterProbe(engine, in, dir / ("again." + ext));
    ExpectSameCopy(dir / ("fresh." + ext), dir / ("again." + ext));
}

INSTANTIATE_TEST_SUITE_P(Containers, ProbedInputCopy,
                         testing::Values("mp4", "mkv", "avi", "ts", "flv"));

// A job over files probed one after the other takes the probe's input of
// every item, whatever the container: no item is analysed again, and every
// copy is the one a fresh job writes. Nothing stays kept after the job.
TEST(ProbedInputs, EveryItemOfAJobTakesItsProbe) {
    const std::vector<std::string> containers{"mp4", "mkv", "avi", "ts", "flv"};
    testmedia::TempDir dir;
    std::vector<JobInput> job;
    for (const std::string& ext : containers) {
        CopyOk(SmallVideo(ext), dir / ("fresh." + ext));
        job.push_back({SmallVideo(ext), dir / ("probed." + ext)});
    }

    CAVConverter engine;
    engine.m_nProbedInputsKept = 8;
    for (const JobInput& item : job) ASSERT_EQ(ProbeKeeping(engine, item.input), kProbeOk);
    EXPECT_EQ(AnalysesOfJob(engine, job), 0);
    for (const std::string& ext : containers)
        ExpectSameCopy(dir / ("fresh." + ext), dir / ("probed." + ext));

    for (JobInput& item : job) item.output = dir / ("again" + item.output.extension().string());
    EXPECT_EQ(AnalysesOfJob(engine, job), static_cast<long long>(job.size()));
}

#ifdef __linux__

struct KeptCase {
    const char* name;
    int limit;
    const char* probes;  // one letter a file, in the order probed
    const char* open;    // the files left open, each once
};

std::ostream& operator<<(std::ostream& os, const KeptCase& c) { return os << c.name; }

class KeptInputs : public testing::TestWithParam<KeptCase> {};

// The engine keeps the inputs of the latest probes up to its limit, one per
// file; a job over every file probed analyses just the files no longer
// kept, and copies each as a fresh job does.
TEST_P(KeptInputs, FollowTheLimit) {
    const KeptCase& c = GetParam();
    testmedia::TempDir dir;
    const fs::path fresh = dir / "fresh.mp4";
    CopyOk(SmallVideo("mp4"), fresh);
    std::map<char, fs::path> files;
    for (const char* p = c.probes; *p; ++p) {
        if (files.count(*p)) continue;
        files[*p] = fs::canonical(dir.path()) / (std::string(1, *p) + ".mp4");
        fs::copy_file(SmallVideo("mp4"), files[*p]);
    }

    CAVConverter engine;
    engine.m_nProbedInputsKept = c.limit;
    for (const char* p = c.probes; *p; ++p) ASSERT_EQ(ProbeKeeping(engine, files[*p]), kProbeOk);
    const std::map<fs::path, int> open = OpenFilesHere();
    std::string openNow;
    for (const auto& [letter, file] : files) {
        const auto at = open.find(file);
        if (at == open.end()) continue;
        EXPECT_EQ(at->second, 1) << letter << " is open more than once";
        openNow += letter;
    }
    EXPECT_EQ(openNow, c.open);

    std::vector<JobInput> job;
    for (const auto& [letter, file] : files)
        job.push_back({file, dir / (std::string(1, letter) + ".out.mp4")});
    EXPECT_EQ(AnalysesOfJob(engine, job),
              static_cast<long long>(files.size() - std::string(c.open).size()));
    for (const JobInput& item : job) ExpectSameCopy(fresh, item.output);
    for (const auto& [letter, file] : files) EXPECT_FALSE(OpenFilesHere().count(file)) << letter;
}

INSTANTIATE_TEST_SUITE_P(Limits, KeptInputs,
                         testing::Values(KeptCase{"one", 1, "ab", "b"},  // the command line's
                                         KeptCase{"oldest_go_first", 2, "abcd", "cd"},
                                         KeptCase{"all_under_the_limit", 8, "abc", "abc"},
                                         KeptCase{"probed_again_kept_once", 8, "abab", "ab"},
                                         // Probed again, a file is the newest, not the oldest.
                                         KeptCase{"probed_again_is_newest", 2, "abac", "ac"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A job releases at its start the kept inputs none of its items copies, and
// a front end can release those of the files it no longer lists.
TEST(ProbedInputs, OnlyTheListedStayKept) {
    testmedia::TempDir dir;
    std::vector<fs::path> files;
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
        files.push_back(fs::canonical(dir.path()) / name);
        fs::copy_file(SmallVideo("mp4"), files.back());
    }
    CAVConverter engine;
    engine.m_nProbedInputsKept = 8;
    for (const fs::path& file : files) ASSERT_EQ(ProbeKeeping(engine, file), kProbeOk);

    engine.ReleaseProbedInputsBut({files[0].string(), files[1].string()});
    EXPECT_EQ(OpenFilesHere().count(files[2]), 0u);
    EXPECT_EQ(engine.ProbedInputCount(), 2);

    EXPECT_EQ(AnalysesOfJob(engine, {{files[0], dir / "a.out.mp4"}}), 0);
    EXPECT_EQ(OpenFilesHere().count(files[1]), 0u);
    EXPECT_EQ(engine.ProbedInputCount(), 0);
}

#endif

// The first video packet's position and size in an MP4, from ffprobe.
std::pair<std::uintmax_t, std::uintmax_t> FirstVideoPacket(const fs::path& file) {
    const std::string row = testmedia::Run(
        "ffprobe -v error -select_streams v -show_entries packet=pos,size -of csv=p=0 " +
        testmedia::Quote(file.string()) + " | head -n 1");
    const size_t comma = row.find(',');
    // ffprobe prints size before pos.
    return {std::stoull(row.substr(comma + 1)), std::stoull(row.substr(0, comma))};
}

void SetModified(const fs::path& file, const struct stat& before) {
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

struct ChangeCase {
    const char* name;
    // Changes `file` (probed already) so that its first video packet is
    // another one; `other` is a different video.
    void (*change)(const fs::path& file, const fs::path& other);
};

std::ostream& operator<<(std::ostream& os, const ChangeCase& c) { return os << c.name; }

class ChangedAfterProbe : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedAfterProbe, IsReadAnew) {
    const ChangeCase& c = GetParam();
    testmedia::TempDir dir;
    const fs::path file = dir / "in.mp4";
    fs::copy_file(SmallVideo("mp4"), file);
    const fs::path other =
        Make("probed_other.mp4", "-f lavfi -i testsrc2=duration=2:size=160x120:rate=25 " + kSound +
                                     " -pix_fmt yuv420p -c:v libx264 -c:a aac");

    // Unchanged files probed before and after it, in the same job.
    const fs::path before = dir / "before.mp4";
    const fs::path after = dir / "after.mp4";
    fs::copy_file(SmallVideo("mp4"), before);
    fs::copy_file(SmallVideo("mp4"), after);

    CAVConverter engine;
    engine.m_nProbedInputsKept = 8;
    for (const fs::path& probed : {before, file, after})
        ASSERT_EQ(ProbeKeeping(engine, probed), kProbeOk);
    c.change(file, other);
    // The copies of the files as they are now, by jobs that never saw the
    // probes.
    CopyOk(file, dir / "fresh.mp4");
    CopyOk(before, dir / "fresh_unchanged.mp4");
    // The changed file alone is analysed again.
    EXPECT_EQ(AnalysesOfJob(engine, {{before, dir / "before.out.mp4"},
                                     {file, dir / "out.mp4"},
                                     {after, dir / "after.out.mp4"}}),
              1);
    ExpectSameCopy(dir / "fresh.mp4", dir / "out.mp4");
    ExpectSameCopy(dir / "fresh_unchanged.mp4", dir / "before.out.mp4");
    ExpectSameCopy(dir / "fresh_unchanged.mp4", dir / "after.out.mp4");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedAfterProbe,
    testing::Values(
        // Another file renamed over it: a new file under the old name.
        ChangeCase{"replaced",
                   [](const fs::path& file, const fs::path& other) {
                       const fs::path next = file.string() + ".new";
                       fs::copy_file(other, next);
                       fs::rename(next, file);
                   }},
        // The same file written over, its modification time set back.
        ChangeCase{"rewritten_in_place",
                   [](const fs::path& file, const fs::path& other) {
                       struct stat before {};
                       ASSERT_EQ(stat(file.c_str(), &before), 0);
                       fs::copy_file(other, file, fs::copy_options::overwrite_existing);
                       SetModified(file, before);
                   }},
        // One byte of the first picture changed: same file, same size, its
        // modification time set back; only its status-change time tells.
        ChangeCase{"one_byte_same_size",
                   [](const fs::path& file, const fs::path&) {
                       struct stat before {};
                       ASSERT_EQ(stat(file.c_str(), &before), 0);
                       const auto [pos, size] = FirstVideoPacket(file);
                       std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
                       bytes.seekg(static_cast<std::streamoff>(pos + size - 1));
                       const char old = static_cast<char>(bytes.get());
                       bytes.seekp(static_cast<std::streamoff>(pos + size - 1));
                       bytes.put(static_cast<char>(old ^ 0x5a));
                       bytes.close();
                       SetModified(file, before);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace enginetest
