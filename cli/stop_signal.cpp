#include "stop_signal.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

std::atomic<std::atomic<bool>*> g_alsoRaised{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void OnStopSignal(int signal) {
    g_stopSignal.store(signal, std::memory_order_relaxed);
    if (std::atomic<bool>* flag = g_alsoRaised.load(std::memory_order_relaxed))
        flag->store(true, std::memory_order_relaxed);
}

#ifdef _WIN32

// Windows has no SIGHUP; a closed console window stops with its number, as a
// closed terminal does elsewhere.
constexpr int kConsoleClosed = 1;

BOOL WINAPI OnConsoleEvent(DWORD event) { return HandleConsoleEvent(event) ? TRUE : FALSE; }

#endif

}  // namespace

#ifdef _WIN32

bool HandleConsoleEvent(unsigned long event) {
    int signal = 0;
    switch (event) {
        case CTRL_C_EVENT:
            signal = SIGINT;
            break;
        case CTRL_BREAK_EVENT:
            signal = SIGBREAK;
            break;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            signal = kConsoleClosed;
            break;
        default:
            return false;
    }
    // A second Ctrl-C or Ctrl-Break ends the program at once, as elsewhere.
    if (g_stopSignal.load(std::memory_order_relaxed) != 0 && signal != kConsoleClosed) return false;
    OnStopSignal(signal);
    if (signal == kConsoleClosed) {
        // Windows ends the process as soon as this returns. Waiting here lets
        // the main thread stop the job cleanly and exit; its exit ends this
        // thread, and Windows ends a process that takes too long anyway.
        for (;;) Sleep(INFINITE);
    }
    return true;
}

#endif

void InstallStopHandlers() {
#ifdef _WIN32
    // Ctrl-C, Ctrl-Break and a closed console come as console events.
    SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
    std::signal(SIGTERM, OnStopSignal);
#else
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // The first signal asks for a clean stop; the next one gets the default
    // action, so a user can still end a program that does not react.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal stops the job as Ctrl-C does: the file in work keeps
    // a valid shortened copy.
    sigaction(SIGHUP, &action, nullptr);
    // A reader of the progress or the report that went away (`| head`) must
    // not kill the program in the middle of a file: the writes then fail and
    // the job goes on.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

int StopSignal() { return g_stopSignal.load(std::memory_order_relaxed); }

void StopAlsoRaises(std::atomic<bool>* flag) {
    g_alsoRaised.store(flag, std::memory_order_relaxed);
}
