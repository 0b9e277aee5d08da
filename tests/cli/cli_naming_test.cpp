// Outputs are named in the background: each is flushed to the disk before it
// takes its final name, while the next file is already being copied, and
// its report line goes out once it has the name. A flush that fails fails
// that file alone and leaves nothing of it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "cli_test_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// velmora-cli run in `cwd` with the flush shim preloaded and `environment`
// (NAME=value words) set; stdout goes to "report", stderr to "err".
std::string ShimmedRun(const fs::path& cwd, const std::string& environment, const std::string& args,
                       int* status) {
    return testmedia::Run("cd " + testmedia::Quote(cwd.string()) +
                              " && ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" +
                              testmedia::Quote(VELMORA_HOLD_FSYNC) + " " + environment + " " +
                              testmedia::Quote(VELMORA_CLI) + " " + args + " >report 2>err",
                          status);
}

// Three copies of the test clip under the names a.mp4, b.mp4, c.mp4.
void ThreeInputs(const fs::path& cwd) {
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"})
        clitest::CopyTo(clitest::Clip("mp4"), cwd / name);
}

int PartsIn(const fs::path& folder) {
    int parts = 0;
    for (const auto& name : testmedia::FilesIn(folder))
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) ++parts;
    return parts;
}

TEST(CliNaming, TheNextFilesAreCopiedWhileAnOutputIsFlushed) {
    testmedia::TempDir cwd;
    ThreeInputs(cwd.path());
    fs::create_directory(cwd / "out");
    fs::create_directory(cwd / "hold");
    int status = -1;
    std::atomic<bool> ended{false};
    std::thread cli([&] {
        ShimmedRun(cwd.path(),
                   "VELMORA_TEST_FSYNC_HOLD=" + testmedia::Quote((cwd / "hold").string()),
                   "-q -j 1 -o out a.mp4 b.mp4 c.mp4", &status);
        ended = true;
    });
    // No clock decides: the flush of a.mp4 waits for the test, and the test
    // for the copies of b.mp4 and c.mp4 beside it. A program that copied
    // nothing while it flushed would never get there; the bound only keeps
    // such a program from hanging the suite.
    const auto giveUp = std::chrono::steady_clock::now() + 120s;
    while (!fs::exists(cwd / "hold" / "held") && !ended) std::this_thread::sleep_for(5ms);
    bool copiedBeside = false;
    while (!ended && std::chrono::steady_clock::now() < giveUp) {
        if (PartsIn(cwd / "out") == 3) {
            copiedBeside = true;
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    // While a.mp4 is being flushed nothing is named, and nothing reported.
    const std::vector<std::string> whileHeld = testmedia::FilesIn(cwd / "out");
    const std::string reportWhileHeld = testmedia::ReadAll(cwd / "report");
    std::ofstream(cwd / "hold" / "go").close();
    cli.join();

    EXPECT_TRUE(copiedBeside) << "still only " << PartsIn(cwd / "out")
                              << " temporary outputs while the first was flushed";
    EXPECT_EQ(PartsIn(cwd / "out"), 0);
    for (const auto& name : whileHeld) EXPECT_NE(name, "a.mp4");
    EXPECT_EQ(reportWhileHeld, "");
    EXPECT_EQ(status, 0) << testmedia::ReadAll(cwd / "err");
    EXPECT_EQ(
        clitest::Lines(testmedia::ReadAll(cwd / "report")),
        (std::vector<std::string>{"done     a.mp4 -> out/a.mp4", "done     b.mp4 -> out/b.mp4",
                                  "done     c.mp4 -> out/c.mp4"}));
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(clitest::VideoHashes(cwd / "out" / name), clitest::VideoHashes(cwd / name));
        EXPECT_TRUE(clitest::HasNoAudioPackets(cwd / "out" / name));
    }
}

TEST(CliNaming, AFailedFlushFailsThatFileAndLeavesNothing) {
    for (const char* lanes : {"-j 1", "-j 2"}) {
        SCOPED_TRACE(lanes);
        testmedia::TempDir cwd;
        ThreeInputs(cwd.path());
        int status = -1;
        ShimmedRun(cwd.path(), "VELMORA_TEST_FSYNC_FAIL=b.mp4.velmora-",
                   std::string("-q ") + lanes + " -o out a.mp4 b.mp4 c.mp4", &status);
        EXPECT_EQ(status, 1) << testmedia::ReadAll(cwd / "err");
        const std::vector<std::string> lines = clitest::Lines(testmedia::ReadAll(cwd / "report"));
        ASSERT_EQ(lines.size(), 3u) << testmedia::ReadAll(cwd / "report");
        EXPECT_EQ(lines[0], "done     a.mp4 -> out/a.mp4");
        EXPECT_EQ(lines[1], "failed   b.mp4: input/output error on the disk");
        EXPECT_EQ(lines[2], "done     c.mp4 -> out/c.mp4");
        EXPECT_EQ(testmedia::FilesIn(cwd / "out"), (std::vector<std::string>{"a.mp4", "c.mp4"}));
        EXPECT_EQ(clitest::VideoHashes(cwd / "out" / "c.mp4"), clitest::VideoHashes(cwd / "c.mp4"));
    }
}

// Each output reaches the disk before its name; the folders those names are
// in are flushed once per run, after their last name.
TEST(CliSync, EachFolderIsFlushedOncePerRun) {
    struct Case {
        const char* label;
        std::vector<std::string> inputs;
        std::string args;
        int folders;
    };
    const Case cases[] = {
        {"one folder", {"a.mp4", "b.mp4", "c.mp4", "d.mp4"}, "-o out", 1},
        {"two folders below --keep-tree",
         {"in/x/a.mp4", "in/x/b.mp4", "in/y/c.mp4", "in/y/d.mp4"},
         "--keep-tree in -o out",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testmedia::TempDir cwd;
        std::string names;
        for (const auto& input : c.inputs) {
            fs::create_directories((cwd / input).parent_path());
            clitest::CopyTo(clitest::Clip("mp4"), cwd / input);
            names += " " + input;
        }
        int status = -1;
        ShimmedRun(cwd.path(), "VELMORA_TEST_FSYNC_LOG=fsyncs", "-q " + c.args + names, &status);
        ASSERT_EQ(status, 0) << testmedia::ReadAll(cwd / "err");
        int files = 0, folders = 0;
        for (const auto& line : clitest::Lines(testmedia::ReadAll(cwd / "fsyncs")))
            ++(line == "folder" ? folders : files);
        EXPECT_EQ(files, static_cast<int>(c.inputs.size()));
        EXPECT_EQ(folders, c.folders);
    }
}

}  // namespace
