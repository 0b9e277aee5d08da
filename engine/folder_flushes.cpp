#include "engine/folder_flushes.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmora {

FolderFlushes::~FolderFlushes() { FlushAll(); }

void FolderFlushes::Add(int folderFd) {
#ifdef _WIN32
    // Windows keeps a renamed name without a flush of its folder.
    (void)folderFd;
#else
    struct stat info {};
    if (folderFd < 0 || fstat(folderFd, &info) != 0) return;
    const std::lock_guard lock(m_mutex);
    const auto key = std::pair<std::uint64_t, std::uint64_t>(info.st_dev, info.st_ino);
    if (m_folders.count(key)) return;
    const int held = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (held >= 0) m_folders.emplace(key, held);
#endif
}

void FolderFlushes::FlushAll() {
    std::map<std::pair<std::uint64_t, std::uint64_t>, int> folders;
    {
        const std::lock_guard lock(m_mutex);
        folders.swap(m_folders);
    }
#ifndef _WIN32
    for (const auto& [key, fd] : folders) {
        // A folder opened without read permission (O_PATH) cannot be
        // flushed; its names reach the disk with the file system's own
        // next commit.
        fsync(fd);
        close(fd);
    }
#endif
}

}  // namespace velmora
