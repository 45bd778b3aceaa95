// A DVD with a menu on real GStreamer: the authored fixture disc, played into sinks that keep
// real time.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "playback/GstMediaGraph.h"
#include "playback/core/DvdNavigation.h"
#include "playback/core/StallWatch.h"
#include "playback/dvd/DvdRenderErrors.h"
#include "playback/dvd/GstDvdNavigation.h"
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
using reelvista::test::timedFakeSink;
using reelvista::test::ToneProbe;
using reelvista::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// The menu's buttons in the picture (720 × 576, 4:3), seen in a window of the same shape.
const QSize kWindow(720, 576);
const QPoint kPlayButton(200, 240);
const QPoint kChapterButton(520, 240);
// A spot outside both buttons, used to take the highlight away and to click on nothing.
const QPoint kBackground(360, 500);

// Points at the play button until it lights up: the buttons answer once the menu's
// highlight information has been read.
bool lightUpPlayButton(DvdNavigation* dvd) {
    // The hover state is asked of the GStreamer class, not the general interface. A null pointer
    // or another implementation gives null here, and the function returns false.
    auto* gstDvd = dynamic_cast<dvd::GstDvdNavigation*>(dvd);
    return gstDvd && waitUntil(
                         [&] {
                             // Moves the pointer anew at each try. A single move before the wait
                             // could come too early and never be answered.
                             dvd->pointerMoved(kPlayButton, kWindow);
                             return gstDvd->pointerOverButton();
                         },
                         5s);
}

// The tests build on openMenu() and then, where they need a running title, playTitle(). Both use
// fatal assertions, which leave just the helper itself, so the tests wrap the calls in
// ASSERT_NO_FATAL_FAILURE to stop as well.
class DvdGraphTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ifo_ = existingFixture("dvdmenu/VIDEO_TS/VIDEO_TS.IFO");
        ASSERT_FALSE(ifo_.isEmpty());
    }

    // Renders the disc and waits for its menu.
    void openMenu() {
        // The spy has to exist before the render, or an early announcement would be missed.
        QSignalSpy chapters(&graph_, &MediaGraph::dvdChapterStarted);
        ASSERT_TRUE(renderAndWait(graph_, ifo_)) << graph_.errorText().toStdString();
        ASSERT_TRUE(graph_.play());
        // The menu is announced as chapter 0; the title's own chapters count from 1.
        ASSERT_TRUE(waitUntil([&] { return chapters.contains({0}); }, 10s));
        // Fetched after the render; the fixture keeps a plain pointer and never deletes it.
        dvd_ = graph_.dvdNavigation();
        ASSERT_NE(dvd_, nullptr);
        ASSERT_TRUE(lightUpPlayButton(dvd_));
    }

    // Gives null until openMenu() has set dvd_.
    dvd::GstDvdNavigation* gstDvd() { return dynamic_cast<dvd::GstDvdNavigation*>(dvd_); }

    // Clicks the play button and waits for the title's first chapter.
    void playTitle() {
        // A new spy starts empty, so a chapter 1 seen here comes from this click.
        QSignalSpy chapters(&graph_, &MediaGraph::dvdChapterStarted);
        dvd_->pointerClicked(kPlayButton, kWindow);
        ASSERT_TRUE(waitUntil([&] { return chapters.contains({1}); }, 10s));
        // The length is 0 in the menu, so a positive value shows that the title's own data has
        // arrived.
        ASSERT_TRUE(waitUntil([&] { return dvd_->titleLengthMs() > 0; }, 5s));
        // An announced chapter may not be showing yet. A position past 200 ms proves that the
        // title is running, which the position and speed tests take for granted.
        ASSERT_TRUE(waitUntil([&] { return titlePosition() > 200; }, 5s));
    }

    // Needs a successful openMenu() first, since the pointer is used unchecked.
    qint64 titlePosition() { return gstDvd()->titlePositionMs(); }

    QString ifo_;
    ToneProbe tone_;
    // The audio sink factory uses tone_ through this, so the probe is declared before the graph:
    // it is built first and destroyed last.
    GstMediaGraph graph_{GraphSinks{timedFakeSink, [this] { return tone_.makeSink(); }}};
    DvdNavigation* dvd_ = nullptr;
};

