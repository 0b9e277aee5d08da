// The report on standard output as it streams, and the command line as the
// option parser reads it.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "cli_test_support.h"
#include "named_pipe.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string Cli() { return testmedia::Quote(VELMORA_CLI); }

// Each file's line is out as soon as that file and those before it are
// finished: the third file hangs in its probe (a pipe that stops feeding),
// and the lines of the first two are there meanwhile. A kill -9 then leaves
// those two lines, each a whole JSON object.
TEST(CliReport, LinesStreamAndSurviveAKill) {
    signal(SIGPIPE, SIG_IGN);
    testmedia::TempDir cwd;
    const fs::path clip = clitest::Clip("mp4");
    for (const char* name : {"a.mp4", "b.mp4"}) clitest::CopyTo(clip, cwd / name);
    const std::string ts = testmedia::ReadAll(clitest::Clip("ts"));
    testmedia::FedPipe pipe(cwd / "c.ts", ts, 188 * 20);
    ASSERT_TRUE(pipe.ok());

    clitest::Process cli({"-q", "--json", "-j", "2", "-o", "out", "a.mp4", "b.mp4", "c.ts"},
                         cwd.path());
    // No clock: the test waits for what it needs to see, however long.
    while (clitest::Lines(cli.OutSoFar()).size() < 2) std::this_thread::sleep_for(20ms);
    ASSERT_EQ(kill(cli.pid(), SIGKILL), 0);
    const auto result = cli.Wait();
    pipe.Resume();

    EXPECT_EQ(result.exitCode, 128 + SIGKILL);
    const auto lines = clitest::Lines(result.out);
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_EQ(result.out.back(), '\n');
    const char* inputs[] = {"a.mp4", "b.mp4"};
    for (size_t i = 0; i < 2; ++i) {
        const auto fields = clitest::ParseFlatJson(lines[i]);
        ASSERT_TRUE(fields) << lines[i];
        EXPECT_EQ(fields->at("input").text, inputs[i]);
        EXPECT_EQ(fields->at("status").text, "done");
    }
}

// A report that cannot be written (a full disk) is a failure of the run,
// exit 2, told on standard error; the copies are still made.
TEST(CliReport, AReportThatCannotBeWrittenExitsWithTwo) {
    testmedia::TempDir cwd;
    clitest::CopyTo(clitest::Clip("mp4"), cwd / "a.mp4");
    const std::string cases[] = {"-q -o out a.mp4", "-q --json -o out2 a.mp4",
                                 "--probe a.mp4",   "--probe --json a.mp4",
                                 "--help",          "--version"};
    for (const auto& args : cases) {
        SCOPED_TRACE(args);
        int status = -1;
        const std::string err = testmedia::Run("cd " + testmedia::Quote(cwd.path().string()) +
                                                   " && " + Cli() + " " + args + " 2>&1 >/dev/full",
                                               &status);
        EXPECT_EQ(status, 2) << err;
        if (args[0] != '-' || args.find("-o") != std::string::npos || args[2] == 'p') {
            EXPECT_NE(err.find("cannot write the report on standard output: No space left on "
                               "device"),
                      std::string::npos)
                << err;
        }
    }
    EXPECT_TRUE(clitest::HasNoAudioPackets(cwd / "out" / "a.mp4"));
}

// A refusal shows once where standard output and error are one file (a
// terminal, a log): the report's line says it.
TEST(CliReport, ARefusalIsToldOnceWhereBothGoTogether) {
    testmedia::TempDir cwd;
    testmedia::Run("cd " + testmedia::Quote(cwd.path().string()) + " && " + Cli() +
                   " -q absent.mp4 >log 2>&1");
    const std::string log = testmedia::ReadAll(cwd / "log");
    EXPECT_EQ(log, "refused  absent.mp4: no such file\n");
}

// On Linux a backslash is a character of a file name like any other:
// "a\b.mkv" and "b.mkv" are two files with two outputs, and a re-run with
// --if-exists skip skips both, each for its own output.
TEST(CliReport, ABackslashIsPartOfTheName) {
    testmedia::TempDir cwd;
    const fs::path clip = clitest::Clip("mkv");
    clitest::CopyTo(clip, cwd / "in" / "a\\b.mkv");
    clitest::CopyTo(clip, cwd / "in" / "b.mkv");
    const std::vector<std::string> args = {"-q", "-j",  "1",           "--if-exists", "skip",
                                           "-o", "out", "in/a\\b.mkv", "in/b.mkv"};
    const auto first = clitest::Run(args, cwd.path());
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out,
              "done     in/a\\\\b.mkv -> out/a\\\\b.mkv\n"
              "done     in/b.mkv -> out/b.mkv\n");
    EXPECT_EQ(testmedia::FilesIn(cwd / "out"), (std::vector<std::string>{"a\\b.mkv", "b.mkv"}));
    for (const char* name : {"a\\b.mkv", "b.mkv"}) {
        EXPECT_EQ(clitest::VideoHashes(cwd / "out" / name), clitest::VideoHashes(clip)) << name;
        EXPECT_TRUE(clitest::HasNoAudioPackets(cwd / "out" / name)) << name;
    }
    const auto again = clitest::Run(args, cwd.path());
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out,
              "skipped  in/a\\\\b.mkv: out/a\\\\b.mkv exists\n"
              "skipped  in/b.mkv: out/b.mkv exists\n");
}

