/*
 * Checks the program's --probe mode, which prints one tab-separated row or one JSON line per
 * input. The expected cells are not hard-coded: ffprobe is run on the same file, and the helpers
 * turn its duration and video bit rate into the exact text the program should print. The same file
 * is often run twice, once as text and once with --json, and the JSON line is parsed into fields
 * so that kinds (number, null) can be compared. Refused inputs must give their reason on standard
 * error and in JSON, while a good file named after them is still probed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "cli_test_support.h"

namespace fs = std::filesystem;

namespace {

// A number ffprobe reports about a file, e.g. "format=duration".
double FfprobeNumber(const fs::path& file, const std::string& entries, const std::string& select) {
    // default=nw=1:nk=1 makes ffprobe print the bare value with no section wrapper or key name;
    // select narrows a stream entry to the video stream.
    const std::string out =
        testmedia::Run("ffprobe -v error " + select + " -show_entries " + entries +
                       " -of default=nw=1:nk=1 " + testmedia::Quote(file.string()));
    // std::stod stops at the trailing newline, and it throws if ffprobe printed nothing or a
    // non-number, which fails the test.
    return std::stod(out);
}

std::string ExpectedDuration(const fs::path& file) {
    // Seconds are rounded to whole microseconds, then truncated to milliseconds: 2.0005 s gives
    // 2000500 us and 2000 ms.
    const long long us = std::llround(FfprobeNumber(file, "format=duration", "") * 1e6);
    const long long ms = us / 1000;
    char text[32];
    // Hours are not wrapped, while minutes and seconds are taken modulo 60: 3725123 ms prints as
    // 01:02:05.123.
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return text;
}

std::string ExpectedKbps(const fs::path& file) {
    const long long bps = std::llround(FfprobeNumber(file, "stream=bit_rate", "-select_streams v"));
    // Integer division truncates to whole kbit/s: 1234567 bit/s is shown as "1234kbps".
    return std::to_string(bps / 1000) + "kbps";
}

// The whole row must match: path, extension, duration, width*height, kbps, fps, profile number and
// profile name, with nothing written to standard error.
TEST(CliProbe, PrintsTheCellsOfTheFileList) {
    testmedia::TempDir cwd;
    const fs::path clip = clitest::Clip("mp4");
    const auto result = clitest::Run({"--probe", clip.string()}, cwd.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, clip.string() + "\tmp4\t" + ExpectedDuration(clip) + "\t160*120\t" +
                              ExpectedKbps(clip) + "\t25.00fps\t100\tHigh\n");
    EXPECT_EQ(result.err, "");
}

// Each case pairs the rate given to the encoder with its cell. A rate below 10 is padded with a
// space to five characters before "fps", and "120.00" is longer than five and is not cut.
TEST(CliProbe, FrameRatesAreShownWithTwoDecimalsInFiveColumns) {
    const std::pair<std::string, std::string> cases[] = {
        {"8", " 8.00fps"}, {"30000/1001", "29.97fps"}, {"120", "120.00fps"}};
    for (const auto& [rate, cell] : cases) {
        // The '/' in "30000/1001" would name a subfolder, so it becomes '_', as in
        // cli_rate_30000_1001.mkv.
        std::string name = "cli_rate_" + rate + ".mkv";
        for (char& c : name)
            if (c == '/') c = '_';
        const fs::path file = testmedia::Make(
            name, "-f lavfi -i testsrc=duration=1:size=64x48:rate=" + rate + " -c:v mpeg4");
        testmedia::TempDir cwd;
        const auto result = clitest::Run({"--probe", file.string()}, cwd.path());
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_NE(result.out.find("\t64*48\t"), std::string::npos) << result.out;
        // Tabs on both sides keep a longer cell that contains the same text from matching.
        EXPECT_NE(result.out.find("\t" + cell + "\t"), std::string::npos) << result.out;
    }
}

// The profile's name beside its number, as ffprobe names it; a video
// whose codec has no profiles has no name (an empty cell, null in JSON).
TEST(CliProbe, NamesTheProfile) {
    struct NameCase {
        fs::path file;
        std::string profile;
    };
    // The v210 clip is the case of a codec with no profile name, so its name cell must come out
    // empty.
    const NameCase cases[] = {
        {clitest::Clip("mp4"), "100"},
        {testmedia::Make("cli_main.mp4",
                         "-f lavfi -i testsrc=duration=1:size=64x48:rate=25 -pix_fmt yuv420p "
                         "-c:v libx264 -profile:v main"),
         "77"},
        {testmedia::Make("cli_v210_400fps.mov",
                         "-f lavfi -i testsrc=size=640x480:rate=400 -frames:v 4 -c:v v210"),
         "-99"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        const std::string named = testmedia::Run(
            "ffprobe -v error -select_streams v:0 -show_entries stream=profile "
            "-of default=nw=1:nk=1 " +
            testmedia::Quote(c.file.string()));
        // ffprobe writes "unknown" for a profile without a name.
        std::string name = named.substr(0, named.find('\n'));
        if (name == "unknown") name.clear();
        testmedia::TempDir cwd;
        const auto text = clitest::Run({"--probe", c.file.string()}, cwd.path());
        EXPECT_EQ(text.exitCode, 0) << text.err;
        // Searching from "fps" through the newline fixes the last two cells at the end of the row;
        // an empty name makes the row end in "\t\n".
        EXPECT_NE(text.out.find("fps\t" + c.profile + "\t" + name + "\n"), std::string::npos)
            << text.out;

        const auto json = clitest::Run({"--probe", "--json", c.file.string()}, cwd.path());
        const auto fields = clitest::ParseFlatJson(clitest::Lines(json.out).at(0));
        ASSERT_TRUE(fields) << json.out;
        EXPECT_EQ(fields->at("profile").kind, clitest::JsonValue::Kind::kNumber);
        // JSON numbers are parsed as doubles, so the expected text is converted the same way:
        // "-99" gives -99.0.
        EXPECT_EQ(fields->at("profile").number, std::stod(c.profile));
        if (name.empty()) {
            EXPECT_EQ(fields->at("profile_name").kind, clitest::JsonValue::Kind::kNull);
        } else {
            EXPECT_EQ(fields->at("profile_name").text, name);
        }
    }
}

// Raw video can go beyond 2^31 bit/s: its whole rate is shown, in the cell
// and as the number.
TEST(CliProbe, ABitRateBeyond32Bits) {
    const fs::path file = testmedia::Make(
        "cli_v210_400fps.mov", "-f lavfi -i testsrc=size=640x480:rate=400 -frames:v 4 -c:v v210");
    const long long bps = std::llround(FfprobeNumber(file, "stream=bit_rate", "-select_streams v"));
    // 2147483647 is the largest 32-bit signed value. Asserting above it makes sure the clip really
    // needs more than 32 bits before the output is judged.
    ASSERT_GT(bps, 2147483647LL);
    testmedia::TempDir cwd;
    const auto text = clitest::Run({"--probe", file.string()}, cwd.path());
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("\t640*480\t" + ExpectedKbps(file) + "\t"), std::string::npos)
        << text.out;
    const auto json = clitest::Run({"--probe", "--json", file.string()}, cwd.path());
    const auto fields = clitest::ParseFlatJson(clitest::Lines(json.out).at(0));
    ASSERT_TRUE(fields) << json.out;
    // A double holds every integer below 2^53 exactly, so this comparison sees any loss of the
    // upper bits.
    EXPECT_EQ(fields->at("bit_rate").number, static_cast<double>(bps));
}

// Matroska does not tell the video's bit rate: the cell stays empty, as the
// window's list shows it, not a made-up "0kbps".
TEST(CliProbe, AnUnknownBitRateIsAnEmptyCell) {
    const fs::path file = testmedia::Make(
        "cli_no_bitrate.mkv", "-f lavfi -i testsrc=duration=1:size=64x48:rate=25 -c:v mpeg4");
    testmedia::TempDir cwd;
    const auto result = clitest::Run({"--probe", file.string()}, cwd.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Two adjacent tabs between the size and the fps cell mean the kbps cell is empty.
    EXPECT_NE(result.out.find("\t64*48\t\t25.00fps\t"), std::string::npos) << result.out;
}

// A name whose bytes are not UTF-8 stays recoverable in JSON: each such
// byte is written as U+DC80..U+DCFF.
TEST(CliProbe, JsonKeepsNamesThatAreNotUtf8) {
    testmedia::TempDir cwd;
    const std::string name = "caf\xe9.mp4";  // Latin-1
    clitest::CopyTo(clitest::Clip("mp4"), cwd / name);
    const auto result = clitest::Run({"--probe", "--json", name}, cwd.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // rfind with position 0 can only match at the start, so comparing it with 0 tests for a
    // prefix.
    EXPECT_EQ(result.out.rfind(R"({"schema":2,"input":"caf\udce9.mp4","status":"probed",)", 0), 0u)
        << result.out;
}

// Quotes, backslashes, control characters and other scripts in a name stay
// valid JSON; a name that looks like a URL is still read as a file.
TEST(CliProbe, JsonEscapesNames) {
    testmedia::TempDir cwd;
    // The quote, backslash and tab must be escaped, while the non-ASCII letters are expected
    // unescaped, as UTF-8.
    const std::string name = "we\"ird \\ näme\t视频.mp4";
    clitest::CopyTo(clitest::Clip("mp4"), cwd / name);
    clitest::CopyTo(clitest::Clip("mp4"), cwd / "clip:1.mp4");
    const auto result = clitest::Run({"--probe", "--json", name, "clip:1.mp4"}, cwd.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto lines = clitest::Lines(result.out);
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_EQ(lines[0].rfind(R"({"schema":2,"input":"we\"ird \\ näme\t视频.mp4","status":"probed",)"
                             R"("reason":null,"extension":"mp4",)",
                             0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find(R"("width":160,"height":120,"bit_rate":)"), std::string::npos);
    EXPECT_NE(lines[0].find(R"("frame_rate":25,"profile":100,"profile_name":"High"})"),
              std::string::npos)
        << lines[0];
    // The prefix stops at "duration":2, so any duration starting with the digit 2 passes.
    EXPECT_EQ(lines[1].rfind(R"({"schema":2,"input":"clip:1.mp4","status":"probed","reason":null,)"
                             R"("extension":"mp4","duration":2)",
                             0),
              0u)
        << lines[1];
}

// label only names the case in the trace, and why is the text expected after "refused: ".
struct Refusal {
    const char* label;
    std::string file;  // in the working folder
    std::string why;
};

TEST(CliProbe, RefusedFilesAreNamedWithTheReason) {
    testmedia::TempDir cwd;
    // Zero bytes long, so it gives "the file is empty" rather than "not a video file".
    std::ofstream(cwd / "empty.mp4").close();
    std::ofstream(cwd / "noise.mp4")
        << "\x13\x37 not media at all \x01\x02" << std::string(4000, 'k');
    clitest::CopyTo(clitest::AudioOnly(), cwd / "song.m4a");
    // A clip cut in the middle loses the index at its end.
    const fs::path clip = clitest::Clip("mp4");
    clitest::CopyTo(clip, cwd / "cut.mp4");
    // Keeps only the first half of the clip's bytes.
    fs::resize_file(cwd / "cut.mp4", fs::file_size(clip) / 2);
    fs::create_directory(cwd / "folder.mp4");
    // Each link points at the other, so resolving either one never reaches a file.
    fs::create_symlink("loop2.mp4", cwd / "loop1.mp4");
    fs::create_symlink("loop1.mp4", cwd / "loop2.mp4");

    const Refusal cases[] = {
        {"missing", "absent.mp4", "no such file"},
        {"empty", "empty.mp4", "the file is empty"},
        {"random bytes", "noise.mp4", "not a video file"},
        {"audio only", "song.m4a", "not a video file"},
        {"truncated", "cut.mp4", "not a video file"},
        {"folder", "folder.mp4", "it is a folder, not a file"},
        {"link loop", "loop1.mp4",
         "the links go round in a loop: loop1.mp4 -> loop2.mp4 -> loop1.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A refused file makes the run exit 1 even though the clip named after it succeeds.
        const auto result = clitest::Run({"--probe", c.file, clip.string()}, cwd.path());
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("velmora-cli: " + c.file + ": refused: " + c.why),
                  std::string::npos)
            << result.err;
        // The good file after it is still probed.
        EXPECT_EQ(result.out.rfind(clip.string() + "\tmp4\t", 0), 0u) << result.out;

        const auto json = clitest::Run({"--probe", "--json", c.file}, cwd.path());
        EXPECT_EQ(json.exitCode, 1);
        // Only a prefix is compared, since the reason is followed by the rest of the line.
        EXPECT_EQ(json.out.rfind("{\"schema\":2,\"input\":\"" + c.file +
                                     "\",\"status\":\"refused\",\"reason\":\"" + c.why,
                                 0),
                  0u)
            << json.out;
        // The same keys as a probed file's line, every probed value null.
        const auto fields = clitest::ParseFlatJson(clitest::Lines(json.out).at(0));
        ASSERT_TRUE(fields) << json.out;
        // Every probed key must be present and null, so a reader finds the same keys on a refused
        // line as on a probed one.
        for (const char* key : {"extension", "duration", "width", "height", "bit_rate",
                                "frame_rate", "profile", "profile_name"})
            EXPECT_EQ(fields->at(key).kind, clitest::JsonValue::Kind::kNull) << key;
    }
}

}  // namespace
