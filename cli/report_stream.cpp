/*
 * Writes the report lines in the order of the files, whichever thread finishes first. Ready stores
 * a line under the mutex, then writes every line from m_next on that has already come in. After
 * the first failed write nothing more is written, and the error is told once through Complain.
 */
#include "cli/report_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/convert_job.h"

bool WriteReportLine(const std::string& line) {
    // Cleared first, so an errno that is set afterwards comes from this write.
    errno = 0;
    const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
                         std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
    // The stream's error flag is reset, so it does not fail the next call.
    if (!written) std::clearerr(stdout);
    return written;
}

ReportStream::ReportStream(size_t count) : m_lines(count) {}

void ReportStream::Ready(size_t index, std::string line) {
    const std::lock_guard lock(m_mutex);
    if (index >= m_lines.size() || index < m_next) return;  // written already
    m_lines[index] = std::move(line);
    while (m_next < m_lines.size() && m_lines[m_next]) {
        Write(*m_lines[m_next]);
        m_lines[m_next].reset();
        ++m_next;
    }
}

void ReportStream::Write(const std::string& line) {
    if (m_failed) return;
    if (WriteReportLine(line)) return;
    m_failed = true;
    const int error = errno;
    Complain(std::string("cannot write the report on standard output") +
             (error ? std::string(": ") + std::strerror(error) : std::string()));
}

bool ReportStream::Failed() const {
    const std::lock_guard lock(m_mutex);
    return m_failed;
}
