// Names beyond the ANSI code page: on the command line, in a --files-from
// list and in the name of the list itself, and the platform's separator in
// the folders made below an output folder.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/file_list.h"
#include "cli/output_tree.h"
#include "cli/wide_args.h"
#include "engine/utf8_path.h"
#include "test_media.h"

namespace fs = std::filesystem;

namespace {

struct CommandLineCase {
    const char* label;
    const wchar_t* line;
    std::vector<std::string> expected;
};

class SplitCommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(SplitCommandLine, GivesEachArgumentAsUtf8) {
    EXPECT_EQ(SplitWideCommandLine(GetParam().line), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, SplitCommandLine,
    testing::Values(
        CommandLineCase{
            "accented", L"velmora-cli.exe caf\u00e9.mkv", {"velmora-cli.exe", "caf\xc3\xa9.mkv"}},
        CommandLineCase{"cyrillic",
                        L"v.exe \"\u0432\u0438\u0434\u0435\u043e 1.mp4\"",
                        {"v.exe", "\xd0\xb2\xd0\xb8\xd0\xb4\xd0\xb5\xd0\xbe 1.mp4"}},
        CommandLineCase{"cjk",
                        L"v.exe -o \u8f93\u51fa \u89c6\u9891.ts",
                        {"v.exe", "-o", "\xe8\xbe\x93\xe5\x87\xba", "\xe8\xa7\x86\xe9\xa2\x91.ts"}},
        // Outside the Basic Multilingual Plane: a surrogate pair in UTF-16.
        CommandLineCase{"emoji", L"v.exe \U0001F3AC.mov", {"v.exe", "\xf0\x9f\x8e\xac.mov"}},
        CommandLineCase{"quoted_backslashes",
                        L"v.exe \"C:\\my clips\\\\\" x",
                        {"v.exe", "C:\\my clips\\", "x"}}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.label; });

// The file names a list holds are UTF-8, and the list's own name is read as
// UTF-8 too, not in the ANSI code page.
TEST(FileListOnWindows, AListWithANameOutsideTheCodePageIsRead) {
    testmedia::TempDir dir;
    const std::string listName =
        Utf8FromPath(dir.path()) +
        "\\\xd1\x81\xd0\xbf\xd0\xb8\xd1\x81\xd0\xbe\xd0\xba \xe5\x88\x97.txt";
    const std::string content = "caf\xc3\xa9.mkv\n\xe8\xa7\x86\xe9\xa2\x91.ts\n";
    std::ofstream(PathFromUtf8(listName), std::ios::binary) << content;
    const FileList list = ReadFileList(listName, false);
    EXPECT_EQ(list.error, "");
    EXPECT_EQ(list.names,
              (std::vector<std::string>{"caf\xc3\xa9.mkv", "\xe8\xa7\x86\xe9\xa2\x91.ts"}));
}

TEST(FileListOnWindows, AMissingListIsAnError) {
    testmedia::TempDir dir;
    const FileList list = ReadFileList(Utf8FromPath(dir / "\xd0\xbd\xd0\xb5\xd1\x82.txt"), false);
    EXPECT_NE(list.error, "");
    EXPECT_TRUE(list.names.empty());
}

struct JoinCase {
    const char* folder;
    const char* below;
    const char* expected;
};

class JoinOnWindows : public testing::TestWithParam<JoinCase> {};

TEST_P(JoinOnWindows, UsesTheBackslash) {
    EXPECT_EQ(JoinFolder(GetParam().folder, GetParam().below), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, JoinOnWindows,
                         testing::Values(JoinCase{"C:\\out", "a\\b", "C:\\out\\a\\b"},
                                         JoinCase{"C:\\out\\", "a", "C:\\out\\a"},
                                         JoinCase{"C:/out/", "a", "C:/out/a"},
                                         JoinCase{"out", "", "out"}));

// The folder below the root of an input, as the output tree makes it, in
// the platform's form and with a name beyond the code page.
TEST(OutputTreeOnWindows, TheFolderBelowTheRootUsesTheBackslash) {
    const auto below =
        FolderBelowRoot("C:\\clips", "C:/clips/\xd0\xbb\xd0\xb5\xd1\x82\xd0\xbe/day 1/a.mp4");
    ASSERT_TRUE(below.has_value());
    EXPECT_EQ(*below, "\xd0\xbb\xd0\xb5\xd1\x82\xd0\xbe\\day 1");
}

}  // namespace
