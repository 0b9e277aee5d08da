#include "cli/console.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#endif

namespace {

#ifdef _WIN32
std::atomic<bool> g_controlCodes{false};
#endif

}  // namespace

void PrepareConsole() {
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // Windows 10 and later; older consoles keep printing the sequences.
    g_controlCodes.store(error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode) &&
                             SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING),
                         std::memory_order_relaxed);
#endif
}

bool ErrorTerminalTakesControlCodes() {
#ifdef _WIN32
    return g_controlCodes.load(std::memory_order_relaxed);
#else
    // A terminal that cannot move the cursor (TERM=dumb, an editor's shell)
    // gets lines, not escape sequences.
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
#endif
}
