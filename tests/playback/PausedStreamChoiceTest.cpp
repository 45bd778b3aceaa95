// An audio stream chosen while the item is paused, on real GStreamer: the choice returns at
// once, nothing the interface thread asks afterwards waits on the pipeline, and the chosen
// stream is heard as soon as the item plays again. (A flush of the paused pipeline right
// after such a choice locks GStreamer up for good.)
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <ostream>

#include "playback/GstMediaGraph.h"
#include "playback/core/AudioTracks.h"
#include "tests/support/HangGuard.h"
#include "tests/support/MediaSinks.h"
#include "tests/support/RenderSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToneProbe.h"

using namespace reelvista::playback;
using reelvista::test::existingFixture;
using reelvista::test::HangGuard;
using reelvista::test::processEventsFor;
using reelvista::test::renderAndWait;
using reelvista::test::ToneProbe;
using reelvista::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// Each fixture's first stream is a 440 Hz tone, its second 660 Hz.
struct Clip {
    const char* file;
    int streams;
};
void PrintTo(const Clip& clip, std::ostream* out) {
    *out << clip.file;
}

class PausedStreamChoice : public ::testing::TestWithParam<Clip> {
  protected:
    void SetUp() override {
        path_ = existingFixture(GetParam().file);
        ASSERT_FALSE(path_.isEmpty());
        ASSERT_TRUE(renderAndWait(graph_, path_)) << graph_.errorText().toStdString();
        tracks_ = graph_.audioTracks();
        ASSERT_NE(tracks_, nullptr);
        ASSERT_EQ(tracks_->tracks().size(), GetParam().streams);
        ASSERT_TRUE(graph_.play());
        ASSERT_TRUE(hears(440)) << probe_.leftHz();
        ASSERT_TRUE(waitUntil([&] { return graph_.positionMs() > 1000; }, 5s));
        graph_.pause();
        processEventsFor(500ms);
    }

    bool hears(double hz, std::chrono::milliseconds within = 5s) {
        return waitUntil([&] { return std::abs(probe_.leftHz() - hz) < hz * 0.05; }, within);
    }
    // The position moves by more than a share of a second while the item plays.
    bool moves() {
        const qint64 from = graph_.positionMs();
        return waitUntil([&] { return graph_.positionMs() > from + 500; }, 5s);
    }
    int currentAudio() {
        gint index = -1;
        g_object_get(graph_.pipeline(), "current-audio", &index, nullptr);
        return index;
    }

    QString path_;
    ToneProbe probe_;
    GstMediaGraph graph_{
        GraphSinks{reelvista::test::timedFakeSink, [this] { return probe_.makeSink(); }}};
    AudioTracks* tracks_ = nullptr;
};

TEST_P(PausedStreamChoice, TheChosenStreamIsHeardOnceTheItemPlaysAgain) {
    {
        const HangGuard guard("choosing stream 2 while paused");
        ASSERT_TRUE(tracks_->select(1));
    }
    EXPECT_EQ(currentAudio(), 1);  // the choice itself is made at once
    processEventsFor(500ms);
    EXPECT_EQ(graph_.state(), GraphState::Paused);
    {
        const HangGuard guard("play after the choice");
        ASSERT_TRUE(graph_.play());
    }
    EXPECT_TRUE(hears(660)) << probe_.leftHz();
    EXPECT_TRUE(moves());
    EXPECT_TRUE(waitUntil([&] { return graph_.pendingCommands() == 0; }, 5s));
    EXPECT_EQ(tracks_->current(), 1);
}

TEST_P(PausedStreamChoice, PauseRateAndSeekAfterTheChoiceWaitForPlayAndThenHold) {
    {
        const HangGuard guard("choice, fast play and a seek while paused");
        ASSERT_TRUE(tracks_->select(1));
        graph_.pause();
        graph_.setRate(2.0);
        ASSERT_TRUE(graph_.seek(300 * 10'000));
    }
    processEventsFor(300ms);
    {
        const HangGuard guard("play after the choice");
        ASSERT_TRUE(graph_.play());
    }
    EXPECT_TRUE(hears(660)) << probe_.leftHz();
    // The seek waited for play and landed near the start: the clips last 4 s, and twice
    // the speed from 0.3 s still leaves the end a moment away.
    EXPECT_LT(graph_.positionMs(), 2500);
    EXPECT_EQ(graph_.rate(), 2.0);
    EXPECT_TRUE(moves());
}

TEST_P(PausedStreamChoice, ReleasingThePausedGraphAfterTheChoiceNeverWaits) {
    {
        const HangGuard guard("choice, then stop and release while paused");
        ASSERT_TRUE(tracks_->select(1));
        graph_.stop();
        graph_.setActive(false);
    }
    EXPECT_FALSE(graph_.active());
    // The same graph plays the next item at once.
    ASSERT_TRUE(renderAndWait(graph_, path_)) << graph_.errorText().toStdString();
    ASSERT_TRUE(graph_.play());
    EXPECT_TRUE(hears(440)) << probe_.leftHz();
}

INSTANTIATE_TEST_SUITE_P(Clips, PausedStreamChoice,
                         ::testing::Values(Clip{"mkv3.mkv", 3}, Clip{"avi2.avi", 2},
                                           Clip{"ps2.mpg", 2}),
                         [](const auto& info) {
                             const std::string file = info.param.file;
                             return file.substr(0, file.find('.'));
                         });

// Chosen while the item plays, the stream is heard at once as before; a pause and a seek
// right after it hold nothing up.
TEST(StreamChoiceWhilePlaying, ThenPauseAndSeekWhilePaused) {
    ToneProbe probe;
    GstMediaGraph graph{
        GraphSinks{reelvista::test::timedFakeSink, [&probe] { return probe.makeSink(); }}};
    ASSERT_TRUE(renderAndWait(graph, existingFixture("mkv3.mkv")));
    ASSERT_TRUE(graph.play());
    ASSERT_TRUE(waitUntil([&] { return graph.positionMs() > 500; }, 5s));
    {
        const HangGuard guard("choice while playing, pause, seek while paused");
        ASSERT_TRUE(graph.audioTracks()->select(2));
        graph.pause();
        processEventsFor(500ms);
        ASSERT_TRUE(graph.seek(200 * 10'000));
    }
    EXPECT_TRUE(waitUntil([&] { return graph.pendingCommands() == 0; }, 5s));
    ASSERT_TRUE(graph.play());
    EXPECT_TRUE(waitUntil([&] { return std::abs(probe.leftHz() - 880) < 40; }, 5s))
        << probe.leftHz();
}

}  // namespace
