/*
 * Each poll is compared with the one before; an unchanged position first uses up the grace, then
 * counts as still.
 */
#include "playback/core/StallWatch.h"

namespace reelvista::playback {

void StallWatch::restart() {
    last_.reset();
    graceLeft_ = gracePolls_;
    still_ = 0;
    reported_ = false;
}

bool StallWatch::poll(std::optional<qint64> positionMs) {
    if (!positionMs) {
        last_.reset();
        still_ = 0;
        return false;
    }
    const bool first = !last_;
    const bool moved = !first && *last_ != *positionMs;
    last_ = positionMs;
    if (first)
        return false;
    if (moved) {
        graceLeft_ = 0;
        still_ = 0;
        return false;
    }
    if (graceLeft_ > 0) {
        --graceLeft_;
        return false;
    }
    // With the defaults and a frozen position after restart(): one first poll, four of grace, six
    // counted, so the eleventh returns true.
    if (++still_ < stillPolls_ || reported_)
        return false;
    reported_ = true;
    return true;
}

}  // namespace reelvista::playback
