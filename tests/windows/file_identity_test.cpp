// The identity of a file on Windows: the same unchanged file gives the same
// identity, another file or a change gives another, anything but a file
// gives none.

#include "engine/file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/utf8_path.h"
#include "test_media.h"

namespace fs = std::filesystem;
using velmora::IdentityOf;

namespace {

void Write(const fs::path& file, const char* text, std::ios::openmode mode = std::ios::trunc) {
    std::ofstream(file, std::ios::binary | mode) << text;
}

TEST(FileIdentityOnWindows, TheSameUnchangedFileHasTheSameIdentity) {
    testmedia::TempDir dir;
    // A name beyond the ANSI code page.
    const fs::path file = dir.path() / PathFromUtf8("\xe8\xa7\x86\xe9\xa2\x91 caf\xc3\xa9.mp4");
    Write(file, "some bytes");
    const auto first = IdentityOf(Utf8FromPath(file).c_str());
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size, 10);
    EXPECT_EQ(IdentityOf(Utf8FromPath(file).c_str()), first);
    // Another name for another file with the same content.
    const fs::path other = dir / "other.mp4";
    Write(other, "some bytes");
    const auto second = IdentityOf(Utf8FromPath(other).c_str());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->device, first->device);
    EXPECT_NE(second->inode, first->inode);
}

TEST(FileIdentityOnWindows, AChangedFileHasAnotherIdentity) {
    testmedia::TempDir dir;
    const fs::path file = dir / "a.mp4";
    Write(file, "some bytes");
    const auto before = IdentityOf(Utf8FromPath(file).c_str());
    ASSERT_TRUE(before.has_value());
    Write(file, " and more", std::ios::app);
    const auto after = IdentityOf(Utf8FromPath(file).c_str());
    ASSERT_TRUE(after.has_value());
    EXPECT_NE(after, before);
    EXPECT_EQ(after->inode, before->inode);
}

TEST(FileIdentityOnWindows, AFolderOrAMissingNameHasNone) {
    testmedia::TempDir dir;
    EXPECT_FALSE(IdentityOf(Utf8FromPath(dir.path()).c_str()).has_value());
    EXPECT_FALSE(IdentityOf(Utf8FromPath(dir / "missing.mp4").c_str()).has_value());
}

}  // namespace
