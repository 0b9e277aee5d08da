#pragma once

// The words of a job's results, in the language file's texts: what a row
// says when the pointer rests on it, and what the end of the job says. The
// controller reads the engine's results; this file only words them.

#include <QString>
#include <vector>

#include "engine/input_result.h"
#include "jobs/job_records.h"

class CAVConverter;

namespace velmora {

// What a copy that had to leave video packets out says: how many, and for a
// file that was cut short where its copy ends. Empty for a whole copy and
// for a row that was not copied.
QString LeftOutNote(const InputResult& result);

// The tool tip of input `input` of the engine's last job, of row `row`: its
// path, and for a failed file why, for a copy that had to leave packets out
// how many, for a file whose name stood for another container which one it
// was copied in.
QString ResultToolTip(const CAVConverter& engine, int input, const InputResult& result,
                      const JobRow& row);

// "2 of 3 files": files done of all files.
QString FilesLine(int done, int total);

// What a stopped copy is: "shortened copy kept: NAME, LENGTH long" (the
// language file's words) for a shortened copy a stop kept; empty for any
// other result.
QString StoppedCopyNote(const InputResult& result);

// Each file of `rows` by what became of it, a group for each outcome under
// its status word: the done files (with what a copy lacks), the file a stop
// caught (with the copy it kept; `stoppedInput` is its index, -1 for none)
// and the failed files with why. One file a line.
QString JobDetails(const CAVConverter& engine, const std::vector<JobRow>& rows, int stoppedInput);

// Each copy of `rows` that is not whole with what it lacks, one a line;
// empty when every copy is whole.
QString LeftOutSummary(const CAVConverter& engine, const std::vector<JobRow>& rows);

// The last job in one line: files done, failed and (when any) stopped with
// the copy the stop kept, bytes written and the time it took.
QString JobSummary(const JobEnd& counts, qint64 bytesWritten, qint64 milliseconds);

// The word of a row's status column for `outcome`.
QString StatusWord(RowOutcome outcome);

// The status column of the row in work: "Working 42%", or the word alone
// for a file of unknown length (`percent` < 0).
QString WorkingWord(int percent);

}  // namespace velmora
