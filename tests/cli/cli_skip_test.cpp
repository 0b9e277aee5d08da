// --if-exists skip leaves an input out only when a finished copy of it is
// there: whatever else holds the output's name is not taken for one.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>

#include "cli_test_support.h"

namespace fs = std::filesystem;

namespace {

struct InTheWay {
    const char* label;
    std::function<void(const fs::path& out)> make;  // puts something at out/a.mp4
};

TEST(CliSkip, OnlyAFinishedCopyIsSkipped) {
    const fs::path clip = clitest::Clip("mp4");
    const fs::path shorter = testmedia::Make(
        "cli_skip_shorter.mp4", "-i " + testmedia::Quote(clip.string()) + " -t 1 -c copy");
    const fs::path other =
        testmedia::Make("cli_skip_longer.mp4",
                        "-f lavfi -i testsrc2=duration=3:size=160x120:rate=25 -c:v libx264 -g 25");
    const InTheWay cases[] = {
        {"a folder", [](const fs::path& out) { fs::create_directory(out / "a.mp4"); }},
        {"a dangling link",
         [](const fs::path& out) { fs::create_symlink("nowhere.mp4", out / "a.mp4"); }},
        {"a link to a finished copy",
         [&](const fs::path& out) {
             clitest::Run({"-q", "-o", (out / "elsewhere").string(), clip.string()}, out);
             fs::create_symlink("elsewhere/" + clip.filename().string(), out / "a.mp4");
         }},
        {"an empty file", [](const fs::path& out) { std::ofstream(out / "a.mp4").close(); }},
        {"a shortened copy", [&](const fs::path& out) { fs::copy_file(shorter, out / "a.mp4"); }},
        {"a longer video", [&](const fs::path& out) { fs::copy_file(other, out / "a.mp4"); }},
        {"the input with its sound",
         [&](const fs::path& out) { fs::copy_file(clip, out / "a.mp4"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testmedia::TempDir cwd;
        clitest::CopyTo(clip, cwd / "a.mp4");
        fs::create_directory(cwd / "out");
        c.make(cwd / "out");
        const auto before = fs::symlink_status(cwd / "out" / "a.mp4").type();

        const std::vector<std::string> args = {"-q", "--if-exists", "skip", "-o", "out", "a.mp4"};
        const auto first = clitest::Run(args, cwd.path());
        EXPECT_EQ(first.exitCode, 0) << first.err;
        EXPECT_EQ(first.out, "done     a.mp4 -> out/a(0).mp4\n");
        EXPECT_EQ(clitest::VideoHashes(cwd / "out" / "a(0).mp4"), clitest::VideoHashes(clip));
        // What was in the way is left as it was.
        EXPECT_EQ(fs::symlink_status(cwd / "out" / "a.mp4").type(), before);

        // The re-run finds the copy the first run made under its number.
        const auto again = clitest::Run(args, cwd.path());
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(again.out, "skipped  a.mp4: out/a(0).mp4 exists\n");
        EXPECT_FALSE(fs::exists(cwd / "out" / "a(1).mp4"));
    }
}

// With the input's own folder as the output folder, the input is never its
// own finished copy: the copy goes to the next free name.
TEST(CliSkip, TheInputIsNeverItsOwnCopy) {
    testmedia::TempDir cwd;
    const fs::path clip = clitest::CopyTo(clitest::Clip("mp4"), cwd / "a.mp4");
    const auto result = clitest::Run({"-q", "--if-exists", "skip", "-o", ".", "a.mp4"}, cwd.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "done     a.mp4 -> ./a(0).mp4\n");
    EXPECT_TRUE(clitest::HasNoAudioPackets(cwd / "a(0).mp4"));
    EXPECT_FALSE(clitest::HasNoAudioPackets(cwd / "a.mp4"));
}

}  // namespace

namespace {

// The number of fsync calls a run of velmora-cli makes, counted by strace;
// none when strace cannot run here.
std::optional<int> FsyncsOf(const fs::path& cwd, const std::string& args) {
    int status = -1;
    const std::string trace =
        testmedia::Run("cd " + testmedia::Quote(cwd.string()) +
                           " && strace -f -qq -e trace=fsync,fdatasync -o trace.txt " +
                           testmedia::Quote(VELMORA_CLI) + " " + args + " >/dev/null 2>&1; echo $?",
                       &status);
    if (status != 0 || trace.rfind("0\n", 0) != 0) return std::nullopt;
    int count = 0;
    for (const auto& line : clitest::Lines(testmedia::ReadAll(cwd / "trace.txt")))
        if (line.find("fsync(") != std::string::npos) ++count;
    return count;
}

// By default each output and its folder reach the disk before the output
// is named; --no-sync leaves that to the system.
TEST(CliSync, NoSyncWaitsForNoFlush) {
    testmedia::TempDir cwd;
    clitest::CopyTo(clitest::Clip("mp4"), cwd / "a.mp4");
    const std::optional<int> synced = FsyncsOf(cwd.path(), "-q -o one a.mp4");
    if (!synced) GTEST_SKIP() << "strace cannot run here";
    EXPECT_GE(*synced, 2);
    EXPECT_EQ(FsyncsOf(cwd.path(), "-q --no-sync -o two a.mp4"), 0);
    EXPECT_EQ(clitest::VideoHashes(cwd / "two" / "a.mp4"), clitest::VideoHashes(cwd / "a.mp4"));
    EXPECT_TRUE(clitest::HasNoAudioPackets(cwd / "two" / "a.mp4"));
}

}  // namespace
