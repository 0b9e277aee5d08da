/*
 * Exercises CheckOutputFolder, which sorts a folder path into one FolderCheck value and reports
 * the bytes its inputs need beside the bytes free on the folder's file system. Each test builds
 * its case in a testmedia::TempDir and compares the result's check, needed, available and error
 * fields. The full check tries writing in the folder, so tests compare folder listings before and
 * after to show nothing is left behind. FolderCheckDepth::kWithoutWriting skips that try but still
 * counts space. Sparse files larger than the free space reach the space refusal without filling
 * the disk.
 */
#include "frontend_core/output_folder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/utf8_path.h"
#include "test_media.h"

namespace fs = std::filesystem;

namespace {

using testmedia::ReadAll;

// Collects bare file names, folders included, into a set so comparisons ignore directory order and
// reveal any leftover file.
std::set<fs::path> Listing(const fs::path& folder) {
    std::set<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

TEST(OutputFolder, AWritableFolderWithRoomPasses) {
    testmedia::TempDir dir;
    // One readable 1000-byte input; the other path does not exist, so needed comes out as 1000 +
    // 0.
    std::ofstream(dir / "in.mp4") << std::string(1000, 'v');
    const auto result =
        CheckOutputFolder(Utf8FromPath(dir.path()), {Utf8FromPath(dir / "in.mp4"), "/no/such.mp4"});
    EXPECT_EQ(result.check, FolderCheck::kOk);
    EXPECT_EQ(result.needed, 1000u);  // the unreadable input counts as 0
    EXPECT_GT(result.available, 0u);
    EXPECT_EQ(Listing(dir.path()), std::set<fs::path>{"in.mp4"});  // no test file left behind
}

TEST(OutputFolder, MissingOrNotAFolder) {
    testmedia::TempDir dir;
    std::ofstream(dir / "file.txt") << "x";
    // A lone backslash is a case of its own, and a path through a regular file (file.txt/sub)
    // counts as missing rather than not a folder. The non-ASCII subfolder is missing until it is
    // created below.
    const std::pair<std::string, FolderCheck> cases[] = {
        {"\\", FolderCheck::kBareSeparator},
        {"", FolderCheck::kMissing},
        {Utf8FromPath(dir / "absent"), FolderCheck::kMissing},
        {Utf8FromPath(dir / "file.txt" / "sub"), FolderCheck::kMissing},
        {Utf8FromPath(dir / "file.txt"), FolderCheck::kNotAFolder},
        {Utf8FromPath(dir.path()) + "/Ordner ä 文件夹", FolderCheck::kMissing},
    };
    for (const auto& [folder, expected] : cases)
        EXPECT_EQ(CheckOutputFolder(folder, {}).check, expected) << folder;

    // Created through PathFromUtf8, so the passing check that follows shows the UTF-8 string
    // reaches the same folder on disk.
    fs::create_directory(dir.path() / PathFromUtf8("Ordner ä 文件夹"));
    EXPECT_EQ(CheckOutputFolder(Utf8FromPath(dir.path()) + "/Ordner ä 文件夹", {}).check,
              FolderCheck::kOk);
}

// A user's own file that happens to carry the test name is neither opened
// nor deleted; the test goes on with another name and cleans up after itself.
TEST(OutputFolder, WriteTestNeverTouchesAUsersFileOfTheTestName) {
    testmedia::TempDir dir;
    const std::string content = "precious user data\n";
    // The test name, its -1 variant and a -2 folder are all taken, so the write test has to pass
    // each of them by without opening any.
    std::ofstream(dir / "jlewhqlhqwenqfwk.mp4", std::ios::binary) << content;
    std::ofstream(dir / "jlewhqlhqwenqfwk-1.mp4", std::ios::binary) << content;
    fs::create_directory(dir / "jlewhqlhqwenqfwk-2.mp4");
    const auto before = Listing(dir.path());
    // The modification time shows the file was not opened for writing, even if its bytes came out
    // the same.
    const auto written = fs::last_write_time(dir / "jlewhqlhqwenqfwk.mp4");

    EXPECT_FALSE(FolderWriteTest(dir.path()));
    EXPECT_EQ(CheckOutputFolder(Utf8FromPath(dir.path()), {}).check, FolderCheck::kOk);

    EXPECT_EQ(ReadAll(dir / "jlewhqlhqwenqfwk.mp4"), content);
    EXPECT_EQ(ReadAll(dir / "jlewhqlhqwenqfwk-1.mp4"), content);
    EXPECT_EQ(fs::last_write_time(dir / "jlewhqlhqwenqfwk.mp4"), written);
    // An unchanged listing means whatever name the write test fell back on was removed again.
    EXPECT_EQ(Listing(dir.path()), before);
}

#ifdef __linux__
TEST(OutputFolder, AFolderThatTakesNoFileFailsTheWriteTest) {
    // /proc exists as a folder but refuses new files, for root as well.
    const auto result = CheckOutputFolder("/proc", {});
    // Only a set error is required here; its exact code is not checked.
    EXPECT_EQ(result.check, FolderCheck::kNotWritable);
    EXPECT_TRUE(result.error);
}
#endif

TEST(OutputFolder, AFolderWithoutWritePermissionFailsTheWriteTest) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX-only: Windows keeps no write permission bits on folders";
#else
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
#endif
    testmedia::TempDir dir;
    // Read and enter only: the folder is still found, so the check gets as far as the write try
    // and fails there with permission_denied instead of reporting the folder missing.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto result = CheckOutputFolder(Utf8FromPath(dir.path()), {});
    EXPECT_EQ(result.check, FolderCheck::kNotWritable);
    EXPECT_EQ(result.error, std::errc::permission_denied);
}

// A dry run looks without writing: a folder that takes no file passes, and
// the space it lacks is still counted.
TEST(OutputFolder, LookingWithoutWritingTriesNoFileButCountsTheSpace) {
    // /proc passes at this depth although the full check rejects it, because no file is tried.
    EXPECT_EQ(CheckOutputFolder("/proc", {}, FolderCheckDepth::kWithoutWriting).check,
              FolderCheck::kOk);
    testmedia::TempDir dir;
    EXPECT_EQ(
        CheckOutputFolder(Utf8FromPath(dir / "missing"), {}, FolderCheckDepth::kWithoutWriting)
            .check,
        FolderCheck::kMissing);
    const fs::path big = dir / "big.mp4";
    // Created empty, then grown by resize_file to the free space plus 1 GiB (1 << 30 bytes), which
    // a file system with sparse files takes without using the space.
    std::ofstream(big).close();
    std::error_code ec;
    fs::resize_file(big, fs::space(dir.path()).free + (std::uintmax_t{1} << 30), ec);
    if (ec) GTEST_SKIP() << "the file system takes no sparse file of that size: " << ec.message();
    EXPECT_EQ(CheckOutputFolder(Utf8FromPath(dir.path()), {Utf8FromPath(big)},
                                FolderCheckDepth::kWithoutWriting)
                  .check,
              FolderCheck::kNotEnoughSpace);
    // The dry run left no file beside the input.
    EXPECT_EQ(Listing(dir.path()), std::set<fs::path>{"big.mp4"});
}

// A sparse input larger than the free space of the folder's file system: the
// space test refuses it without any byte of it being written.
TEST(OutputFolder, InputsLargerThanTheFreeSpaceAreRefused) {
    testmedia::TempDir dir;
    const fs::path big = dir / "big.mp4";
    std::ofstream(big).close();
    const auto free = fs::space(dir.path()).free;
    std::error_code ec;
    fs::resize_file(big, free + (std::uintmax_t{1} << 30), ec);
    if (ec) GTEST_SKIP() << "the file system takes no sparse file of that size: " << ec.message();
    std::ofstream(dir / "small.mp4") << "abc";

    const auto result = CheckOutputFolder(Utf8FromPath(dir.path()),
                                          {Utf8FromPath(big), Utf8FromPath(dir / "small.mp4")});
    EXPECT_EQ(result.check, FolderCheck::kNotEnoughSpace);
    // needed is the sum of the input sizes: the big file plus the three bytes of abc.
    EXPECT_EQ(result.needed, fs::file_size(big) + 3);
    EXPECT_LT(result.available, result.needed);

    // The small input alone fits, so the refusal above came from the total size of the inputs, not
    // from the folder.
    EXPECT_EQ(CheckOutputFolder(Utf8FromPath(dir.path()), {Utf8FromPath(dir / "small.mp4")}).check,
              FolderCheck::kOk);
}

}  // namespace
