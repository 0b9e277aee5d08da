/*
 * Words a job's results, read from the engine's InputResult of each input, in the language file's
 * texts: a row's tool tip, the grouped details, the list of copies that lack something, the
 * one-line summary and the status column words. JobDetails and LeftOutSummary read row i as input
 * i of the engine's last job. LeftOutNote and StoppedCopyNote are shared by the tool tips and the
 * details, so a file says the same in both.
 */
#include "jobs/job_report.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <limits>

#include "engine/output_name.h"
#include "frontend_core/container_text.h"
#include "frontend_core/failure_text.h"
#include "frontend_core/time_text.h"
#include "window_support/interface_texts.h"

extern "C" {
#include <libavutil/avutil.h>
}

namespace velmora {

namespace {

// The file name of a row's path, as the end message names the file.
QString FileNameOfRow(const JobRow& row) {
    return QString::fromStdString(FileNameOf(row.path.toStdString()));
}

}  // namespace

QString LeftOutNote(const InputResult& result) {
    // Only a copy that succeeded can have left packets out; a failed or stopped input gets no
    // note.
    if (result.status != kStatusSucceeded) return QString();
    LeftOutWords words;
    words.packetsLeftOut = InterfaceText(lang::kPacketsLeftOut).toStdString();
    words.cutShort = InterfaceText(lang::kFileCutShort).toStdString();
    words.cutShortUncounted = InterfaceText(lang::kFileCutShortUncounted).toStdString();
    return QString::fromStdString(
        LeftOutText(result.leftOut, result.videoPackets, result.fileEnd, words));
}

QString ResultToolTip(const CAVConverter& engine, int input, const InputResult& result,
                      const JobRow& row) {
    // A failed input: its path, then the engine's own reason for that input on the next line.
    if (result.status == kStatusFailed)
        return row.path + QLatin1Char('\n') +
               QString::fromStdString(InputFailureText(engine, input));
    // Neither succeeded nor failed, as for the input a stop caught: the path, with the shortened
    // copy it kept when there is one.
    if (result.status != kStatusSucceeded) {
        const QString note = StoppedCopyNote(result);
        return note.isEmpty() ? row.path : row.path + QLatin1Char('\n') + note;
    }
    QString tip = row.path;
    if (const QString note = LeftOutNote(result); !note.isEmpty()) tip += QLatin1Char('\n') + note;
    // The language text takes two arguments: the container the copy was written in, then the
    // extension the input's name has.
    if (result.container.nameMismatch) {
        tip += QLatin1Char('\n') +
               InterfaceText(lang::kNameMismatch)
                   .arg(QString::fromStdString(
                       ContainerName(result.container.muxer, result.container.m2ts)))
                   .arg(QString::fromStdString(ExtensionOfFileName(row.item.input)));
    }
    return tip;
}

QString FilesLine(int done, int total) {
    return QString::number(done) + QLatin1Char(' ') + InterfaceText(lang::kDoneOfTotal) +
           QLatin1Char(' ') + QString::number(total) + QLatin1Char(' ') +
           InterfaceText(lang::kFilesProgressEnd);
}

QString StoppedCopyNote(const InputResult& result) {
    // Only a copy set aside or kept shortened is named; any other outcome, or an empty output
    // name, gives no note.
    const bool kept = result.outcome == OutputOutcome::kSetAside ||
                      result.outcome == OutputOutcome::kKeptShortened;
    if (!kept || result.output.empty()) return QString();
    // INT64_MIN marks an unknown stop point and shows as 0; otherwise / 1000 gives the
    // milliseconds FormatTime takes, clamped into int.
    const qint64 ms = result.stoppedAt == INT64_MIN ? 0 : result.stoppedAt / 1000;
    return InterfaceText(lang::kStoppedCopy)
        .arg(QString::fromStdString(FileNameOf(result.output)),
             QString::fromStdString(
                 FormatTime(static_cast<int>(std::clamp<qint64>(ms, 0, INT_MAX)))));
}

QString JobDetails(const CAVConverter& engine, const std::vector<JobRow>& rows, int stoppedInput) {
    const QString indent = QStringLiteral("    ");
    const QString colon = QStringLiteral(": ");
    QStringList done, stopped, failed;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const InputResult result = ReadInputResult(engine, i);
        const QString name = indent + FileNameOfRow(rows[i]);
        // Status is checked before `stoppedInput`, so an input that neither succeeded nor failed
        // and is not the stopped one, such as one the job never reached, is in no group.
        if (result.status == kStatusSucceeded) {
            const QString note = LeftOutNote(result);
            done << (note.isEmpty() ? name : name + colon + note);
        } else if (result.status == kStatusFailed) {
            failed << name + colon + QString::fromStdString(InputFailureText(engine, i));
        } else if (i == stoppedInput) {
            const QString note = StoppedCopyNote(result);
            stopped << (note.isEmpty() ? name : name + colon + note);
        }
    }
    QStringList groups;
    // An empty group is left out whole, so no heading stands over nothing; groups are done,
    // stopped, failed, a blank line between them.
    const auto group = [&](const ProfileKey& word, const QStringList& files) {
        if (!files.isEmpty())
            groups << InterfaceText(word) + QLatin1Char(':') + QLatin1Char('\n') +
                          files.join(QLatin1Char('\n'));
    };
    group(lang::kStatusDone, done);
    group(lang::kStatusStopped, stopped);
    group(lang::kStatusFailed, failed);
    return groups.join(QStringLiteral("\n\n"));
}

