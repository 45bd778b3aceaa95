#pragma once

#include <QHash>
#include <QString>

namespace reelvista::phone {

// How often each sender may ask: a bucket of `burst` requests per sender that refills at `rate`
// a second. Times are milliseconds of a monotonic clock, given by the caller.
class RateLimiter {
  public:
    RateLimiter(double ratePerSecond, double burst) : rate_(ratePerSecond), burst_(burst) {}

    // Takes one request from the sender's bucket; false when it is empty.
    bool take(const QString& sender, qint64 nowMs);
    // Forgets the senders whose buckets have filled up again, so that the table stays small.
    void prune(qint64 nowMs);
    qsizetype senders() const { return buckets_.size(); }

  private:
    struct Bucket {
        double tokens = 0;
        qint64 lastMs = 0;
    };
    double refilled(const Bucket& bucket, qint64 nowMs) const;

    double rate_;
    double burst_;
    QHash<QString, Bucket> buckets_;
};

}  // namespace reelvista::phone
