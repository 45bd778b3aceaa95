/*
 * Checks how a playback position in milliseconds is shown, as a text of hours, minutes and seconds
 * and as a bar value from 0 to 10000.
 */
#include <gtest/gtest.h>

#include "playback/TimeText.h"

using namespace reelvista::playback;

namespace {

struct TextCase {
    qint64 position;
    qint64 duration;
    const char* text;
};

class PositionTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(PositionTextTest, FormatsHoursMinutesSeconds) {
    EXPECT_EQ(positionText(GetParam().position, GetParam().duration),
              QString::fromLatin1(GetParam().text));
}

// Parts of a second are dropped, not rounded: 3'725'999 ms is 1:02:05. A zero or negative duration
// leaves out the slash and the total.
INSTANTIATE_TEST_SUITE_P(Cases, PositionTextTest,
                         ::testing::Values(TextCase{0, 5'400'000, "0:00:00 / 1:30:00"},
                                           TextCase{3'725'999, 0, "1:02:05"},
                                           TextCase{59'999, 60'000, "0:00:59 / 0:01:00"},
                                           TextCase{36'000'000, -1, "10:00:00"},
                                           TextCase{999, 1'000, "0:00:00 / 0:00:01"}));

// Positions outside the item are held to the ends of the bar, and a zero duration gives 0.
TEST(PositionBar, IsTheShareOfTheDurationInTenThousandths) {
    EXPECT_EQ(positionBarValue(0, 5'400'000), 0);
    EXPECT_EQ(positionBarValue(2'700'000, 5'400'000), 5000);
    EXPECT_EQ(positionBarValue(1, 3), 3333);
    EXPECT_EQ(positionBarValue(7'000, 5'000), 10000);
    EXPECT_EQ(positionBarValue(-20, 5'000), 0);
    EXPECT_EQ(positionBarValue(1'000, 0), 0);
}

}  // namespace