QString LeftOutSummary(const CAVConverter& engine, const std::vector<JobRow>& rows) {
    QStringList notes;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const QString note = LeftOutNote(ReadInputResult(engine, i));
        // Names the file alone, not its path, before its note.
        if (!note.isEmpty()) notes << FileNameOfRow(rows[i]) + QStringLiteral(": ") + note;
    }
    return notes.join(QLatin1Char('\n'));
}

QString JobSummary(const JobEnd& counts, qint64 bytesWritten, qint64 milliseconds) {
    const QString dot = QStringLiteral(" · ");
    QString line = InterfaceText(lang::kStatusDone) + QLatin1Char(' ') +
                   QString::number(counts.done) + dot + InterfaceText(lang::kStatusFailed) +
                   QLatin1Char(' ') + QString::number(counts.failed) + dot;
    // The stopped part appears only when a row was stopped, with the kept copy after a colon when
    // there is one.
    if (counts.stopped > 0) {
        line += InterfaceText(lang::kStatusStopped) + QLatin1Char(' ') +
                QString::number(counts.stopped);
        if (!counts.stoppedCopy.isEmpty()) line += QStringLiteral(": ") + counts.stoppedCopy;
        line += dot;
    }
    return line + InterfaceText(lang::kBytesWritten) + QLatin1Char(' ') +
           QLocale().formattedDataSize(bytesWritten) + dot + InterfaceText(lang::kTimeTaken) +
           QLatin1Char(' ') +
           QString::fromStdString(FormatTime(
               static_cast<int>(std::min<qint64>(milliseconds, std::numeric_limits<int>::max()))));
}

QString StatusWord(RowOutcome outcome) {
    switch (outcome) {
        case RowOutcome::kDone:
            return InterfaceText(lang::kStatusDone);
        case RowOutcome::kFailed:
            return InterfaceText(lang::kStatusFailed);
        case RowOutcome::kStopped:
            return InterfaceText(lang::kStatusStopped);
    }
    // Reached only for a value outside the three outcomes.
    return QString();
}

QString WorkingWord(int percent) {
    const QString word = InterfaceText(lang::kStatusWorking);
    if (percent < 0) return word;
    // A percentage over 100 shows as 100: 42 gives the working word, a space and "42%".
    return word + QLatin1Char(' ') + QString::number(std::min(percent, 100)) + QLatin1Char('%');
}

}  // namespace velmora
