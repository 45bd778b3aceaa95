// The stall watch fed poll by poll: which items stand still long enough to count as broken,
// and what never counts (a pause, a flush, slow play, a DVD menu).
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "playback/core/StallWatch.h"

using reelvista::playback::StallWatch;

namespace {

constexpr int kNone = -1;     // a poll without running time (a DVD menu)
constexpr int kRestart = -2;  // a resume, a seek, a stream choice

struct WatchCase {
    const char* name;
    std::vector<int> polls;  // positions in ms, or kNone / kRestart
    int reportedAt;          // index into polls of the poll that reports, -1 for none
};
void PrintTo(const WatchCase& c, std::ostream* out) {
    *out << c.name;
}

// n polls standing at the same position.
std::vector<int> standing(int n, int at) {
    return std::vector<int>(std::size_t(n), at);
}
std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
std::vector<int> moving(int n, int from, int step) {
    std::vector<int> all;
    for (int i = 0; i < n; ++i)
        all.push_back(from + i * step);
    return all;
}

constexpr int kGrace = StallWatch::kGracePolls;
constexpr int kStill = StallWatch::kStillPolls;

class StallWatchTest : public ::testing::TestWithParam<WatchCase> {};

TEST_P(StallWatchTest, ReportsOnlyAnItemThatStandsStillWhilePlaying) {
    StallWatch watch;
    watch.restart();  // the item starts to play
    int reported = -1;
    const std::vector<int>& polls = GetParam().polls;
    for (std::size_t i = 0; i < polls.size(); ++i) {
        if (polls[i] == kRestart) {
            watch.restart();
            continue;
        }
        const std::optional<qint64> position =
            polls[i] == kNone ? std::nullopt : std::optional<qint64>(polls[i]);
        if (watch.poll(position)) {
            EXPECT_EQ(reported, -1) << "reported twice";
            reported = int(i);
        }
    }
    EXPECT_EQ(reported, GetParam().reportedAt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StallWatchTest,
    ::testing::Values(
        // Rendered, then never a step: the first poll, the grace, then the count.
        WatchCase{"NeverMovesAfterTheStart", standing(1 + kGrace + kStill + 3, 0), kGrace + kStill},
        WatchCase{"PlaysThenStandsStill", join({moving(5, 0, 1000), standing(kStill + 2, 4000)}),
                  4 + kStill},
        WatchCase{"StandsOneLessThanTheBound",
                  join({moving(3, 0, 1000), standing(kStill - 1, 3000), moving(3, 4000, 1000)}),
                  -1},
        WatchCase{"SlowPlayMovesALittleEachPoll", moving(40, 0, 10), -1},
        WatchCase{"RewindMovesBackward", moving(20, 20000, -1000), -1},
        // Paused time brings no polls; the resume starts the count again with its grace.
        WatchCase{"PauseThenResumeAtTheSamePlace",
                  join({moving(3, 0, 1000),
                        standing(kStill - 1, 2000),
                        {kRestart},
                        standing(kGrace, 2000),
                        moving(3, 3000, 1000)}),
                  -1},
        // A seek or a stream choice flushes: the item may stand while it prerolls again.
        WatchCase{"FlushWhileStanding",
                  join({moving(3, 0, 1000),
                        standing(kStill - 2, 2000),
                        {kRestart},
                        standing(kGrace + 1, 2000),
                        moving(2, 2500, 500)}),
                  -1},
        WatchCase{"FlushThatNeverSettles",
                  join({moving(3, 0, 1000), {kRestart}, standing(1 + kGrace + kStill, 2000)}),
                  3 + kGrace + kStill + 1},
        // A DVD menu has no running time and may stand for good.
        WatchCase{"MenuForever", std::vector<int>(60, kNone), -1},
        WatchCase{"TitleAfterAMenuStandsStill",
                  join({std::vector<int>(10, kNone), standing(1 + kGrace + kStill, 500)}),
                  10 + kGrace + kStill},
        WatchCase{"ReportsOnce", join({moving(2, 0, 1000), standing(3 * kStill, 1000)}),
                  1 + kStill}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
