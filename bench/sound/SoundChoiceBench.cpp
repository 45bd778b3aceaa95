// How soon a sound choice reaches the audio sink: a channel-mode change of the balancer and
// an audio-stream switch, from the call to the first buffer at the sink that carries the new
// sound. The sink keeps real time (the machine may have no sound card); the figures are the
// median of several choices per file kind.
//   bench_sound_choice FIXTURES_DIR
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "playback/GstMediaGraph.h"
#include "playback/balancer/BalancerRegistration.h"
#include "playback/balancer/TBalancer.h"
#include "playback/core/AudioTracks.h"

using namespace reelvista;
using namespace reelvista::playback;
using reelvista::bench::median;
using reelvista::bench::waitFor;

namespace {

// The sink: notes when the first buffer whose frames all have equal channels arrives
// (channel modes), or whose left channel's tone is above a threshold (stream switch).
struct Watch {
    std::atomic<qint64> arrivedNs{0};
    std::atomic<int> wanted{0};  // 0 nothing, 1 equal channels, 2 higher tone, 3 lower tone
    QElapsedTimer clock;
};

double leftToneHz(const float* samples, std::size_t frames, int rate) {
    long crossings = 0;
    for (std::size_t i = 1; i < frames; ++i)
        crossings += samples[2 * (i - 1)] <= 0 && samples[2 * i] > 0;
    return frames ? double(crossings) * rate / double(frames) : 0;
}

void onHandoff(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    const int wanted = watch->wanted.load();
    if (!wanted || watch->arrivedNs.load())
        return;
    const CapsPtr caps(gst_pad_get_current_caps(pad));
    gint rate = 48000;
    gst_structure_get_int(gst_caps_get_structure(caps.get(), 0), "rate", &rate);
    const BufferMapping mapping(buffer, GST_MAP_READ);
    const auto* samples = reinterpret_cast<const float*>(mapping.bytes().data());
    const std::size_t frames = mapping.bytes().size() / (2 * sizeof(float));
    bool hit = false;
    if (wanted == 1) {
        hit = frames > 0;
        for (std::size_t i = 0; i < frames && hit; ++i)
            hit = samples[2 * i] == samples[2 * i + 1];
    } else {
        const double tone = leftToneHz(samples, frames, rate);
        hit = wanted == 2 ? tone > 550 : (tone > 0 && tone < 550);
    }
    if (hit)
        watch->arrivedNs = watch->clock.nsecsElapsed();
}

ElementPtr makeSink(Watch& watch) {
    ElementPtr bin = adoptFloating(gst_parse_bin_from_description(
        "audioconvert ! audio/x-raw,format=F32LE,channels=2,layout=interleaved ! "
        "fakesink name=watch sync=true signal-handoffs=true",
        TRUE, nullptr));
    const ElementPtr sink(gst_bin_get_by_name(GST_BIN(bin.get()), "watch"));
    g_signal_connect(sink.get(), "handoff", G_CALLBACK(onHandoff), &watch);
    return bin;
}

ElementPtr fakeVideoSink() {
    ElementPtr sink = adoptFloating(gst_element_factory_make("fakesink", nullptr));
    g_object_set(sink.get(), "sync", TRUE, nullptr);
    return sink;
}

// One choice: arms the watch, runs the choice, and returns the milliseconds until the
// sink saw its effect (−1 when it never did).
double measure(Watch& watch, int wanted, const std::function<void()>& choose) {
    watch.arrivedNs = 0;
    const qint64 start = watch.clock.nsecsElapsed();
    watch.wanted = wanted;
    choose();
    const bool seen = waitFor([&] { return watch.arrivedNs.load() != 0; }, 3000);
    watch.wanted = 0;
    return seen ? double(watch.arrivedNs.load() - start) / 1e6 : -1;
}

// Renders the file and lets it play for half a second; false when it does not start.
bool startPlaying(GstMediaGraph& graph, const QString& file) {
    graph.renderFile(file);
    if (!waitFor([&] { return graph.state() == GraphState::Paused; }, 5000))
        return false;
    graph.play();
    waitFor([] { return false; }, 500);
    return true;
}

void channelModes(const QString& file, const char* kind) {
    Watch watch;
    watch.clock.start();
    GstMediaGraph graph({fakeVideoSink, [&] { return makeSink(watch); }});
    TBalancer balancer("Bal_KTV1");
    balancer.setFilterGraph(&graph);
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        if (!startPlaying(graph, file))
            break;
        times.push_back(
            measure(watch, 1, [&] { balancer.setAudioChannel(TAudioChannel::acLeft); }));
        balancer.setAudioChannel(TAudioChannel::acStereo);
    }
    std::printf("channel mode -> sink, %-26s median %6.1f ms  (goal: at most 150 ms)\n", kind,
                median(times));
}

void streamSwitch(const QString& file, const char* kind) {
    Watch watch;
    watch.clock.start();
    GstMediaGraph graph({fakeVideoSink, [&] { return makeSink(watch); }});
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        if (!startPlaying(graph, file))
            break;
        AudioTracks* tracks = graph.audioTracks();
        if (!tracks || tracks->tracks().size() < 2)
            break;
        times.push_back(measure(watch, 2, [&] { tracks->select(1); }));
    }
    std::printf("stream switch -> sink, %-25s median %6.1f ms  (goal: at most 300 ms)\n", kind,
                median(times));
}

}  // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    QCoreApplication app(argc, argv);
    registerBalancerElement();
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_sound_choice FIXTURES_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + "/";
    channelModes(dir + "vcd_lr.dat", "MPEG-1 PS (VCD .dat)");
    streamSwitch(dir + "avi2.avi", "AVI, two PCM streams");
    streamSwitch(dir + "mkv3.mkv", "Matroska, three AAC streams");
    streamSwitch(dir + "ps2.mpg", "MPEG-2 PS, two MP2 streams");
    return 0;
}
