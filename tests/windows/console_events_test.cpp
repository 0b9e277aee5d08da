// Console events on Windows: Ctrl-C and Ctrl-Break ask for a stop once, and
// raise the flag the probe watches; a repeated one is left to Windows,
// which ends the program.

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <csignal>

#include "cli/stop_signal.h"

namespace {

// One test: the stop is recorded for the whole process.
TEST(ConsoleEvents, CtrlBreakStopsOnceAndASecondEndsTheProgram) {
    std::atomic<bool> probeStop{false};
    StopAlsoRaises(&probeStop);
    EXPECT_EQ(StopSignal(), 0);
    EXPECT_FALSE(HandleConsoleEvent(CTRL_SHUTDOWN_EVENT + 100));  // not ours
    EXPECT_EQ(StopSignal(), 0);

    EXPECT_TRUE(HandleConsoleEvent(CTRL_BREAK_EVENT));
    EXPECT_EQ(StopSignal(), SIGBREAK);
    EXPECT_TRUE(probeStop.load());

    EXPECT_FALSE(HandleConsoleEvent(CTRL_C_EVENT));
    EXPECT_FALSE(HandleConsoleEvent(CTRL_BREAK_EVENT));
    StopAlsoRaises(nullptr);
}

}  // namespace
