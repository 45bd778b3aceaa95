// The graph on real GStreamer, playing generated clips into sinks that keep real time.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include "playback/GstMediaGraph.h"
#include "tests/support/MediaSinks.h"
#include "tests/support/RenderSupport.h"
#include "tests/support/TestSupport.h"

using namespace reelvista::playback;
using reelvista::test::fixture;
using reelvista::test::processEventsFor;
using reelvista::test::renderAndWait;
using reelvista::test::timedFakeSink;
using reelvista::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// The derived parameter classes reuse this fixture, so the rate and broken-file tests run on the
// same kind of graph.
class GraphTest : public ::testing::Test {
  protected:
    // Checks one file as a sign for the whole set, so a forgotten generation step gives one clear
    // message instead of many odd failures.
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(fixture("mkv3.mkv"))) << "fixtures not generated";
    }

    // Both sinks keep real time, which lets the tests compare positions with the clock.
    GstMediaGraph graph_{GraphSinks{timedFakeSink, timedFakeSink}};
};

TEST_F(GraphTest, PlaysToTheEndAndSignalsCompletion) {
    // The spies are set up before the render, so a signal sent early would be counted too.
    QSignalSpy complete(&graph_, &MediaGraph::graphComplete);
    QSignalSpy errors(&graph_, &MediaGraph::streamErrorStopped);
    ASSERT_TRUE(renderAndWait(graph_, fixture("mkv3.mkv"))) << graph_.errorText().toStdString();
    // A finished render leaves the graph paused; nothing plays until play() is called.
    EXPECT_EQ(graph_.state(), GraphState::Paused);
    ASSERT_TRUE(graph_.play());
    EXPECT_EQ(graph_.state(), GraphState::Playing);
    EXPECT_TRUE(waitUntil([&] { return complete.count() == 1; }, 10s));
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(GraphTest, SeekLandsAndKeepsTheEnd) {
    ASSERT_TRUE(renderAndWait(graph_, fixture("mkv3.mkv")));
    // A render slower than the preroll bound counts as started before the length is known.
    ASSERT_TRUE(waitUntil([&] { return graph_.stopPosition().has_value(); }, 10s));
    const auto end = graph_.stopPosition();
    // Positions in the graph's own calls count 100 ns units, so 40,000,000 divided by 1e7 gives
    // 4.0 seconds.
    EXPECT_NEAR(double(*end) / 1e7, 4.0, 0.1);
    ASSERT_TRUE(graph_.seek(2'500'0000));  // 2.5 s in 100 ns units
    EXPECT_TRUE(waitUntil([&] { return std::abs(graph_.positionMs() - 2500) < 100; }, 5s))
        << graph_.positionMs();
    // A seek moves the position and must leave the end where it was.
    EXPECT_EQ(graph_.stopPosition(), end);
}

// The bar let go while the first pause is still being carried out, before any poll: the
// item's length is known from its render, so the seek is made rather than dropped.
TEST_F(GraphTest, ASeekAskedWhileAPauseIsUnderWayLands) {
    ASSERT_TRUE(renderAndWait(graph_, fixture("mkv3.mkv")));
    // No events are processed between these calls, so the commands follow each other as closely as
    // they can.
    graph_.play();
    graph_.pause();
    // Checks that the situation really exists: with nothing pending, the seek below would be an
    // ordinary one and prove nothing.
    ASSERT_GT(graph_.pendingCommands(), 0) << "the pause was carried out at once";
    ASSERT_TRUE(graph_.stopPosition().has_value());
    ASSERT_TRUE(graph_.seek(2'500'0000));
    // Waits for both the empty queue and the position, so a later command can't move the position
    // away unnoticed.
    EXPECT_TRUE(waitUntil(
        [&] { return graph_.pendingCommands() == 0 && std::abs(graph_.positionMs() - 2500) < 100; },
        5s))
        << graph_.positionMs();
}

class RateTest : public GraphTest, public ::testing::WithParamInterface<double> {};

TEST_P(RateTest, PositionMovesAtTheRate) {
    const double rate = GetParam();
    ASSERT_TRUE(renderAndWait(graph_, fixture("mkv3.mkv")));
    ASSERT_TRUE(graph_.play());
    // The rate is changed on a clip that is already moving, so the start-up time doesn't enter
    // into the measurement.
    ASSERT_TRUE(waitUntil([&] { return graph_.positionMs() > 100; }, 5s));
    graph_.pause();
    graph_.setRate(rate);
    graph_.play();
    // Lets the new rate settle before the starting position is taken.
    processEventsFor(300ms);
    const qint64 start = graph_.positionMs();
    QElapsedTimer clock;
    clock.start();
    processEventsFor(1000ms);
    const double moved = graph_.positionMs() - start;
    // Divides by the time really passed, not the 1000 ms asked for. At rate 2.0, 2000 ms moved in
    // 1000 ms gives 2.0; the 4 s clip is long enough for that.
    EXPECT_NEAR(moved / clock.elapsed(), rate, 0.25) << moved << " ms in " << clock.elapsed();
    EXPECT_EQ(graph_.rate(), rate);
}

// 1.0 is set explicitly as well, so the normal rate takes the same path of pause, change and play.
INSTANTIATE_TEST_SUITE_P(Rates, RateTest, ::testing::Values(2.0, 0.5, 1.0));

TEST_F(GraphTest, VolumeIsLinear) {
    // Set before the render, so the value must be kept and passed to the pipeline that plays the
    // file.
    graph_.setVolume(0.25);
    ASSERT_TRUE(renderAndWait(graph_, fixture("tone.mp3")));
    gdouble volume = 0;
    g_object_get(graph_.pipeline(), "volume", &volume, nullptr);
    EXPECT_DOUBLE_EQ(volume, 0.25);
    graph_.setVolume(2.0);
    g_object_get(graph_.pipeline(), "volume", &volume, nullptr);
    // Values above 1.0 are cut down to full volume, so 2.0 doesn't amplify.
    EXPECT_DOUBLE_EQ(volume, 1.0);
}

TEST_F(GraphTest, TransportStreamPositionStartsAtZero) {
    ASSERT_TRUE(renderAndWait(graph_, fixture("ts1.ts")));
    // The time stamps in a transport stream needn't begin at zero, so the position has to be
    // counted from the clip's own start.
    EXPECT_LT(graph_.positionMs(), 40);
    ASSERT_TRUE(graph_.play());
    processEventsFor(500ms);
    // About 500 ms have been played; an offset left in from the stream's time stamps would go far
    // past 900.
    EXPECT_LT(graph_.positionMs(), 900);
    EXPECT_NEAR(graph_.durationMs(), 4000, 200);
}

TEST_F(GraphTest, ProgramStreamSeekIsRelativeToItsStart) {
    ASSERT_TRUE(renderAndWait(graph_, fixture("ps1.mpg")));
    EXPECT_LT(graph_.positionMs(), 40);
    // The target is 2 s from the start of the clip, whatever time its first stamp carries.
    ASSERT_TRUE(graph_.seek(2'000'0000));
    EXPECT_TRUE(waitUntil([&] { return std::abs(graph_.positionMs() - 2000) < 150; }, 5s))
        << graph_.positionMs();
}

class BrokenFileTest : public GraphTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BrokenFileTest, RenderFailsWithATextAndNoStreamError) {
    QSignalSpy errors(&graph_, &MediaGraph::streamErrorStopped);
    EXPECT_FALSE(renderAndWait(graph_, fixture(GetParam())));
    EXPECT_FALSE(graph_.errorText().isEmpty());
    // Gives a late error time to arrive: a failed render is reported by its result and must not be
    // reported a second time as a stream error.
    processEventsFor(200ms);
    EXPECT_EQ(errors.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenFileTest,
                         ::testing::Values("notvideo.mkv", "empty.mkv", "missing.mkv"));

TEST_F(GraphTest, TruncatedFileEndsOrFailsWithoutHanging) {
    QSignalSpy complete(&graph_, &MediaGraph::graphComplete);
    QSignalSpy errors(&graph_, &MediaGraph::streamErrorStopped);
    // A cut file may be refused or may start; a refusal ends the test, and a start must lead to an
    // end or an error.
    if (renderAndWait(graph_, fixture("truncated.mkv"))) {
        graph_.play();
        EXPECT_TRUE(waitUntil([&] { return complete.count() + errors.count() > 0; }, 10s));
        // One fault may not be reported several times, even if several parts of the pipeline
        // notice it.
        EXPECT_LE(errors.count(), 1);
    }
}

TEST_F(GraphTest, StopThenPlayStartsTheItemAgain) {
    QSignalSpy complete(&graph_, &MediaGraph::graphComplete);
    ASSERT_TRUE(renderAndWait(graph_, fixture("tone.mp3")));
    graph_.play();
    // Plays past 700 ms, so that a position below 700 later on can only come from a fresh start.
    processEventsFor(800ms);
    ASSERT_TRUE(graph_.stop());
    EXPECT_EQ(graph_.state(), GraphState::Stopped);
    ASSERT_TRUE(graph_.play());
    // The stop reaches the pipeline on its worker; until then the old position stands.
    EXPECT_TRUE(waitUntil([&] { return graph_.positionMs() > 0 && graph_.positionMs() < 700; }, 5s))
        << graph_.positionMs();
    // Stopping by hand isn't reaching the end, so no completion may be signalled.
    EXPECT_EQ(complete.count(), 0);
}

TEST_F(GraphTest, DeactivateReleasesAndDropsPendingEvents) {
    QSignalSpy complete(&graph_, &MediaGraph::graphComplete);
    ASSERT_TRUE(renderAndWait(graph_, fixture("tone.mp3")));
    graph_.play();
    // Follows play() at once, so the release meets a start that may still be under way.
    graph_.setActive(false);
    EXPECT_FALSE(graph_.active());
    EXPECT_EQ(graph_.state(), GraphState::NotInitialised);
    // Runs the event loop, so anything still queued would be delivered now and counted.
    processEventsFor(300ms);
    EXPECT_EQ(complete.count(), 0);
}

TEST_F(GraphTest, PollerReportsOncePerSecondWhilePlaying) {
    QSignalSpy polled(&graph_, &MediaGraph::positionPolled);
    ASSERT_TRUE(renderAndWait(graph_, fixture("mkv3.mkv")));
    graph_.play();
    EXPECT_TRUE(waitUntil([&] { return polled.count() >= 2; }, 4s));
    const auto last = polled.last();
    // The first argument is the position in ms and the second the length. After two polls, a
    // second apart, the position must be well past the start.
    EXPECT_GT(last.at(0).toLongLong(), 900);
    EXPECT_NEAR(last.at(1).toLongLong(), 4000, 100);
}

}  // namespace

