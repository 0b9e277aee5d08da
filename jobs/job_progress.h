#pragma once

// How far a job is, weighted by the bytes of its inputs, and how long it
// will still take: plain arithmetic over what the job controller reads at
// each tick, kept apart so it is tested without a job.

#include <QString>
#include <QtGlobal>
#include <vector>

namespace velmora {

// The bytes a job has worked through: all of each finished input, and of
// the input in work the share its percentage gives (none when it has no
// percentage). `weights` are the inputs' sizes; `finished` how many of the
// first inputs are behind the worker; `current` the input in work (-1 or
// past the end: none), at `percent` (-1: unknown).
qint64 BytesWorked(const std::vector<qint64>& weights, int finished, int current, int percent);

// The whole job in percent (to the nearest), 0 … 100; a job of no bytes
// counts as its end.
int OverallPercent(qint64 worked, qint64 total);

// What is left at the speed so far, in milliseconds; -1 while there is no
// speed to go by yet (less than a second in, or nothing worked through).
qint64 RemainingMs(qint64 worked, qint64 total, qint64 elapsedMs);

// Bytes per second so far; 0 while unknown.
qint64 BytesPerSecond(qint64 worked, qint64 elapsedMs);

// A duration as H:MM:SS (hours as many digits as they need).
QString ClockText(qint64 ms);

// The dialog's time line: elapsed time, then (once known) the time left and
// the speed, in the language file's words.
QString TimeLine(qint64 elapsedMs, qint64 remainingMs, qint64 bytesPerSecond);

}  // namespace velmora