TEST_F(DvdGraphTest, TheDiscsOwnMenuComesUpFirstAndItsButtonsLightUp) {
    ASSERT_NO_FATAL_FAILURE(openMenu());
    EXPECT_TRUE(gstDvd()->pointerOverButton());
    // The highlight must go out again when the pointer leaves, not just light up once.
    dvd_->pointerMoved(kBackground, kWindow);
    EXPECT_TRUE(waitUntil([&] { return !gstDvd()->pointerOverButton(); }, 3s));
    // In the menu no title is playing, so there is neither a length nor a list of audio streams.
    EXPECT_EQ(dvd_->titleLengthMs(), 0);
    EXPECT_TRUE(dvd_->audioStreams().isEmpty());
    // The menu holds: no title starts by itself.
    QSignalSpy chapters(&graph_, &MediaGraph::dvdChapterStarted);
    processEventsFor(1500ms);
    EXPECT_FALSE(chapters.contains({1}));
}

TEST_F(DvdGraphTest, AClickOnAButtonPlaysTheTitleWithItsLength) {
    ASSERT_NO_FATAL_FAILURE(openMenu());
    ASSERT_NO_FATAL_FAILURE(playTitle());
    EXPECT_NEAR(dvd_->titleLengthMs(), 12000, 500);
    // Taken as a starting point: a correct length alone wouldn't show that the title moves on.
    const qint64 early = titlePosition();
    processEventsFor(1500ms);
    EXPECT_GT(titlePosition(), early);
}

TEST_F(DvdGraphTest, AClickOnTheSecondButtonStartsChapterTwo) {
    ASSERT_NO_FATAL_FAILURE(openMenu());
    QSignalSpy chapters(&graph_, &MediaGraph::dvdChapterStarted);
    dvd_->pointerMoved(kChapterButton, kWindow);
    dvd_->pointerClicked(kChapterButton, kWindow);
    ASSERT_TRUE(waitUntil([&] { return chapters.contains({2}); }, 10s));
    // One announcement per chapter, however many tags the streams carry meanwhile.
    processEventsFor(2000ms);
    // Compares the whole list, so a repeated chapter 2 fails the test, and so would a chapter 1
    // announced on the way.
    EXPECT_EQ(chapters, QList<QVariantList>{{2}});
}

TEST_F(DvdGraphTest, AClickBesideTheButtonsDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(openMenu());
    QSignalSpy chapters(&graph_, &MediaGraph::dvdChapterStarted);
    dvd_->pointerClicked(kBackground, kWindow);
    processEventsFor(1500ms);
    // Asks for no announcement at all, which also rules out the menu being started afresh.
    EXPECT_TRUE(chapters.isEmpty());
}

TEST_F(DvdGraphTest, NextChapterThenPreviousChapter) {
    ASSERT_NO_FATAL_FAILURE(openMenu());
    ASSERT_NO_FATAL_FAILURE(playTitle());
    // Set up after the title has started, so its first chapter isn't in the list.
    QSignalSpy chapters(&graph_, &MediaGraph::dvdChapterStarted);
    ASSERT_TRUE(dvd_->nextChapter());
    ASSERT_TRUE(waitUntil([&] { return chapters.contains({2}); }, 5s));
    // The chapter is announced as the source reaches it, a little before it shows.
    EXPECT_TRUE(waitUntil([&] { return titlePosition() >= 3500; }, 3s)) << titlePosition();
    ASSERT_TRUE(dvd_->previousChapter());
    // Looks at the last entry, as the list already holds the 2 from the step forward. That entry
    // also means last() has something to return.
    EXPECT_TRUE(waitUntil([&] { return chapters.last() == QVariantList{1}; }, 5s));
}