namespace {

TEST(GraphPaths, RelativePathIsTakenFromTheWorkingFolder) {
    const QString previous = QDir::currentPath();
    // The working folder belongs to the whole process, so the old one is kept and put back at the
    // end.
    ASSERT_TRUE(QDir::setCurrent(reelvista::test::fixturesDir()));
    GstMediaGraph graph{GraphSinks{timedFakeSink, timedFakeSink}};
    // A non-fatal check on purpose: an ASSERT would return here and leave the following tests in
    // the wrong folder.
    EXPECT_TRUE(renderAndWait(graph, QStringLiteral("tone.mp3")))
        << graph.errorText().toStdString();
    QDir::setCurrent(previous);
}

}  // namespace

#include "playback/balancer/TBalancer.h"

namespace {

TEST(GraphProviders, BalancerSitsInFrontOfTheAudioSinkForEachActivation) {
    GstMediaGraph graph{GraphSinks{timedFakeSink, timedFakeSink}};
    reelvista::TBalancer balancer("Bal_KTV1");
    balancer.setFilterGraph(&graph);
    balancer.setAudioChannel(reelvista::TAudioChannel::acLeft);
    // Looks the element up by name in the running pipeline and checks that it is the one the
    // balancer holds. The lookup returns a reference that the caller owns, hence the ElementPtr.
    auto modeInPipeline = [&] {
        reelvista::ElementPtr element(gst_bin_get_by_name(GST_BIN(graph.pipeline()), "Bal_KTV1"));
        EXPECT_TRUE(element);
        EXPECT_EQ(element.get(), balancer.filter());
        // Stays -1 if no element is found, which matches no expected mode.
        gint mode = -1;
        if (element)
            g_object_get(element.get(), "channel-mode", &mode, nullptr);
        return mode;
    };

    ASSERT_TRUE(renderAndWait(graph, fixture("tone.mp3")));
    // The left channel was chosen before any element existed and reaches the first one as mode 1.
    EXPECT_EQ(modeInPipeline(), 1);
    graph.setActive(false);
    // The element goes with the activation, so the balancer must let go of it too.
    EXPECT_EQ(balancer.filter(), nullptr);

    // Without an element the mode is only kept; the next activation's element starts stereo.
    balancer.setAudioChannel(reelvista::TAudioChannel::acRight);
    ASSERT_TRUE(renderAndWait(graph, fixture("tone.mp3")));
    // The element is in stereo, mode 0, although the balancer still reports the right channel; the
    // kept mode isn't applied by itself.
    EXPECT_EQ(modeInPipeline(), 0);
    EXPECT_EQ(balancer.AudioChannel(), reelvista::TAudioChannel::acRight);
    // Detaches the balancer while both objects still exist.
    balancer.setFilterGraph(nullptr);
}

}  // namespace