// The ways of writing options a getopt_long user expects, each checked by
// the plan of a dry run (or by the refusal).
TEST(CliReport, OptionsAsGetoptLongReadsThem) {
    testmedia::TempDir cwd;
    clitest::CopyTo(clitest::Clip("mp4"), cwd / "a.mp4");
    clitest::CopyTo(clitest::Clip("mp4"), cwd / "-n.mp4");
    fs::create_directory(cwd / "out");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;    // the whole of standard output
        std::string error;  // in standard error, after "velmora-cli: "
    };
    const Case cases[] = {
        {{"-qn", "a.mp4"}, 0, "a.mp4 -> ./a(0).mp4\n", ""},
        {{"-qno", "out", "a.mp4"}, 0, "a.mp4 -> out/a.mp4\n", ""},
        {{"-qnoout", "a.mp4"}, 0, "a.mp4 -> out/a.mp4\n", ""},
        {{"a.mp4", "--out=out", "--dry", "-q"}, 0, "a.mp4 -> out/a.mp4\n", ""},
        {{"--dry-run", "--ou", "out", "--", "-n.mp4"}, 0, "-n.mp4 -> out/-n.mp4\n", ""},
        {{"-n", "-j2", "-o", "out", "a.mp4"}, 0, "a.mp4 -> out/a.mp4\n", ""},
        {{"--j", "2", "a.mp4"}, 2, "", "option --j is ambiguous (--jobs, --json)"},
        {{"--json=yes", "a.mp4"}, 2, "", "option --json takes no value"},
        {{"-qz", "a.mp4"}, 2, "", "unknown option -z"},
        {{"--jobs=0", "a.mp4"}, 2, "", "option --jobs takes a number of files from 1 to 16"},
        {{"-qj", "a.mp4"}, 2, "", "option -j takes a number of files from 1 to 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto result = clitest::Run(c.args, cwd.path());
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(result.out, c.out);
        if (!c.error.empty()) {
            EXPECT_NE(result.err.find("velmora-cli: " + c.error + "\n"), std::string::npos)
                << result.err;
            // Told once.
            EXPECT_EQ(result.err.find("velmora-cli: ", 1), std::string::npos) << result.err;
        }
    }
}

// Every option of the parser has its line in --help, made from the same
// table.
TEST(CliReport, HelpNamesEveryOption) {
    testmedia::TempDir cwd;
    const auto help = clitest::Run({"--help"}, cwd.path());
    for (const char* line :
         {"  -o, --output DIR ", "      --files-from LIST ", "  -0 ",
          "      --if-exists rename|skip", "      --keep-tree ROOT ", "  -j, --jobs N ",
          "  -n, --dry-run ", "      --no-sync ", "      --json ", "  -q, --quiet ",
          "  -v, --verbose ", "      --probe ", "  -h, --help ", "      --version "})
        EXPECT_NE(help.out.find(std::string("\n") + line), std::string::npos) << line;
    for (const auto& text : clitest::Lines(help.out)) EXPECT_LE(text.size(), 80u) << text;
}

// A list written on Windows (CR LF line ends) names the same files, with a
// note that the CRs were left out.
TEST(CliReport, AListWithCrLfLineEnds) {
    testmedia::TempDir cwd;
    clitest::CopyTo(clitest::Clip("mp4"), cwd / "a.mp4");
    clitest::CopyTo(clitest::Clip("mp4"), cwd / "b.mp4");
    std::ofstream(cwd / "list.txt", std::ios::binary) << "a.mp4\r\nb.mp4\r\n";
    const auto result = clitest::Run({"-n", "-o", "out", "--files-from", "list.txt"}, cwd.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "a.mp4 -> out/a.mp4\nb.mp4 -> out/b.mp4\n");
    EXPECT_NE(result.err.find("velmora-cli: note: list.txt has CR LF line ends; the CRs are not "
                              "taken as part of the names\n"),
              std::string::npos)
        << result.err;
}

}  // namespace