TEST_F(DvdGraphTest, ChapterCommandsInTheMenuAreRefused) {
    ASSERT_NO_FATAL_FAILURE(openMenu());
    // The commands report the refusal through their return value; nothing has to be waited for.
    EXPECT_FALSE(dvd_->nextChapter());
    EXPECT_FALSE(dvd_->previousChapter());
    EXPECT_FALSE(dvd_->fastForward());
}

TEST_F(DvdGraphTest, FastForwardRunsTheTitleAboutEightTimesFaster) {
    ASSERT_NO_FATAL_FAILURE(openMenu());
    ASSERT_NO_FATAL_FAILURE(playTitle());
    // The speed is judged by how far the title moves in a fixed time. Eight times 500 ms would be
    // 4000 ms; the bound of 2500 leaves room for a slow start.
    const qint64 before = titlePosition();
    ASSERT_TRUE(dvd_->fastForward());
    EXPECT_TRUE(dvd_->fastForward());  // a second press keeps eight times
    processEventsFor(500ms);
    const qint64 after = titlePosition();
    // Half a second at normal speed would be 500 ms of the title.
    EXPECT_GT(after - before, 2500) << before << " → " << after;
    ASSERT_TRUE(dvd_->normalSpeed());
}

TEST_F(DvdGraphTest, RewindGoesBack) {
    ASSERT_NO_FATAL_FAILURE(openMenu());
    QSignalSpy chapters(&graph_, &MediaGraph::dvdChapterStarted);
    // Starting at chapter two leaves a whole chapter of the title behind the position, so the
    // rewind has somewhere to go.
    dvd_->pointerClicked(kChapterButton, kWindow);
    ASSERT_TRUE(waitUntil([&] { return chapters.contains({2}); }, 10s));
    // Lets the chapter play for a while before the position to compare with is taken.
    processEventsFor(1500ms);
    const qint64 before = titlePosition();
    ASSERT_TRUE(dvd_->fastBackward());
    processEventsFor(1500ms);
    const qint64 after = titlePosition();
    // Goes back to normal speed before the check, so the rewind doesn't run on whatever the
    // outcome.
    dvd_->normalSpeed();
    EXPECT_LT(after, before) << before << " → " << after;
}

TEST_F(DvdGraphTest, AudioStreamsAreNamedFromTheDisc) {
    ASSERT_NO_FATAL_FAILURE(openMenu());
    ASSERT_NO_FATAL_FAILURE(playTitle());
    const QList<DvdStreamInfo> audio = dvd_->audioStreams();
    // The entries are read by index below, so a wrong count has to stop the test here.
    ASSERT_EQ(audio.size(), 2);
    EXPECT_EQ(audio.at(0).language, "en");
    EXPECT_EQ(audio.at(0).formatCode, 0);  // AC3
    EXPECT_EQ(audio.at(0).sampleRate, 48000);
    EXPECT_EQ(audio.at(0).channels, 6);
    EXPECT_EQ(audio.at(1).language, "fr");
    EXPECT_EQ(audio.at(1).formatCode, 5);  // LPCM
    EXPECT_EQ(audio.at(1).channels, 2);
    // Current streams are given as an index into the list: 0 is the English one.
    EXPECT_EQ(dvd_->currentAudio(), 0);
    const QList<DvdStreamInfo> subtitles = dvd_->subtitleStreams();
    ASSERT_EQ(subtitles.size(), 2);
    EXPECT_EQ(subtitles.at(0).language, "en");
    EXPECT_EQ(subtitles.at(1).language, "fr");
}

