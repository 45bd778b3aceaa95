// A Blu-ray playlist: from the start of the item to its first video frame, against a plain
// playbin on the playlist's first clip (its .m2ts file) to the same frame. Sinks keep real
// time; figures are medians of eleven rounds, taken in turns.
//   bench_bluray DISC_FOLDER   (the folder that holds BDMV, e.g. build/fixtures/bdmv)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>

#include <gst/gst.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "playback/GstMediaGraph.h"

using namespace reelvista;
using namespace reelvista::playback;
using reelvista::bench::median;
using reelvista::bench::waitFor;

namespace {

// An odd count, so the median is a measured round: the sixth of the eleven sorted times.
constexpr int kRounds = 11;

// The time of the first video buffer the sink shows.
struct FirstFrame {
    QElapsedTimer clock;
    // Zero means no frame yet. Atomic, because a streaming thread writes it while the main thread
    // polls it.
    std::atomic<qint64> shownNs{0};
};

// The signal handler keeps a bare pointer to frame, so frame must outlive the sink's streaming.
ElementPtr frameSink(FirstFrame& frame) {
    ElementPtr sink = adoptFloating(gst_element_factory_make("fakesink", nullptr));
    // With sync on, a buffer waits for its time on the clock before handoff is emitted, so the
    // figure is when the frame is due on screen, not when it was decoded. Handoffs are off by
    // default.
    g_object_set(sink.get(), "sync", TRUE, "signal-handoffs", TRUE, nullptr);
    g_signal_connect(sink.get(), "handoff",
                     G_CALLBACK(+[](GstElement*, GstBuffer*, GstPad*, gpointer data) {
                         auto* frame = static_cast<FirstFrame*>(data);
                         // Later buffers find the time already set, so the first one stands.
                         if (!frame->shownNs)
                             frame->shownNs = frame->clock.nsecsElapsed();
                     }),
                     &frame);
    return sink;
}

// Stands in for a sound device but keeps the clock's pace, so the audio cannot run ahead.
ElementPtr timedSink() {
    ElementPtr sink = adoptFloating(gst_element_factory_make("fakesink", nullptr));
    g_object_set(sink.get(), "sync", TRUE, nullptr);
    return sink;
}

double msSince(const FirstFrame& frame, qint64 startNs) {
    // A start at 2,000,000 ns and a frame at 52,000,000 ns give 50 ms; with no frame the result is
    // −1.
    return frame.shownNs ? double(frame.shownNs - startNs) / 1e6 : -1;
}

double clipFirstFrame(const QString& clip) {
    FirstFrame frame;
    frame.clock.start();
    ElementPtr playbin = adoptFloating(gst_element_factory_make("playbin", nullptr));
    ElementPtr video = frameSink(frame);
    ElementPtr audio = timedSink();
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(clip).absoluteFilePath()).toEncoded();
    g_object_set(playbin.get(), "uri", uri.constData(), "video-sink", video.get(), "audio-sink",
                 audio.get(), nullptr);
    // Taken after the elements are made, so building them is not part of the figure.
    const qint64 start = frame.clock.nsecsElapsed();
    gst_element_set_state(playbin.get(), GST_STATE_PLAYING);
    waitFor([&] { return frame.shownNs.load() != 0; }, 10000);
    // Stops the streaming threads before the sinks and frame go out of scope.
    gst_element_set_state(playbin.get(), GST_STATE_NULL);
    return msSince(frame, start);
}

double playlistFirstFrame(const QString& playlist) {
    FirstFrame frame;
    frame.clock.start();
    // Declared after frame and so destroyed before it, since the graph's sink writes to frame.
    GstMediaGraph graph({[&] { return frameSink(frame); }, timedSink});
    const qint64 start = frame.clock.nsecsElapsed();
    graph.renderFile(playlist);
    // Playing starts only once the graph reports Paused; that wait is part of the measured time. A
    // graph that is not there after 10 seconds gives −1.
    if (!waitFor([&] { return graph.state() == GraphState::Paused; }, 10000))
        return -1;
    graph.play();
    waitFor([&] { return frame.shownNs.load() != 0; }, 10000);
    const double ms = msSince(frame, start);
    graph.setActive(false);
    return ms;
}

// The file a disc-relative path names, whatever the case of its parts.
QString discFile(const QString& root, const QStringList& parts) {
    QString path = root;
    for (const QString& part : parts) {
        // QDir matches names without regard to case unless told otherwise, so "PLAYLIST" finds a
        // folder called "playlist". The name as found on the disc goes into the path, which a
        // case-sensitive file system needs.
        const QStringList found = QDir(path).entryList({part}, QDir::AllEntries);
        if (found.isEmpty())
            return {};
        path += QLatin1Char('/') + found.first();
    }
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the argument check because GStreamer takes its own options out of argc and
    // argv.
    gst_init(&argc, &argv);
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_bluray DISC_FOLDER\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString playlist = discFile(root, {"BDMV", "PLAYLIST", "00000.mpls"});
    const QString clip = discFile(root, {"BDMV", "STREAM", "00000.m2ts"});
    if (playlist.isEmpty() || clip.isEmpty()) {
        std::fprintf(stderr, "bench_bluray: no playlist 00000 and clip 00000 under %s\n", argv[1]);
        return 1;
    }
    std::vector<double> ours;
    std::vector<double> plain;
    for (int round = 0; round < kRounds; ++round) {
        // Both are measured in each round, so a slow spell on the machine tends to weigh on both
        // medians.
        plain.push_back(clipFirstFrame(clip));
        ours.push_back(playlistFirstFrame(playlist));
    }
    const double playlistMs = median(ours);
    const double clipMs = median(plain);
    // Medians of 120 ms and 100 ms print a ratio of 1.20, just at the goal. The ratio is −1 when
    // the clip has no positive median to divide by.
    std::printf(
        "start -> first frame: playlist median %6.1f ms; first clip's .m2ts in playbin %6.1f ms; "
        "ratio %.2f  (goal: at most 1.2)\n",
        playlistMs, clipMs, clipMs > 0 ? playlistMs / clipMs : -1);
    return 0;
}
