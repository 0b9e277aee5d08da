/*
 * Prints copying progress on standard error in one of the styles StyleFor picks: nothing at all; a
 * plain line whenever a file's percentage has moved by kLineStep or reached 100; or one live line
 * rewritten in place. The one-file Show and the several-file Show each remember what they showed
 * last, so an unchanged state prints nothing. Each form resets the other's memory, so a switch
 * between one file and several always prints. Clear erases a live line that is on screen, and the
 * destructor calls it.
 */
#include "progress.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "cli/console.h"
#include "shown_name.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// Plain lines are written when the percentage has moved this far.
constexpr int kLineStep = 10;

// Falls back to 80 columns on Windows, and wherever the terminal's size cannot be read.
int TerminalColumns() {
#ifndef _WIN32
    winsize size = {};
    if (ioctl(fileno(stderr), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
    return 80;
}

// Columns a UTF-8 text takes, erring on the wide side: anything beyond
// ASCII counts as two, as CJK characters do.
int Columns(const std::string& text) {
    // Only lead bytes count. Continuation bytes (10xxxxxx) add nothing, so "é" (two bytes) counts
    // 2 and "a" counts 1.
    int columns = 0;
    for (unsigned char c : text) {
        if (c < 0x80)
            columns += 1;
        else if ((c & 0xC0) != 0x80)
            columns += 2;
    }
    return columns;
}

// Drops characters from the front of `name` until it fits `columns`,
// marking the cut with "...".
std::string FitFromLeft(const std::string& name, int columns) {
    if (Columns(name) <= columns) return name;
    // With three columns or fewer the marker alone would fill the room, so the name is left out.
    if (columns <= 3) return "";
    size_t start = 0;
    // Drops one whole character at a time and skips its continuation bytes, so the cut never
    // splits a UTF-8 sequence. Example: "abcdefgh" with 6 columns keeps "fgh" and gives "...fgh".
    while (start < name.size() && Columns(name.substr(start)) > columns - 3) {
        ++start;
        while (start < name.size() && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80)
            ++start;
    }
    return "..." + name.substr(start);
}

std::string PercentText(int percent) {
    char text[16];
    // An unknown percentage becomes four spaces, the width of "100%", so the name stays in its
    // column.
    if (percent < 0) return "    ";
    std::snprintf(text, sizeof text, "%3d%%", percent);
    return text;
}

}  // namespace

ProgressPrinter::Style ProgressPrinter::StyleFor(bool quiet) {
    if (quiet) return Style::kQuiet;
    // Only a terminal that takes control codes gets the live line; a pipe or a file gets plain
    // lines.
    return isatty(fileno(stderr)) && ErrorTerminalTakesControlCodes() ? Style::kLive
                                                                      : Style::kLines;
}

ProgressPrinter::ProgressPrinter(Style style) : m_style(style) {}

ProgressPrinter::~ProgressPrinter() { Clear(); }

void ProgressPrinter::Show(int fileNumber, const std::string& fileName, int percent, int done,
                           int total) {
    if (m_style == Style::kQuiet) return;
    const std::string name = ShownName(fileName);
    // A change in the count of finished files counts as a new state, even for the same file.
    const bool sameFile = fileNumber == m_nLastFile && done == m_nLastDone;
    if (sameFile && percent == m_nLastPercent) return;
    // Example: after a plain line at 20, 21 to 29 print nothing and 30 prints; 100 always prints.
    // An unknown percentage never prints again.
    if (m_style == Style::kLines && sameFile &&
        (percent < 0 || (percent < m_nLastPercent + kLineStep && percent != 100)))
        return;
    m_nLastFile = fileNumber;
    m_nLastPercent = percent;
    m_nLastDone = done;

    const std::string counts =
        "  (" + std::to_string(done) + " of " + std::to_string(total) + " files done)";
    const std::string percentText = PercentText(percent) + "  ";
    if (m_style == Style::kLines) {
        std::fprintf(stderr, "%s%s%s\n", percentText.c_str(), name.c_str(), counts.c_str());
        return;
    }
    // One column is kept free, so the text never reaches the edge of the terminal.
    const int room = TerminalColumns() - 1 - Columns(percentText) - Columns(counts);
    // "\r" returns to the start of the line and "\033[K" erases it, so each call overwrites the
    // last.
    std::fprintf(stderr, "\r\033[K%s%s%s", percentText.c_str(), FitFromLeft(name, room).c_str(),
                 counts.c_str());
    std::fflush(stderr);
    m_bLineShown = true;
}

// Applies the same step rule as the one-file plain lines, but for each file by its number,
// remembering the percentage and count that were last printed.
bool ProgressPrinter::LineDue(const InWork& file, int done) {
    const auto last = m_lastLines.find(file.number);
    if (last != m_lastLines.end()) {
        const auto [lastPercent, lastDone] = last->second;
        if (done == lastDone && (file.percent == lastPercent || file.percent < 0 ||
                                 (file.percent < lastPercent + kLineStep && file.percent != 100)))
            return false;
    }
    m_lastLines[file.number] = {file.percent, done};
    return true;
}

void ProgressPrinter::Show(const std::vector<InWork>& files, int done, int total) {
    if (m_style == Style::kQuiet || files.empty()) return;
    if (files.size() == 1) {
        m_lastShown.clear();
        m_lastLines.clear();
        Show(files[0].number, files[0].name, files[0].percent, done, total);
        return;
    }
    // A later single file must be shown again.
    m_nLastFile = -1;
    const std::string counts =
        "  (" + std::to_string(done) + " of " + std::to_string(total) + " files done)";
    if (m_style == Style::kLines) {
        // Forgets files that are no longer in work, so the memory does not grow over a long batch.
        for (auto it = m_lastLines.begin(); it != m_lastLines.end();) {
            bool inWork = false;
            for (const auto& f : files) inWork = inWork || f.number == it->first;
            it = inWork ? std::next(it) : m_lastLines.erase(it);
        }
        for (const auto& f : files)
            if (LineDue(f, done))
                std::fprintf(stderr, "%s  %s%s\n", PercentText(f.percent).c_str(),
                             ShownName(f.name).c_str(), counts.c_str());
        return;
    }
    // The names are not compared: a file's number and percentage decide whether the line changed.
    const bool same = done == m_nLastDone && files.size() == m_lastShown.size() &&
                      std::equal(files.begin(), files.end(), m_lastShown.begin(),
                                 [](const InWork& a, const InWork& b) {
                                     return a.number == b.number && a.percent == b.percent;
                                 });
    if (same) return;
    m_lastShown = files;
    m_nLastDone = done;

    // Each file gets an equal share of the room the percentages, the
    // separators and the counts leave.
    const std::string separator = "  |  ";
    int fixed = Columns(counts) + 1;
    for (size_t i = 0; i < files.size(); ++i)
        fixed += Columns(PercentText(files[i].percent) + " ") + (i > 0 ? Columns(separator) : 0);
    // Example: 80 columns, "  (3 of 10 files done)" (22 columns, plus 1) and two files at " 50% "
    // (5 each) and one separator (5) give fixed 38 and share 21. A share of 3 or less leaves the
    // names out.
    const int share = (TerminalColumns() - fixed) / static_cast<int>(files.size());
    std::string line;
    for (size_t i = 0; i < files.size(); ++i) {
        if (i > 0) line += separator;
        line += PercentText(files[i].percent) + " " + FitFromLeft(ShownName(files[i].name), share);
    }
    std::fprintf(stderr, "\r\033[K%s%s", line.c_str(), counts.c_str());
    std::fflush(stderr);
    m_bLineShown = true;
}

void ProgressPrinter::Clear() {
    // Only the live style sets the flag, so plain lines are never erased.
    if (!m_bLineShown) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    m_bLineShown = false;
}