#include "playback/core/AudioTracks.h"

namespace {

TEST_F(GraphTest, RenderReportsOnceAndNotWhenCancelled) {
    QSignalSpy finished(&graph_, &MediaGraph::renderFinished);
    graph_.renderFile(fixture("mkv3.mkv"));
    EXPECT_EQ(finished.count(), 0);  // never from inside the call
    // Cancels the render before the event loop has run, so its report must never come.
    graph_.setActive(false);
    processEventsFor(500ms);
    EXPECT_EQ(finished.count(), 0);

    graph_.renderFile(fixture("notvideo.mkv"));
    graph_.renderFile(fixture("tone.mp3"));  // the second render replaces the first
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }, 5s));
    processEventsFor(300ms);
    // One report for two calls, and a positive one: the first file can't be rendered, so the
    // success belongs to the second.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.first().at(0).toBool());
}

TEST_F(GraphTest, AudioTracksListTheStreamsAndSwitch) {
    EXPECT_EQ(graph_.audioTracks(), nullptr);  // nothing rendered yet
    ASSERT_TRUE(renderAndWait(graph_, fixture("mkv3.mkv")));
    AudioTracks* tracks = graph_.audioTracks();
    ASSERT_NE(tracks, nullptr);
    const QList<AudioTrackInfo> list = tracks->tracks();
    // The later checks use index 2 as the last track and 3 as the first invalid one.
    ASSERT_EQ(list.size(), 3);
    QStringList languages;
    for (const AudioTrackInfo& track : list) {
        languages << track.language;
        EXPECT_EQ(track.sampleRate, 48000);
        EXPECT_EQ(track.channels, 2);
        EXPECT_FALSE(track.codec.isEmpty());
    }
    // The order matters as well as the content, since tracks are chosen by their place in this
    // list.
    EXPECT_EQ(languages, (QStringList{"zh", "en", "ja"}));
    EXPECT_EQ(tracks->current(), 0);
    ASSERT_TRUE(graph_.play());
    EXPECT_TRUE(tracks->select(2));
    EXPECT_EQ(tracks->current(), 2);
    // An index beyond the list is refused and leaves the earlier choice in place.
    EXPECT_FALSE(tracks->select(3));
    EXPECT_EQ(tracks->current(), 2);
    graph_.clearGraph();
    // Clearing the graph takes the track list away, so the pointer from before isn't used again.
    EXPECT_EQ(graph_.audioTracks(), nullptr);
}

