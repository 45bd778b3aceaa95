#pragma once

#include <QString>

namespace reelvista::playback {

// "h:mm:ss" of a millisecond count.
QString timeText(qint64 milliseconds);

// The position's time text, followed by " / " and the duration's when there is one.
QString positionText(qint64 positionMs, qint64 durationMs);

// Where the position bar (0 … 10000) stands; the position is clamped to the duration.
int positionBarValue(qint64 positionMs, qint64 durationMs);

}  // namespace reelvista::playback
