// Every kind of item is watched the same way, here on real media of the plain file kind: an
// item that stands still while it plays ends as broken, one that never shows its first picture
// fails after its bound, and paused time never counts.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "playback/GstMediaGraph.h"
#include "playback/core/ItemFailureTexts.h"
#include "playback/core/StallWatch.h"
#include "tests/support/HangGuard.h"
#include "tests/support/MediaSinks.h"
#include "tests/support/RenderSupport.h"
#include "tests/support/TestSupport.h"

using namespace reelvista::playback;
using reelvista::test::existingFixture;
using reelvista::test::HangGuard;
using reelvista::test::processEventsFor;
using reelvista::test::renderAndWait;
using reelvista::test::timedFakeSink;
using reelvista::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// Polls the watch needs, at most, to call a standing item broken; one poll a second.
constexpr auto kStallBound =
    std::chrono::seconds(1 + StallWatch::kGracePolls + StallWatch::kStillPolls);

// A sink that keeps real time and takes nothing from a point of the media on: the data stop
// coming, as from a network share that went away or a disc that cannot be read on, with
// neither an error nor the end.
reelvista::ElementPtr sinkThatStallsAt(GstClockTime stall) {
    reelvista::ElementPtr sink = timedFakeSink();
    const reelvista::PadPtr pad(gst_element_get_static_pad(sink.get(), "sink"));
    gst_pad_add_probe(
        pad.get(), GstPadProbeType(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_BUFFER),
        [](GstPad*, GstPadProbeInfo* info, gpointer at) {
            const GstClockTime pts = GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info));
            return GST_CLOCK_TIME_IS_VALID(pts) && pts >= *static_cast<GstClockTime*>(at)
                       ? GST_PAD_PROBE_OK  // held here until the pipeline stops
                       : GST_PAD_PROBE_PASS;
        },
        new GstClockTime(stall), [](gpointer at) { delete static_cast<GstClockTime*>(at); });
    return sink;
}

TEST(ItemWatch, AFileWhoseDataStopComingEndsAsBroken) {
    constexpr GstClockTime kStallAt = 1500 * GST_MSECOND;
    GstMediaGraph graph{GraphSinks{[] { return sinkThatStallsAt(kStallAt); },
                                   [] { return sinkThatStallsAt(kStallAt); }}};
    QSignalSpy errors(&graph, &MediaGraph::streamErrorStopped);
    QSignalSpy complete(&graph, &MediaGraph::graphComplete);
    ASSERT_TRUE(renderAndWait(graph, existingFixture("mkv3.mkv")))
        << graph.errorText().toStdString();
    ASSERT_TRUE(graph.play());
    ASSERT_TRUE(waitUntil([&] { return graph.positionMs() > 500; }, 5s));
    ASSERT_TRUE(waitUntil([&] { return errors.count() == 1; }, kStallBound + 5s));
    EXPECT_EQ(complete.count(), 0);
    EXPECT_NEAR(graph.positionMs(), 1500, 300);
    EXPECT_EQ(graph.errorText(), standingStillText(graph.positionMs()));
    EXPECT_EQ(graph.state(), GraphState::Stopped);
    graph.setActive(false);
}

TEST(ItemWatch, AFileThatNeverShowsItsFirstPictureFailsAfterItsBound) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("silent.mkv"));
    const QByteArray name = QFile::encodeName(path);
    // Reading a pipe that no one writes waits in open: the pipeline's worker waits, the
    // interface thread does not.
    ASSERT_EQ(mkfifo(name.constData(), 0600), 0);
    GstMediaGraph graph{GraphSinks{timedFakeSink, timedFakeSink}};
    QSignalSpy finished(&graph, &MediaGraph::renderFinished);
    {
        const HangGuard guard("rendering a file that never opens, and asking where it stands");
        graph.renderFile(path);
        processEventsFor(500ms);
        EXPECT_EQ(graph.positionMs(), 0);
        EXPECT_EQ(graph.durationMs(), 0);
        EXPECT_EQ(graph.stopPosition(), std::nullopt);
        EXPECT_EQ(graph.audioTracks(), nullptr);
    }
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 15s));
    EXPECT_FALSE(finished.first().at(0).toBool());
    EXPECT_EQ(graph.errorText(), prerollTimeoutText(10s));

    static std::atomic<bool> freed;
    freed = false;
    g_object_weak_ref(
        G_OBJECT(graph.pipeline()), [](gpointer, GObject*) { freed = true; }, nullptr);
    {
        const HangGuard guard("releasing the graph whose worker waits");
        graph.setActive(false);
    }
    // Writers that come and go let each open of the pipe return: the worker then stops the
    // pipeline and frees it.
    EXPECT_TRUE(waitUntil(
        [&] {
            if (const int fd = open(name.constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close(fd);
            return freed.load();
        },
        10s));
}

TEST(ItemWatch, PausedTimeNeverCounts) {
    GstMediaGraph graph{GraphSinks{timedFakeSink, timedFakeSink}};
    QSignalSpy errors(&graph, &MediaGraph::streamErrorStopped);
    QSignalSpy complete(&graph, &MediaGraph::graphComplete);
    ASSERT_TRUE(renderAndWait(graph, existingFixture("mkv3.mkv")));
    ASSERT_TRUE(graph.play());
    ASSERT_TRUE(waitUntil([&] { return graph.positionMs() > 1000; }, 5s));
    ASSERT_TRUE(graph.pause());
    processEventsFor(kStallBound + 1s);
    ASSERT_TRUE(graph.play());
    EXPECT_TRUE(waitUntil([&] { return complete.count() == 1; }, 10s));
    EXPECT_TRUE(errors.isEmpty()) << graph.errorText().toStdString();
}

}  // namespace
