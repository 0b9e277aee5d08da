/*
 * Turns SIGINT, SIGTERM and SIGHUP into the Qt stopRequested signal through a pipe. The handler
 * writes one byte, a QSocketNotifier on the reading end wakes the event loop, and OnReadable
 * drains the pipe and emits once. The handler finds the write end in a lock-free atomic. Elsewhere
 * the class does nothing.
 */
#include "stop_signals.h"

#include <QSocketNotifier>
#include <array>
#include <atomic>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

#ifdef Q_OS_UNIX

namespace {

constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};

// The pipe's writing end, for the handler.
std::atomic<int> g_writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free int");

// The earlier handlers, put back when the object goes.
std::array<struct sigaction, kStopSignals.size()> g_previous{};

extern "C" void OnStopSignal(int signal) {
    // Restores errno so code the signal interrupted sees its own value.
    const int saved = errno;
    const int fd = g_writeEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        // A full pipe already holds a stop; nothing more to say.
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = saved;
}

bool MakePipe(int (&fds)[2]) {
    if (::pipe(fds) != 0) return false;
    // Close-on-exec keeps child processes from inheriting the pipe; non-blocking keeps a full pipe
    // from stalling the handler and lets the drain loop stop when empty.
    for (const int fd : fds) {
        ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    if (!MakePipe(m_pipe)) return;
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &StopSignals::OnReadable);
    g_writeEnd.store(m_pipe[1], std::memory_order_relaxed);

    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action after the first delivery, so a second signal ends
    // the program; SA_RESTART resumes interrupted system calls.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (size_t i = 0; i < kStopSignals.size(); ++i)
        sigaction(kStopSignals[i], &action, &g_previous[i]);
}

StopSignals::~StopSignals() {
    // A failed pipe means nothing was installed, so nothing to undo.
    if (m_pipe[0] < 0) return;
    for (size_t i = 0; i < kStopSignals.size(); ++i)
        sigaction(kStopSignals[i], &g_previous[i], nullptr);
    g_writeEnd.store(-1, std::memory_order_relaxed);
    m_notifier.reset();  // before the descriptor it watches
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void StopSignals::OnReadable() {
    unsigned char number = 0;
    bool any = false;
    while (::read(m_pipe[0], &number, 1) == 1) any = true;
    // Only the first signal is reported; later bytes are drained and dropped.
    if (!any || m_received != 0) return;
    m_received = number;
    emit stopRequested(m_received);
}

#else

StopSignals::StopSignals(QObject* parent) : QObject(parent) {}
StopSignals::~StopSignals() = default;
void StopSignals::OnReadable() {}

#endif
