// A Blu-ray playlist played as an ordinary item on real GStreamer: the authored fixture folder
// (two 3-second clips, 440 Hz then 880 Hz) into sinks that keep real time.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <ostream>

#include "playback/GstMediaGraph.h"
#include "tests/playback/BlurayDiscCopy.h"
#include "tests/support/MediaSinks.h"
#include "tests/support/RenderSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToneProbe.h"

using namespace reelvista::playback;
using reelvista::test::copyDisc;
using reelvista::test::existingFixture;
using reelvista::test::processEventsFor;
using reelvista::test::renderAndWait;
using reelvista::test::timedFakeSink;
using reelvista::test::ToneProbe;
using reelvista::test::waitUntil;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kDurationMs = 6000;
// Where the 440 Hz clip ends and the 880 Hz clip begins, on the playlist's common time line.
constexpr qint64 kClipBoundaryMs = 3000;
constexpr qint64 kUnitsPerMs = 10'000;  // seek positions are in 100-nanosecond units

// Five percent either way: 440 Hz accepts 418 to 462 and 880 Hz accepts 836 to 924, so the tone
// tells which clip is playing.
bool near(double hz, double expected) {
    return std::abs(hz - expected) < expected * 0.05;
}

class BlurayGraphTest : public ::testing::Test {
  protected:
    void SetUp() override {
        playlist_ = existingFixture("bdmv/BDMV/PLAYLIST/00000.MPLS");
        ASSERT_FALSE(playlist_.isEmpty());
    }

    // Asks the left channel alone, as the clips are told apart by pitch and not by side.
    bool hears(double hz, std::chrono::milliseconds within = 4s) {
        return waitUntil([&] { return near(tone_.leftHz(), hz); }, within);
    }

    QString playlist_;
    // Must stand before the graph: the graph's sink factory uses the probe, and the reverse order
    // of destruction keeps the probe alive until the graph is gone.
    ToneProbe tone_;
    GstMediaGraph graph_{GraphSinks{timedFakeSink, [this] { return tone_.makeSink(); }}};
};

}  // namespace

