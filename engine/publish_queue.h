#pragma once

// Gives finished outputs their names in the background, in the order they
// were handed in, while the next input is copied. Naming an output waits
// for the disk (the file is flushed before it takes its final name, so a
// final name always holds a whole file, even after a power cut); a batch of
// small files would otherwise spend most of its time waiting there. The
// names' folders are flushed once for the batch (FlushFolders()).
//
// One queue may serve several engines (velmora-cli's lanes): the order of
// names is the order of Submit() calls. Every member is thread-safe.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/folder_flushes.h"
#include "engine/output_file.h"
#include "engine/output_name.h"

namespace velmora {

// How a naming ended.
struct Naming {
    int error = 0;         // 0, or the FFmpeg error code that kept the name from it
    std::string used;      // the name given
    std::string stranded;  // a temporary file that failed and could not be removed
};

// A finished output waiting for its name.
struct Publication {
    std::unique_ptr<OutputFile> file;
    // A whole copy goes to the first free name from `place` that is not
    // `held` (OutputFile::Publish()); a stopped one that must never pass for
    // a whole copy is set aside beside `setAsideFrom` (OutputFile::SetAside()).
    NamePlace place;
    NameHeld held;
    std::string setAsideFrom;  // non-empty: set aside instead of published
    // Called on the queue's thread once the file is named, or has failed
    // and been removed.
    std::function<void(const Naming&)> done;
};

class PublishQueue {
public:
    // At most `depth` outputs wait at once: each holds its file and folder
    // open.
    explicit PublishQueue(std::size_t depth = 4) : m_depth(depth) {}
    // Names what is still queued, then lets its thread go.
    ~PublishQueue();
    PublishQueue(const PublishQueue&) = delete;
    PublishQueue& operator=(const PublishQueue&) = delete;

    // Queues `publication`, waiting while the queue is full. Without a
    // thread to be had, names it here and now.
    void Submit(Publication publication);

    // Waits until every output submitted so far is named (its `done` called).
    void Drain();

    // Drain(), then flushes the folder of every name given since the last
    // call, so the names too are safe from a power cut.
    void FlushFolders();

private:
    void Run();
    void Name(Publication& publication);

    const std::size_t m_depth;
    FolderFlushes m_flushes;
    std::mutex m_mutex;
    std::condition_variable m_changed;  // queued, taken or named
    std::deque<Publication> m_queue;
    bool m_naming = false;  // the thread holds one it took off the queue
    bool m_ending = false;
    std::thread m_thread;
};

}  // namespace velmora
