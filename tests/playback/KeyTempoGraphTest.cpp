// The key and the tempo heard through the real graph: a 440 Hz tone shifted by semitones at
// the song's own speed, slowed without a change of pitch, and nothing on the sound's way while
// the song is sung as it comes.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "playback/GstMediaGraph.h"
#include "tests/support/MediaSinks.h"
#include "tests/support/RenderSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToneFile.h"
#include "tests/support/ToneProbe.h"

using namespace reelvista::playback;
using reelvista::test::renderAndWait;
using reelvista::test::ToneProbe;
using reelvista::test::waitUntil;
using namespace std::chrono_literals;

namespace {

constexpr double kTone = 440.0;

class KeyTempoGraph : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        tone_ = folder_.filePath("tone440.wav");
        ASSERT_TRUE(reelvista::test::writeToneFile(tone_, kTone, 10.0));
    }
    // Waits until both channels are heard within half a percent of the frequency.
    bool hears(double hertz, std::chrono::milliseconds within = 5s) {
        return waitUntil(
            [&] {
                return std::abs(probe_.leftHz() - hertz) < hertz * 0.005 &&
                       std::abs(probe_.rightHz() - hertz) < hertz * 0.005;
            },
            within);
    }
    bool keyElementInPipeline() const {
        GstElement* pipeline = graph_.pipeline();
        if (!pipeline)
            return false;
        GstElement* found = gst_bin_get_by_name(GST_BIN(pipeline), "KeyTempo");
        if (found)
            gst_object_unref(found);
        return found != nullptr;
    }

    QTemporaryDir folder_;
    QString tone_;
    ToneProbe probe_;
    GstMediaGraph graph_{
        GraphSinks{reelvista::test::timedFakeSink, [this] { return probe_.makeSink(); }}};
};

// Chosen while the tone plays, the key is heard at the shifted frequency and the song keeps
// its speed: its position runs at the real time's pace.
TEST_F(KeyTempoGraph, AShiftedKeyIsHeardAtItsPitchAtTheSongsOwnSpeed) {
    ASSERT_TRUE(renderAndWait(graph_, tone_));
    ASSERT_TRUE(graph_.play());
    ASSERT_TRUE(hears(kTone)) << probe_.leftHz();
    const struct {
        int semitones;
        double hertz;
    } cases[] = {{2, 493.88}, {-3, 369.99}, {0, kTone}};
    for (const auto& shift : cases) {
        SCOPED_TRACE(shift.semitones);
        graph_.setKeyTempo({shift.semitones, 100});
        EXPECT_TRUE(hears(shift.hertz)) << probe_.leftHz() << " " << probe_.rightHz();
        const qint64 from = graph_.positionMs();
        QElapsedTimer clock;
        clock.start();
        reelvista::test::processEventsFor(1500ms);
        const double pace = double(graph_.positionMs() - from) / double(clock.elapsed());
        EXPECT_NEAR(pace, 1.0, 0.1);
        EXPECT_TRUE(hears(shift.hertz, 200ms)) << "still: " << probe_.leftHz();
    }
}

// At 80 % the tone keeps its pitch and the ten seconds of the song take twelve and a half;
// the position is the song's own time throughout and ends at ten seconds.
TEST_F(KeyTempoGraph, ASlowerTempoKeepsThePitchAndStretchesTheSong) {
    graph_.setKeyTempo({0, 80});
    ASSERT_TRUE(renderAndWait(graph_, tone_));
    QSignalSpy ended(&graph_, &MediaGraph::graphComplete);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(graph_.play());
    EXPECT_TRUE(hears(kTone)) << probe_.leftHz();
    ASSERT_TRUE(waitUntil([&] { return clock.elapsed() > 5000; }, 6s));
    EXPECT_NEAR(double(graph_.positionMs()) / double(clock.elapsed()), 0.8, 0.05);
    EXPECT_TRUE(hears(kTone, 200ms)) << probe_.leftHz();
    ASSERT_TRUE(waitUntil([&] { return ended.count() > 0; }, 12s));
    EXPECT_NEAR(double(clock.elapsed()), 12'500.0, 400.0);
    EXPECT_NEAR(double(graph_.durationMs()), 10'000.0, 50.0);
}

// A key together with a tempo, chosen before the song starts: both hold from its start.
TEST_F(KeyTempoGraph, KeyAndTempoTogetherFromTheStart) {
    graph_.setKeyTempo({2, 120});
    ASSERT_TRUE(renderAndWait(graph_, tone_));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(graph_.play());
    EXPECT_TRUE(hears(493.88)) << probe_.leftHz();
    reelvista::test::processEventsFor(2000ms);
    EXPECT_NEAR(double(graph_.positionMs()) / double(clock.elapsed()), 1.2, 0.08);
}

// The song's own key and tempo put nothing on the sound's way; the first change puts the
// element in while the song plays, and it stays, passing the sound as it is, until the next
// item, which starts without it.
TEST_F(KeyTempoGraph, NothingIsOnTheSoundsWayWhileTheSongIsSungAsItComes) {
    ASSERT_TRUE(renderAndWait(graph_, tone_));
    ASSERT_TRUE(graph_.play());
    ASSERT_TRUE(hears(kTone));
    EXPECT_FALSE(keyElementInPipeline());

    graph_.setKeyTempo({1, 100});
    ASSERT_TRUE(waitUntil([&] { return keyElementInPipeline(); }));
    EXPECT_TRUE(hears(466.16)) << probe_.leftHz();
    graph_.setKeyTempo({});
    EXPECT_TRUE(hears(kTone)) << probe_.leftHz();
    EXPECT_TRUE(keyElementInPipeline());

    ASSERT_TRUE(renderAndWait(graph_, tone_));
    EXPECT_FALSE(keyElementInPipeline());
    ASSERT_TRUE(graph_.play());
    EXPECT_TRUE(hears(kTone));
}

// The speed steps change the pitch with the speed, as they always did, also while a key is in
// force: fast plays the shifted tone an octave higher.
TEST_F(KeyTempoGraph, TheSpeedStepsStillChangeThePitch) {
    ASSERT_TRUE(renderAndWait(graph_, tone_));
    ASSERT_TRUE(graph_.play());
    graph_.setKeyTempo({2, 100});
    ASSERT_TRUE(hears(493.88));
    graph_.setRate(2.0);
    EXPECT_TRUE(hears(2 * 493.88)) << probe_.leftHz();
    graph_.setRate(1.0);
    EXPECT_TRUE(hears(493.88)) << probe_.leftHz();
}

}  // namespace

namespace {

// Stopped and played again, the song starts from its beginning at the tempo in force.
TEST_F(KeyTempoGraph, TheTempoHoldsAfterAStop) {
    graph_.setKeyTempo({0, 80});
    ASSERT_TRUE(renderAndWait(graph_, tone_));
    ASSERT_TRUE(graph_.play());
    reelvista::test::processEventsFor(500ms);
    ASSERT_TRUE(graph_.stop());
    reelvista::test::processEventsFor(300ms);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(graph_.play());
    ASSERT_TRUE(waitUntil([&] { return graph_.pendingCommands() == 0; }));
    reelvista::test::processEventsFor(2500ms);
    EXPECT_NEAR(double(graph_.positionMs()) / double(clock.elapsed()), 0.8, 0.06);
    EXPECT_TRUE(hears(kTone, 300ms)) << probe_.leftHz();
}

}  // namespace
