/*
 * Formats playback times and scales a position for the bar, in integer arithmetic that drops
 * remainders.
 */
#include "playback/TimeText.h"

namespace reelvista::playback {

QString timeText(qint64 milliseconds) {
    // Part seconds are cut, not rounded: 3725999 ms becomes 3725 s, shown as 1:02:05.
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString positionText(qint64 positionMs, qint64 durationMs) {
    QString text = timeText(positionMs);
    if (durationMs > 0)
        text += QStringLiteral(" / ") + timeText(durationMs);
    return text;
}

int positionBarValue(qint64 positionMs, qint64 durationMs) {
    if (durationMs <= 0)
        return 0;
    const qint64 clamped = qBound<qint64>(0, positionMs, durationMs);
    // Multiplying first keeps the fraction: 30000 of 120000 ms gives 2500, where dividing first
    // would give 0.
    return static_cast<int>(clamped * 10000 / durationMs);
}

}  // namespace reelvista::playback
