#pragma once

// The report on standard output: one line per file, in the order of the
// files, each written and flushed as soon as its file and all before it
// are finished. A later file that ends first waits for the earlier ones; a
// run killed half-way has left the lines of the files it finished.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ReportStream {
public:
    explicit ReportStream(size_t count);

    // The line of file `index` (without its newline). Writes it, and the
    // lines after it that were waiting for it. Safe from any thread.
    void Ready(size_t index, std::string line);

    // A write to standard output failed (a full disk, a closed pipe): the
    // report is incomplete. The error is told once on standard error.
    bool Failed() const;

private:
    void Write(const std::string& line);

    mutable std::mutex m_mutex;
    std::vector<std::optional<std::string>> m_lines;
    size_t m_next = 0;  // the first line not written yet
    bool m_failed = false;
};

// Writes `line` and a newline on standard output and flushes it. False when
// that failed.
bool WriteReportLine(const std::string& line);
