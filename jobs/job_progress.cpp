/*
 * Turns what the controller reads at each tick into the overall bar, the time left and the speed,
 * weighing each input by its bytes rather than counting files. BytesWorked gives the bytes behind
 * the worker, which OverallPercent, RemainingMs and BytesPerSecond divide; the last two stay
 * unknown for the first second. TimeLine then words their results, using ClockText for both
 * durations.
 */
#include "jobs/job_progress.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "window_support/interface_texts.h"

namespace velmora {

namespace {

// Below this much time the speed says more about the start-up than about
// the job.
constexpr qint64 kFirstEstimateMs = 1000;

}  // namespace

// A negative size counts as 0, and `finished` is clamped, so -1 or a count past the end is
// harmless. Example: weights {100, 300}, finished 1, current 1 at 50 % gives 100 + 150 = 250.
qint64 BytesWorked(const std::vector<qint64>& weights, int finished, int current, int percent) {
    const int count = static_cast<int>(weights.size());
    qint64 worked = 0;
    for (int i = 0; i < std::clamp(finished, 0, count); ++i)
        worked += std::max<qint64>(weights[i], 0);
    // An input already counted as finished is not counted again for its percentage.
    if (current >= finished && current >= 0 && current < count && percent > 0) {
        const double share = std::min(percent, 100) / 100.0;
        worked +=
            static_cast<qint64>(static_cast<double>(std::max<qint64>(weights[current], 0)) * share);
    }
    return worked;
}

int OverallPercent(qint64 worked, qint64 total) {
    // Worked bytes past the total still show 100, never more.
    if (total <= 0 || worked >= total) return 100;
    if (worked <= 0) return 0;
    // To the nearest percent: a file at 37 % of a one-file job shows 37 %
    // overall, however its bytes divide.
    return static_cast<int>(
        std::lround(static_cast<double>(worked) * 100.0 / static_cast<double>(total)));
}

qint64 RemainingMs(qint64 worked, qint64 total, qint64 elapsedMs) {
    if (elapsedMs < kFirstEstimateMs || worked <= 0) return -1;
    const qint64 left = std::max<qint64>(total - worked, 0);
    // The rest at the same pace: 250 of 400 bytes in 5000 ms leaves 150 × 5000 / 250 = 3000 ms.
    return static_cast<qint64>(static_cast<double>(left) * static_cast<double>(elapsedMs) /
                               static_cast<double>(worked));
}

qint64 BytesPerSecond(qint64 worked, qint64 elapsedMs) {
    if (elapsedMs < kFirstEstimateMs || worked <= 0) return 0;
    return static_cast<qint64>(static_cast<double>(worked) * 1000.0 /
                               static_cast<double>(elapsedMs));
}

QString ClockText(qint64 ms) {
    // Example: 3725000 ms is 3725 s, shown as "1:02:05"; a negative duration shows as "0:00:00".
    const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString TimeLine(qint64 elapsedMs, qint64 remainingMs, qint64 bytesPerSecond) {
    const QString dot = QStringLiteral(" · ");
    QString line = InterfaceText(lang::kTimeElapsed) + QLatin1Char(' ') + ClockText(elapsedMs);
    // A remaining time of -1 leaves this part out, and a speed of 0 the next.
    if (remainingMs >= 0)
        line += dot + InterfaceText(lang::kTimeLeft) + QLatin1Char(' ') + ClockText(remainingMs);
    if (bytesPerSecond > 0)
        line += dot + QLocale().formattedDataSize(bytesPerSecond) + QStringLiteral("/s");
    return line;
}

}  // namespace velmora
