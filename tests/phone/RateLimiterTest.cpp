/*
 * Drives the limiter with hand-written times in milliseconds, so refill, burst cap and pruning are
 * checked without a real clock.
 */
#include <gtest/gtest.h>

#include "phone/RateLimiter.h"

using reelvista::phone::RateLimiter;

namespace {

TEST(RateLimiter, ABurstThenTheRateAndEachSenderItsOwn) {
    RateLimiter limiter(2, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(limiter.take("a", 0)) << i;
    EXPECT_FALSE(limiter.take("a", 0));
    EXPECT_TRUE(limiter.take("b", 0)) << "another sender has a bucket of its own";
    // At 2 requests a second, 400 ms give 0.8. The refused take must keep that fraction, so that
    // 500 ms make 1.
    EXPECT_FALSE(limiter.take("a", 400)) << "0.8 of a request refilled";
    EXPECT_TRUE(limiter.take("a", 500));
    EXPECT_FALSE(limiter.take("a", 500));
    // A clock going back refills nothing.
    EXPECT_FALSE(limiter.take("a", 100));
    // Never more than the burst, however long the sender waited.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(limiter.take("a", 100000)) << i;
    EXPECT_FALSE(limiter.take("a", 100000));
}

TEST(RateLimiter, QuietSendersAreForgotten) {
    RateLimiter limiter(1, 2);
    limiter.take("a", 0);
    limiter.take("b", 1500);
    EXPECT_EQ(limiter.senders(), 2);
    // By 1500 a has its one spent request back, while b has just spent one of 2.
    limiter.prune(1500);
    EXPECT_EQ(limiter.senders(), 1) << "a is full again, b is not";
    limiter.prune(10000);
    EXPECT_EQ(limiter.senders(), 0);
}

}  // namespace
