/*
 * Fills a FileIdentity for a regular file by one of two platform paths. On Windows it opens an
 * attribute-only handle and reads the volume serial number, file index, size and last-write and
 * change times. Elsewhere it uses stat(). A name that cannot be opened, or that is not a regular
 * disk file, yields none.
 */
#include "engine/file_identity.h"

#ifdef _WIN32
#include <windows.h>

#include <memory>

#include "engine/utf8_path.h"
#else
#include <sys/stat.h>
#endif

namespace velmora {

#ifdef _WIN32

namespace {

// Lets the unique_ptr close the handle on every early return.
struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using HandlePtr = std::unique_ptr<void, HandleCloser>;

// A time in 100-nanosecond steps as seconds and nanoseconds.
void SplitTime(long long ticks, long long& seconds, long long& nanoseconds) {
    // Example: 25000001 ticks give 2 seconds and 5000001 × 100 = 500000100 nanoseconds.
    seconds = ticks / 10000000;
    nanoseconds = ticks % 10000000 * 100;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const char* name) {
    // Opened for its attributes only, without keeping anyone from reading,
    // writing, renaming or deleting the file meanwhile.
    HandlePtr file(CreateFileW(PathFromUtf8(name).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // INVALID_HANDLE_VALUE is not null, so the pointer would pass it to CloseHandle; release()
    // drops it unclosed.
    if (file.get() == INVALID_HANDLE_VALUE) {
        file.release();
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO times{};
    // Pipes and devices fail the type check and folders the attribute check, so only regular disk
    // files get an identity.
    if (GetFileType(file.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !GetFileInformationByHandleEx(file.get(), FileBasicInfo, &times, sizeof times))
        return std::nullopt;
    FileIdentity id;
    // The volume's serial number and the file's index on it name one file.
    id.device = info.dwVolumeSerialNumber;
    // Joins the two 32-bit halves: high 1 and low 2 give 4294967298.
    id.inode = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.size = static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) |
                                     info.nFileSizeLow);
    SplitTime(times.LastWriteTime.QuadPart, id.modifiedSeconds, id.modifiedNanoseconds);
    SplitTime(times.ChangeTime.QuadPart, id.changedSeconds, id.changedNanoseconds);
    return id;
}

#else

std::optional<FileIdentity> IdentityOf(const char* name) {
    struct stat info {};
    // stat() follows a symbolic link, so a link names its target's identity.
    if (stat(name, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    FileIdentity id;
    id.device = info.st_dev;
    id.inode = info.st_ino;
    id.size = info.st_size;
    id.modifiedSeconds = info.st_mtim.tv_sec;
    id.modifiedNanoseconds = info.st_mtim.tv_nsec;
    id.changedSeconds = info.st_ctim.tv_sec;
    id.changedNanoseconds = info.st_ctim.tv_nsec;
    return id;
}

#endif

}  // namespace velmora