TEST_F(BlurayGraphTest, PlaysBothClipsToTheEndWithOneDuration) {
    // Both spies are connected before rendering, so a signal sent too early would be counted as
    // well.
    QSignalSpy complete(&graph_, &MediaGraph::graphComplete);
    QSignalSpy errors(&graph_, &MediaGraph::streamErrorStopped);
    ASSERT_TRUE(renderAndWait(graph_, playlist_)) << graph_.errorText().toStdString();
    EXPECT_NEAR(graph_.durationMs(), kDurationMs, 100);
    ASSERT_TRUE(graph_.stopPosition());
    // The same length in the two units: 6000 ms corresponds to 60,000,000 units of 100
    // nanoseconds.
    EXPECT_EQ(*graph_.stopPosition(), graph_.durationMs() * kUnitsPerMs);
    EXPECT_LE(graph_.positionMs(), 100);

    ASSERT_TRUE(graph_.play());
    qint64 last = 0;
    qint64 firstSample = -1;
    bool monotonic = true;
    bool heardFirst = false;
    bool heardSecond = false;
    bool durationHeld = true;
    // The condition does the measuring. Each poll updates the flags below and ends the wait once
    // completion is signalled; the result of the wait is not needed, because the count is checked
    // afterwards.
    waitUntil(
        [&] {
            const qint64 position = graph_.positionMs();
            // The value -1 marks that no sample was taken yet. The first one shows that playing
            // starts at the beginning and not somewhere inside the playlist.
            if (firstSample < 0)
                firstSample = position;
            // Compared with the previous sample before that is replaced. A clock that started
            // again at 0 with the second clip would turn this false for good.
            monotonic = monotonic && position >= last;
            last = position;
            // Sampled all the way through, because the duration must stay that of the whole
            // playlist and not become that of the clip being played.
            durationHeld = durationHeld && std::abs(graph_.durationMs() - kDurationMs) <= 100;
            // Each tone where its clip plays, away from the boundary where both may be mixed.
            if (position > 500 && position < kClipBoundaryMs - 300)
                heardFirst = heardFirst || near(tone_.leftHz(), 440);
            // The margin after 3000 ms leaves the probe time to forget the first clip's tone.
            if (position > kClipBoundaryMs + 500)
                heardSecond = heardSecond || near(tone_.leftHz(), 880);
            return complete.count() > 0;
        },
        12s);
    ASSERT_EQ(complete.count(), 1);
    EXPECT_LE(firstSample, 300);
    EXPECT_TRUE(monotonic);
    EXPECT_GT(last, kDurationMs - 300);
    EXPECT_TRUE(durationHeld);
    EXPECT_TRUE(heardFirst);
    EXPECT_TRUE(heardSecond);
    // Exactly one completion is wanted; the extra half second would reveal a second one.
    processEventsFor(500ms);
    EXPECT_EQ(complete.count(), 1);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(BlurayGraphTest, ASeekIntoTheSecondClipLandsThereAndBack) {
    QSignalSpy complete(&graph_, &MediaGraph::graphComplete);
    ASSERT_TRUE(renderAndWait(graph_, playlist_)) << graph_.errorText().toStdString();
    ASSERT_TRUE(graph_.play());
    ASSERT_TRUE(hears(440));

    // 4000 ms is 40,000,000 units, one second into the second clip.
    ASSERT_TRUE(graph_.seek(4000 * kUnitsPerMs));
    processEventsFor(200ms);
    // The graph keeps playing during the 200 ms of waiting, so 4000 has become about 4200.
    EXPECT_NEAR(graph_.positionMs(), 4200, 500);
    EXPECT_TRUE(hears(880)) << tone_.leftHz();
    // Beyond landing in the right place, the position must go on at normal speed: about 1000 ms
    // for each second of waiting.
    const qint64 early = graph_.positionMs();
    processEventsFor(1000ms);
    EXPECT_NEAR(graph_.positionMs() - early, 1000, 250);

    // Backwards across the clip boundary, which makes the graph return to the first clip's file.
    ASSERT_TRUE(graph_.seek(1000 * kUnitsPerMs));
    processEventsFor(200ms);
    EXPECT_NEAR(graph_.positionMs(), 1200, 500);
    EXPECT_TRUE(hears(440)) << tone_.leftHz();
    // From there on through the boundary to the end, once.
    EXPECT_TRUE(hears(880, 5s)) << tone_.leftHz();
    // The spy was connected before the seeks, so a completion wrongly signalled by one of them
    // would end this wait early and fail the position check below.
    ASSERT_TRUE(waitUntil([&] { return complete.count() > 0; }, 6s));
    EXPECT_GT(graph_.positionMs(), kDurationMs - 300);
}

TEST_F(BlurayGraphTest, ASeekWhilePausedShowsTheNewPlace) {
    ASSERT_TRUE(renderAndWait(graph_, playlist_)) << graph_.errorText().toStdString();
    // The graph is rendered but play has not been called, so the position is expected to stay at
    // 5000 and not to grow by the time waited.
    ASSERT_TRUE(graph_.seek(5000 * kUnitsPerMs));
    processEventsFor(500ms);
    EXPECT_NEAR(graph_.positionMs(), 5000, 500);
    ASSERT_TRUE(graph_.play());
    EXPECT_TRUE(hears(880)) << tone_.leftHz();
}

TEST_F(BlurayGraphTest, StopStartsThePlaylistAgainFromItsBeginning) {
    ASSERT_TRUE(renderAndWait(graph_, playlist_)) << graph_.errorText().toStdString();
    ASSERT_TRUE(graph_.play());
    ASSERT_TRUE(graph_.seek(4000 * kUnitsPerMs));
    // Makes sure the second clip is really playing, so the 440 Hz after the stop proves a return
    // to the start.
    ASSERT_TRUE(hears(880));
    ASSERT_TRUE(graph_.stop());
    ASSERT_TRUE(graph_.play());
    EXPECT_TRUE(hears(440)) << tone_.leftHz();
    // Resuming at the old place would show a position of 4000 or more.
    EXPECT_LT(graph_.positionMs(), 2000);
}

TEST_F(BlurayGraphTest, FastPlayIsRefusedAndTheRateStaysNormal) {
    ASSERT_TRUE(renderAndWait(graph_, playlist_));
    ASSERT_TRUE(graph_.play());
    // Waits until the clock is moving, so the refusal is tested on a playing graph and the
    // measurement below does not include the start-up.
    ASSERT_TRUE(waitUntil([&] { return graph_.positionMs() > 200; }, 3s));
    graph_.setRate(2.0);
    EXPECT_EQ(graph_.rate(), 1.0);
    const qint64 before = graph_.positionMs();
    processEventsFor(1000ms);
    // At double speed the position would move by about 2000 ms in this second.
    EXPECT_NEAR(graph_.positionMs() - before, 1000, 250);
}

TEST_F(BlurayGraphTest, AnOrdinaryFileAfterThePlaylistPlaysAsBefore) {
    ASSERT_TRUE(renderAndWait(graph_, playlist_));
    ASSERT_TRUE(graph_.play());
    ASSERT_TRUE(hears(440));
    const QString file = existingFixture("ts1.ts");
    // The same graph object is used again without being released, so what it kept for the playlist
    // must not leak into the next file.
    ASSERT_TRUE(renderAndWait(graph_, file)) << graph_.errorText().toStdString();
    EXPECT_NEAR(graph_.durationMs(), 4000, 300);
    ASSERT_TRUE(graph_.play());
    EXPECT_TRUE(hears(440));
    EXPECT_TRUE(waitUntil([&] { return graph_.positionMs() > 500; }, 3s));
}

TEST_F(BlurayGraphTest, ReleasingTheGraphWhilePlayingEndsCleanly) {
    ASSERT_TRUE(renderAndWait(graph_, playlist_));
    ASSERT_TRUE(graph_.play());
    ASSERT_TRUE(hears(440));
    graph_.setActive(false);
    EXPECT_FALSE(graph_.active());
    // A released graph reports no duration, and the render that follows shows that it can be used
    // again.
    EXPECT_EQ(graph_.durationMs(), 0);
    ASSERT_TRUE(renderAndWait(graph_, playlist_));
    EXPECT_NEAR(graph_.durationMs(), kDurationMs, 100);
}

namespace {

// Broken copies of the fixture folder: each fails to render like a broken file, or plays what
// there is and ends; none hangs.
struct BrokenDisc {
    const char* name;
    // Gets the root of the copied disc folder and returns false if the damage could not be done,
    // so that the test stops instead of checking an intact disc.
    std::function<bool(const QString& disc)> breakIt;
    // Whether rendering is still expected to succeed on the damaged copy.
    bool renders;
};

void PrintTo(const BrokenDisc& disc, std::ostream* out) {
    *out << disc.name;
}

// A missing playlist, clip information folder or clip is noticed at rendering. A shortened clip is
// not: it renders, and the loss shows while playing.
const BrokenDisc kBroken[] = {
    {"NoPlaylistFile",
     [](const QString& d) {
         return QFile::remove(d + QStringLiteral("/BDMV/PLAYLIST/00000.MPLS"));
     },
     false},
    {"NoClipInformationFolder",
     [](const QString& d) { return QDir(d + QStringLiteral("/BDMV/CLIPINF")).removeRecursively(); },
     false},
    {"PlaylistNamesAMissingClip",
     [](const QString& d) { return QFile::remove(d + QStringLiteral("/BDMV/STREAM/00001.M2TS")); },
     false},
    {"SecondClipCutOff",
     [](const QString& d) {
         // Half of the second clip's bytes remain, roughly 1.5 of its 3 seconds, so playing should
         // end near 4500 ms.
         QFile clip(d + QStringLiteral("/BDMV/STREAM/00001.M2TS"));
         return clip.resize(clip.size() / 2);
     },
     true},
};

class BrokenBlurayGraphTest : public ::testing::TestWithParam<BrokenDisc> {
  protected:
    ToneProbe tone_;
    GstMediaGraph graph_{GraphSinks{timedFakeSink, [this] { return tone_.makeSink(); }}};
};

}  // namespace

TEST_P(BrokenBlurayGraphTest, FailsOrEndsWithoutHanging) {
    QTemporaryDir dir;
    // The playlist lies in BDMV/PLAYLIST, so going up twice gives the disc's root and BDMV ends up
    // directly below the temporary folder. Working on a copy leaves the shared fixture whole for
    // the other tests.
    ASSERT_TRUE(
        copyDisc(QFileInfo(existingFixture("bdmv/BDMV/PLAYLIST/00000.MPLS")).absolutePath() +
                     QStringLiteral("/../.."),
                 dir.path()));
    ASSERT_TRUE(GetParam().breakIt(dir.path()));
    const QString playlist = dir.filePath(QStringLiteral("BDMV/PLAYLIST/00000.MPLS"));

    // Connected before the call, so a failure reported at once is not missed. The signal's
    // argument is compared with the row, since failing is an expected outcome here.
    QSignalSpy finished(&graph_, &MediaGraph::renderFinished);
    graph_.renderFile(playlist);
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }, 10s));
    EXPECT_EQ(finished.first().at(0).toBool(), GetParam().renders);
    if (!GetParam().renders) {
        EXPECT_FALSE(graph_.errorText().isEmpty());
        return;
    }
    QSignalSpy complete(&graph_, &MediaGraph::graphComplete);
    QSignalSpy errors(&graph_, &MediaGraph::streamErrorStopped);
    ASSERT_TRUE(graph_.play());
    // Either end is accepted for the shortened clip; what matters is that one of them comes before
    // the time runs out.
    EXPECT_TRUE(waitUntil([&] { return complete.count() + errors.count() > 0; }, 10s));
    EXPECT_LT(graph_.positionMs(), kDurationMs - 500);  // the cut-off half never played
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenBlurayGraphTest, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BlurayGraphReadError, AClipThatGoesAwayWhilePlayingStopsWithAStreamError) {
    QTemporaryDir dir;
    ASSERT_TRUE(
        copyDisc(QFileInfo(existingFixture("bdmv/BDMV/PLAYLIST/00000.MPLS")).absolutePath() +
                     QStringLiteral("/../.."),
                 dir.path()));
    // The tone does not matter in this test, so both sinks are plain ones that keep real time.
    GstMediaGraph graph{GraphSinks{timedFakeSink, timedFakeSink}};
    // Rendering has to succeed with all files in place. Removing the clip earlier would give the
    // render failure of the "PlaylistNamesAMissingClip" case instead.
    ASSERT_TRUE(renderAndWait(graph, dir.filePath(QStringLiteral("BDMV/PLAYLIST/00000.MPLS"))));
    // Like a disc taken out: the second clip is gone by the time the reading reaches it.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("BDMV/STREAM/00001.M2TS"))));
    QSignalSpy complete(&graph, &MediaGraph::graphComplete);
    QSignalSpy errors(&graph, &MediaGraph::streamErrorStopped);
    ASSERT_TRUE(graph.play());
    ASSERT_TRUE(waitUntil([&] { return errors.count() > 0; }, 10s));
    EXPECT_EQ(graph.errorText(), QStringLiteral("A clip of the Blu-ray playlist cannot be read."));
    // A read error must not look like a normal end of the playlist.
    EXPECT_TRUE(complete.isEmpty());
}