// A part of the player that watches the bus for its own message types.
class EndWatcher : public BusMessageFilter {
  public:
    int ends = 0;
    bool processBusMessage(GstMessage* message) override {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
            ++ends;
        // The watcher counts and doesn't claim the message, so the graph can still handle the end
        // of the stream itself.
        return false;
    }
};

TEST_F(GraphTest, OtherPartsReceiveTheMessageTypesTheyRegisterFor) {
    QSignalSpy complete(&graph_, &MediaGraph::graphComplete);
    // The bus observer is needed before the render, so the graph is activated by hand first.
    graph_.setActive(true);
    ASSERT_NE(graph_.busObserver(), nullptr);
    EndWatcher watcher;
    graph_.busObserver()->installMessageFilter(watcher, GST_MESSAGE_EOS);
    ASSERT_TRUE(renderAndWait(graph_, fixture("tone.mp3")));
    ASSERT_TRUE(graph_.play());
    ASSERT_TRUE(waitUntil([&] { return complete.count() == 1; }, 10s));
    // The test doesn't rely on whether the graph or the watcher hears of the end first, so a short
    // wait follows the completion.
    EXPECT_TRUE(waitUntil([&] { return watcher.ends == 1; }, 1s));
    // The observer was given a reference to a local object and the graph outlives it, so the
    // filter has to be taken out before the watcher goes out of scope.
    graph_.busObserver()->removeMessageFilter(watcher);
}

}  // namespace

namespace {

// A named function, because taking a weak reference back needs the same function and data it was
// set with.
void markFinalized(gpointer done, GObject*) {
    *static_cast<bool*>(done) = true;
}

// A long list plays hundreds of items: each one's pipeline, with its threads and sockets,
// must be gone once the graph is released, whether the item played or failed.
TEST_F(GraphTest, AReleasedGraphLeavesNoPipelineBehind) {
    for (const char* name : {"mkv3.mkv", "notvideo.mkv"}) {
        bool finalized = false;
        // Activating first makes the pipeline available, so it can be watched from before the
        // render.
        graph_.setActive(true);
        GObject* pipeline = G_OBJECT(graph_.pipeline());
        g_object_weak_ref(pipeline, markFinalized, &finalized);
        // The result is ignored on purpose: one of the two files is meant to fail, and its
        // pipeline must go just the same.
        renderAndWait(graph_, fixture(name));
        graph_.play();
        processEventsFor(300ms);
        graph_.setActive(false);
        EXPECT_TRUE(waitUntil([&] { return finalized; }, 3s)) << name;
        // If the pipeline is still alive, the callback is taken back; otherwise it could later
        // write to a local variable that no longer exists.
        if (!finalized)
            g_object_weak_unref(pipeline, markFinalized, &finalized);
    }
}

}  // namespace
