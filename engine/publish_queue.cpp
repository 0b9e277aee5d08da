/*
 * Names finished outputs on one background thread that the first Submit() starts. Submit() queues
 * under m_mutex and blocks while m_depth outputs wait. Run() takes the front and names it outside
 * the lock. The destructor sets m_ending and joins, and Run() returns only once the queue is
 * empty, so nothing queued is dropped.
 */
#include "engine/publish_queue.h"

#include <system_error>

namespace velmora {

PublishQueue::~PublishQueue() {
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void PublishQueue::Submit(Publication publication) {
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            lock.unlock();
            Name(publication);
            return;
        }
    }
    m_changed.wait(lock, [this] { return m_queue.size() < m_depth; });
    m_queue.push_back(std::move(publication));
    lock.unlock();
    m_changed.notify_all();
}

void PublishQueue::Drain() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_naming; });
}

void PublishQueue::FlushFolders() {
    Drain();
    m_flushes.FlushAll();
}

void PublishQueue::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_ending; });
        if (m_queue.empty()) return;  // ending, with nothing left to name
        Publication publication = std::move(m_queue.front());
        m_queue.pop_front();
        // Set before unlocking, so Drain() never sees an empty queue while this output is still
        // being named.
        m_naming = true;
        lock.unlock();
        m_changed.notify_all();  // room in the queue
        Name(publication);
        lock.lock();
        m_naming = false;
        m_changed.notify_all();
    }
}

void PublishQueue::Name(Publication& publication) {
    Naming naming;
    OutputFile& file = *publication.file;
    file.FlushFolderWith(m_flushes);
    naming.error = publication.setAsideFrom.empty()
                       ? file.Publish(publication.place, publication.held, naming.used)
                       : file.SetAside(publication.setAsideFrom, naming.used);
    if (naming.error < 0) {
        naming.used.clear();
        file.Discard();
        naming.stranded = file.Stranded();
    }
    // The file and its folder are let go before anyone hears of the name.
    publication.file.reset();
    if (publication.done) publication.done(naming);
}

}  // namespace velmora
