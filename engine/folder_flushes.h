#pragma once

// The output folders of a batch whose new names still have to reach the
// disk. A name given to a flushed file is only safe from a power cut once
// its folder is flushed too; a batch flushes each folder once, after the
// last name it gave in it, instead of once per file. Thread-safe.

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace velmora {

class FolderFlushes {
public:
    FolderFlushes() = default;
    // Flushes what is still held.
    ~FolderFlushes();
    FolderFlushes(const FolderFlushes&) = delete;
    FolderFlushes& operator=(const FolderFlushes&) = delete;

    // Notes the open folder `folderFd` for the next FlushAll(). The folder
    // is held by a descriptor of its own, so the caller may close its one;
    // a folder noted twice (by any descriptor) is flushed once.
    void Add(int folderFd);

    // Flushes every folder noted since the last call and lets them go.
    void FlushAll();

private:
    std::mutex m_mutex;
    // Device and inode of each folder, with the descriptor held for it.
    std::map<std::pair<std::uint64_t, std::uint64_t>, int> m_folders;
};

}  // namespace velmora
