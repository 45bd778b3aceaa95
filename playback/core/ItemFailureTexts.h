#pragma once

#include <QString>

#include <chrono>

namespace reelvista::playback {

// What an item that never started, or stopped moving, reports as its error.
inline QString prerollTimeoutText(std::chrono::milliseconds bound) {
    return QStringLiteral("在 %1 秒内没有开始播放。")
        .arg(std::chrono::duration_cast<std::chrono::seconds>(bound).count());
}
inline QString standingStillText(qint64 positionMs) {
    return QStringLiteral("播放停在 %1 毫秒处，不再前进。").arg(positionMs);
}

}  // namespace reelvista::playback
