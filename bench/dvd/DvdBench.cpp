// A DVD with a menu: from opening the folder to the first frame of its menu, against a plain
// playbin on the same folder with the disc's first-play program (gst-play-1.0 dvd://FOLDER
// skips that program, and on a disc whose program jumps to a menu it never prerolls); from the
// next-chapter command to the first frame of the chapter; from an audio choice to the first buffer
// of the chosen stream at the sink. Sinks keep real time; figures are medians of five rounds.
//   bench_dvd DVD_FOLDER   (the folder that holds VIDEO_TS, e.g. build/fixtures/dvdmenu)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/BenchSupport.h"
#include "playback/GstMediaGraph.h"
#include "playback/core/DvdNavigation.h"

using namespace reelvista;
using namespace reelvista::playback;
using reelvista::bench::median;
using reelvista::bench::waitFor;

namespace {

const QSize kWindow(720, 576);
const QPoint kPlayButton(200, 240);

// Notes the time of the first buffer a sink gets once armed; with afterFlush, the first
// one after the sink has been flushed.
struct Watch {
    QElapsedTimer clock;
    std::atomic<bool> armed{false};
    std::atomic<bool> afterFlush{false};
    std::atomic<bool> flushed{false};
    std::atomic<int> wantedChannels{0};
    std::atomic<qint64> arrivedNs{0};

    void arm(bool flush, int channels = 0) {
        arrivedNs = 0;
        flushed = false;
        afterFlush = flush;
        wantedChannels = channels;
        armed = true;
    }
};

void onHandoff(GstElement*, GstBuffer*, GstPad* pad, gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    if (!watch->armed || watch->arrivedNs || (watch->afterFlush && !watch->flushed))
        return;
    if (const int channels = watch->wantedChannels) {
        const CapsPtr caps(gst_pad_get_current_caps(pad));
        int have = 0;
        gst_structure_get_int(gst_caps_get_structure(caps.get(), 0), "channels", &have);
        if (have != channels)
            return;
    }
    watch->arrivedNs = watch->clock.nsecsElapsed();
}

GstPadProbeReturn onSinkEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP)
        static_cast<Watch*>(data)->flushed = true;
    return GST_PAD_PROBE_OK;
}

ElementPtr watchedSink(Watch& watch) {
    ElementPtr sink = adoptFloating(gst_element_factory_make("fakesink", nullptr));
    g_object_set(sink.get(), "sync", TRUE, "signal-handoffs", TRUE, nullptr);
    g_signal_connect(sink.get(), "handoff", G_CALLBACK(onHandoff), &watch);
    const PadPtr pad(gst_element_get_static_pad(sink.get(), "sink"));
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_EVENT_FLUSH, onSinkEvent, &watch, nullptr);
    return sink;
}

double sinceMs(const Watch& watch, qint64 startNs) {
    return watch.arrivedNs ? double(watch.arrivedNs - startNs) / 1e6 : -1;
}

void firstPlayProgram(GstBin*, GstBin*, GstElement* element, gpointer) {
    gchar* name = gst_element_get_name(element);
    if (g_str_equal(name, "dvdsrc"))
        g_object_set(element, "fast-start", FALSE, nullptr);
    g_free(name);
}

// The reference: playbin on dvd://FOLDER, to its first video frame.
double plainFirstFrame(const QString& folder) {
    Watch video;
    video.clock.start();
    ElementPtr playbin = adoptFloating(gst_element_factory_make("playbin", nullptr));
    ElementPtr videoSink = watchedSink(video);
    ElementPtr audioSink = adoptFloating(gst_element_factory_make("fakesink", nullptr));
    g_object_set(audioSink.get(), "sync", TRUE, nullptr);
    const QByteArray uri = "dvd://" + folder.toLocal8Bit();
    g_object_set(playbin.get(), "uri", uri.constData(), "video-sink", videoSink.get(), "audio-sink",
                 audioSink.get(), nullptr);
    g_signal_connect(playbin.get(), "deep-element-added", G_CALLBACK(firstPlayProgram), nullptr);
    video.arm(false);
    const qint64 start = video.clock.nsecsElapsed();
    gst_element_set_state(playbin.get(), GST_STATE_PLAYING);
    waitFor([&] { return video.arrivedNs.load() != 0; }, 10000);
    gst_element_set_state(playbin.get(), GST_STATE_NULL);
    return sinceMs(video, start);
}

struct Rounds {
    std::vector<double> menu;
    std::vector<double> chapter;
    std::vector<double> audio;
};

void ourRound(const QString& folder, Rounds& rounds) {
    Watch video;
    Watch audio;
    video.clock.start();
    audio.clock = video.clock;
    GstMediaGraph graph({[&] { return watchedSink(video); }, [&] { return watchedSink(audio); }});
    video.arm(false);
    const qint64 start = video.clock.nsecsElapsed();
    graph.renderFile(folder + "/VIDEO_TS/VIDEO_TS.IFO");
    if (!waitFor([&] { return graph.state() == GraphState::Paused; }, 10000))
        return;
    graph.play();
    waitFor([&] { return video.arrivedNs.load() != 0; }, 10000);
    rounds.menu.push_back(sinceMs(video, start));

    DvdNavigation* dvd = graph.dvdNavigation();
    if (!dvd)
        return;
    waitFor(
        [&] {
            dvd->pointerMoved(kPlayButton, kWindow);
            dvd->pointerClicked(kPlayButton, kWindow);
            return dvd->titleLengthMs() > 0;
        },
        5000);
    waitFor([] { return false; }, 1500);

    video.arm(true);
    const qint64 chapterStart = video.clock.nsecsElapsed();
    if (dvd->nextChapter() && waitFor([&] { return video.arrivedNs.load() != 0; }, 3000))
        rounds.chapter.push_back(sinceMs(video, chapterStart));
    waitFor([] { return false; }, 500);

    audio.arm(false, 2);  // the second stream is LPCM stereo, the first AC-3 5.1
    const qint64 choice = audio.clock.nsecsElapsed();
    if (dvd->selectAudio(1) && waitFor([&] { return audio.arrivedNs.load() != 0; }, 3000))
        rounds.audio.push_back(sinceMs(audio, choice));
    graph.setActive(false);
}

}  // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_dvd DVD_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    std::vector<double> plain;
    Rounds rounds;
    for (int round = 0; round < 5; ++round) {
        plain.push_back(plainFirstFrame(folder));
        ourRound(folder, rounds);
    }
    const double ours = median(rounds.menu);
    const double reference = median(plain);
    std::printf(
        "open -> first menu frame    median %7.1f ms; playbin dvd:// %7.1f ms; ratio "
        "%.2f  (goal: at most 1.0)\n",
        ours, reference, reference > 0 ? ours / reference : -1);
    std::printf("next chapter -> first frame median %7.1f ms  (goal: at most 500 ms)\n",
                median(rounds.chapter));
    std::printf("audio choice -> sink        median %7.1f ms  (goal: at most 300 ms)\n",
                median(rounds.audio));
    return 0;
}