TEST_F(DvdGraphTest, TheChosenAudioStreamIsHeardAndSurvivesTheNextCell) {
    ASSERT_NO_FATAL_FAILURE(openMenu());
    ASSERT_NO_FATAL_FAILURE(playTitle());
    // The first stream carries a 440 Hz tone and the second one 880 Hz. Hearing the first before
    // the change proves that the later 880 comes from the choice.
    ASSERT_TRUE(waitUntil([&] { return std::abs(tone_.leftHz() - 440) < 30; }, 5s))
        << tone_.leftHz();
    ASSERT_TRUE(dvd_->selectAudio(1));
    EXPECT_TRUE(waitUntil([&] { return std::abs(tone_.leftHz() - 880) < 30; }, 3s))
        << tone_.leftHz();
    // The next chapter is a new cell, where the disc asks for its own stream again.
    QSignalSpy chapters(&graph_, &MediaGraph::dvdChapterStarted);
    ASSERT_TRUE(dvd_->nextChapter());
    ASSERT_TRUE(waitUntil([&] { return chapters.contains({2}); }, 5s));
    // Gives the new cell time to be heard; a fall back to the first stream would show as 440 Hz.
    processEventsFor(1500ms);
    // Checks the sound itself as well as the reported stream, since the two could differ.
    EXPECT_NEAR(tone_.leftHz(), 880, 30);
    EXPECT_EQ(dvd_->currentAudio(), 1);
}

TEST_F(DvdGraphTest, SubtitlesGoOnAndOff) {
    ASSERT_NO_FATAL_FAILURE(openMenu());
    ASSERT_NO_FATAL_FAILURE(playTitle());
    ASSERT_TRUE(dvd_->selectSubtitle(1));
    // Choosing a stream also turns the subtitles on; no separate call is made for it.
    EXPECT_EQ(dvd_->currentSubtitle(), 1);
    EXPECT_TRUE(dvd_->subtitlesOn());
    QSignalSpy chapters(&graph_, &MediaGraph::dvdChapterStarted);
    // Goes into a new cell, where both the choice and the on state must hold.
    ASSERT_TRUE(dvd_->nextChapter());
    ASSERT_TRUE(waitUntil([&] { return chapters.contains({2}); }, 5s));
    processEventsFor(500ms);
    EXPECT_EQ(dvd_->currentSubtitle(), 1);
    EXPECT_TRUE(dvd_->subtitlesOn());
    ASSERT_TRUE(dvd_->setSubtitlesOn(false));
    EXPECT_FALSE(dvd_->subtitlesOn());
}

// A subtitle stream chosen while the title stands paused for longer than the stall watch's
// bound: the title plays on to its end, never taken for one that stands still, and keeps the
// choice.
TEST_F(DvdGraphTest, ASubtitleChosenWhilePausedPlaysOnToTheEnd) {
    ASSERT_NO_FATAL_FAILURE(openMenu());
    ASSERT_NO_FATAL_FAILURE(playTitle());
    QSignalSpy errors(&graph_, &MediaGraph::streamErrorStopped);
    QSignalSpy complete(&graph_, &MediaGraph::graphComplete);
    ASSERT_TRUE(graph_.pause());
    // Lets the pause take effect, so that the position taken next is one that stands still.
    processEventsFor(500ms);
    const qint64 pausedAt = titlePosition();
    {
        // The guard lives for this block alone, so it covers the one call that might block and not
        // the waits after it.
        const HangGuard guard("the subtitle choice while paused");
        ASSERT_TRUE(dvd_->selectSubtitle(1));
    }
    // Counts one second for each poll and adds two, so the pause outlasts both the grace time and
    // the count of still polls.
    processEventsFor(std::chrono::seconds(StallWatch::kGracePolls + StallWatch::kStillPolls + 2));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_LE(titlePosition(), pausedAt + 100);  // paused all along
    {
        const HangGuard guard("resuming the DVD");
        ASSERT_TRUE(graph_.play());
        // Called after play() while the title already runs at normal speed; the position must go
        // on from where it stood.
        ASSERT_TRUE(dvd_->normalSpeed());
    }
    EXPECT_TRUE(waitUntil([&] { return titlePosition() > pausedAt + 1000; }, 5s))
        << titlePosition();
    // The title is about 12 s long, so 20 s is enough for what is left of it.
    EXPECT_TRUE(waitUntil([&] { return complete.count() == 1; }, 20s));
    EXPECT_TRUE(errors.isEmpty()) << graph_.errorText().toStdString();
    EXPECT_EQ(dvd_->currentSubtitle(), 1);
    EXPECT_TRUE(dvd_->subtitlesOn());
}

