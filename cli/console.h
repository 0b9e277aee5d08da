#pragma once

// Sets up the console the program writes to. On Windows: output as UTF-8
// (names are UTF-8 text), and the terminal's control sequences switched on
// for standard error, which the live progress line uses to clear itself.
// Elsewhere terminals take both already.
void PrepareConsole();

// Whether standard error, a terminal, acts on control sequences ("\033[K").
// When not (or TERM says "dumb"), progress is written as plain lines.
bool ErrorTerminalTakesControlCodes();
