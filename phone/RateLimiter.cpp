/*
 * Limits requests with token buckets that are refilled only when looked at, from the time passed,
 * so no timer is needed.
 */
#include "phone/RateLimiter.h"

#include <QList>

#include <algorithm>

namespace reelvista::phone {

// At rate 2 and burst 10, 4 tokens become 7 after 1.5 s. A time before lastMs adds nothing.
double RateLimiter::refilled(const Bucket& bucket, qint64 nowMs) const {
    const double elapsed = double(std::max<qint64>(nowMs - bucket.lastMs, 0)) / 1000.0;
    return std::min(burst_, bucket.tokens + elapsed * rate_);
}

bool RateLimiter::take(const QString& sender, qint64 nowMs) {
    auto found = buckets_.find(sender);
    if (found == buckets_.end())
        found = buckets_.insert(sender, Bucket{burst_, nowMs});
    Bucket& bucket = *found;
    bucket.tokens = refilled(bucket, nowMs);
    bucket.lastMs = nowMs;
    if (bucket.tokens < 1.0)
        return false;
    bucket.tokens -= 1.0;
    return true;
}

void RateLimiter::prune(qint64 nowMs) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        // A full bucket equals the one take() creates for a new sender, so dropping it changes no
        // answer.
        if (refilled(*it, nowMs) >= burst_)
            it = buckets_.erase(it);
        else
            ++it;
    }
}

}  // namespace reelvista::phone