TEST_F(DvdGraphTest, AReleasedDvdLeavesNoPipelineBehind) {
    ASSERT_NO_FATAL_FAILURE(openMenu());
    ASSERT_NO_FATAL_FAILURE(playTitle());
    // A stream choice and a chapter jump come just before the release, so it happens in the middle
    // of work rather than at rest.
    ASSERT_TRUE(dvd_->selectAudio(1));
    dvd_->nextChapter();
    bool finalized = false;
    GObject* pipeline = G_OBJECT(graph_.pipeline());
    // A weak reference reports the pipeline's end without keeping it alive; a normal reference
    // would spoil the very thing being tested.
    g_object_weak_ref(
        pipeline, [](gpointer done, GObject*) { *static_cast<bool*>(done) = true; }, &finalized);
    graph_.setActive(false);
    // The last reference may be dropped a little after the call returns, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return finalized; }, 3s));
}

TEST_F(DvdGraphTest, TheTitlePlaysToTheEnd) {
    ASSERT_NO_FATAL_FAILURE(openMenu());
    QSignalSpy complete(&graph_, &MediaGraph::graphComplete);
    // Starts at chapter two and later skips another chapter, so the end is reached without playing
    // all 12 seconds.
    dvd_->pointerClicked(kChapterButton, kWindow);
    ASSERT_TRUE(
        waitUntil([&] { return graph_.dvdNavigation() && dvd_->titleLengthMs() > 0; }, 10s));
    // Makes sure that chapter two is really running before the next jump is asked for.
    ASSERT_TRUE(waitUntil([&] { return titlePosition() > 4200; }, 5s));
    ASSERT_TRUE(dvd_->nextChapter());
    EXPECT_TRUE(waitUntil([&] { return complete.count() == 1; }, 15s));
}

// Each test gets its own copy of the disc, so files can be overwritten without touching the shared
// fixture.
class DvdDamageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString source = existingFixture("dvdmenu/VIDEO_TS/VIDEO_TS.IFO");
        ASSERT_FALSE(source.isEmpty());
        ASSERT_TRUE(folder_.isValid());
        const QDir from = QFileInfo(source).dir();
        ASSERT_TRUE(QDir(folder_.path()).mkdir("VIDEO_TS"));
        // Copies plain files only, which is enough because a VIDEO_TS folder is flat.
        for (const QString& name : from.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(from.filePath(name), folder_.filePath("VIDEO_TS/" + name)));
    }

    // Truncating first makes the file exactly as long as the given bytes, with no remains of the
    // old content after them.
    void overwrite(const QString& name, const QByteArray& bytes) {
        QFile file(folder_.filePath("VIDEO_TS/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QString ifo() const { return folder_.filePath("VIDEO_TS/VIDEO_TS.IFO"); }

    QTemporaryDir folder_;
    GstMediaGraph graph_{GraphSinks{timedFakeSink, timedFakeSink}};
};

TEST_F(DvdDamageTest, AFolderWithoutADvdIsNoVolume) {
    QTemporaryDir empty;
    // The path has the usual form but nothing exists there, not even the folder.
    EXPECT_FALSE(renderAndWait(graph_, empty.filePath("VIDEO_TS/VIDEO_TS.IFO")));
    EXPECT_EQ(graph_.errorText(), dvd::volumeInvalidText());
    // A failed render must leave no navigation object behind for callers to use.
    EXPECT_EQ(graph_.dvdNavigation(), nullptr);
}

TEST_F(DvdDamageTest, ADamagedVideoManagerIsNoVolume) {
    overwrite("VIDEO_TS.IFO", QByteArray(12288, 'x'));
    // The BUP file is the backup of the IFO, and DVD readers fall back to it. With just one of
    // them damaged the disc could still open. 12288 bytes are six sectors of 2048.
    overwrite("VIDEO_TS.BUP", QByteArray(12288, 'x'));
    EXPECT_FALSE(renderAndWait(graph_, ifo()));
    EXPECT_EQ(graph_.errorText(), dvd::volumeInvalidText());
}

TEST_F(DvdDamageTest, ATruncatedTitleNeverHangs) {
    // Leaves three sectors of zeros where the title's video was, while the IFO files still
    // describe the full title.
    overwrite("VTS_01_1.VOB", QByteArray(2048 * 3, '\0'));
    QSignalSpy chapters(&graph_, &MediaGraph::dvdChapterStarted);
    QSignalSpy complete(&graph_, &MediaGraph::graphComplete);
    QSignalSpy errors(&graph_, &MediaGraph::streamErrorStopped);
    // Both outcomes are allowed: a disc that opens must end or report an error after the click,
    // and one that is refused must say why.
    if (renderAndWait(graph_, ifo())) {
        ASSERT_TRUE(graph_.play());
        DvdNavigation* dvd = graph_.dvdNavigation();
        ASSERT_NE(dvd, nullptr);
        ASSERT_TRUE(waitUntil([&] { return chapters.contains({0}); }, 10s));
        ASSERT_TRUE(lightUpPlayButton(dvd));
        dvd->pointerClicked(kPlayButton, kWindow);
        // The title ends at once or reports its fault; either way the graph answers.
        EXPECT_TRUE(waitUntil([&] { return complete.count() + errors.count() > 0; }, 15s));
    } else {
        EXPECT_FALSE(graph_.errorText().isEmpty());
    }
    // The release is tried after the fault, whichever branch was taken, and must leave the graph
    // inactive.
    graph_.setActive(false);
    EXPECT_FALSE(graph_.active());
}

TEST(DvdSilentStall, ATitleThatStandsStillIsReportedBroken) {
    const QString ifo = existingFixture("dvdmp2/VIDEO_TS/VIDEO_TS.IFO");
    ASSERT_FALSE(ifo.isEmpty());
    GstMediaGraph graph{GraphSinks{timedFakeSink, timedFakeSink}};
    QSignalSpy chapters(&graph, &MediaGraph::dvdChapterStarted);
    QSignalSpy errors(&graph, &MediaGraph::streamErrorStopped);
    ASSERT_TRUE(renderAndWait(graph, ifo)) << graph.errorText().toStdString();
    ASSERT_TRUE(graph.play());
    ASSERT_TRUE(waitUntil([&] { return chapters.contains({0}); }, 10s));
    DvdNavigation* dvd = graph.dvdNavigation();
    ASSERT_NE(dvd, nullptr);
    ASSERT_TRUE(lightUpPlayButton(dvd));
    dvd->pointerClicked(kPlayButton, kWindow);
    // The title is announced even though it then doesn't move, so the announcement alone can't be
    // taken as a sign of playing.
    ASSERT_TRUE(waitUntil([&] { return chapters.contains({1}); }, 10s));
    // The watch grants the title a few polls to find its feet, then counts it standing still.
    EXPECT_TRUE(waitUntil([&] { return errors.count() == 1; }, 25s));
    // The error has to name missing decoders as the cause rather than give a general text.
    EXPECT_EQ(graph.errorText(), dvd::decodersMissingText());
    graph.setActive(false);
}

}  // namespace
