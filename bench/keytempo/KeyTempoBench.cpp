// The key and tempo element measured against references of the same run:
//   - command to changed sound at the sink: a key change (the element joining the playing
//     song, and a second change with it in) against a channel-mode change of the balancer;
//   - CPU: the 1080p clip played as fast as it decodes two semitones up against its own key,
//     and 30 s of stereo 48 kHz through the element alone against a plain pass-through;
//   - purity: a 440 Hz tone shifted up two semitones, the strongest other component of its
//     spectrum against the tone, beside the same figure for the unshifted tone;
//   - delay: where a tick lands after the element, against where it lands without it.
//   bench_key_tempo FIXTURES_DIR
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

#include "bench/BenchSupport.h"
#include "playback/GstMediaGraph.h"
#include "playback/KeyTempoFilter.h"
#include "playback/balancer/BalancerRegistration.h"
#include "playback/balancer/TBalancer.h"

using namespace reelvista;
using namespace reelvista::playback;
using reelvista::bench::cpuSeconds;
using reelvista::bench::median;
using reelvista::bench::waitFor;

namespace {

// With sync on, the sink holds each buffer until its time on the pipeline clock, so a song plays
// at its real speed. With sync off it drops buffers as they come, and the run is limited by
// decoding and filtering, which the CPU figures need.
ElementPtr fakeSink(bool sync) {
    ElementPtr sink = adoptFloating(gst_element_factory_make("fakesink", nullptr));
    g_object_set(sink.get(), "sync", gboolean(sync), nullptr);
    return sink;
}

// ---- command to the sink

// Notes when the first buffer arrives whose channels are equal (a channel mode) or whose left
// channel's tone is above a frequency (a key).
struct Watch {
    // The longest silence at the sink: a buffer arriving later than the previous one's end.
    std::atomic<qint64> lastArrivalNs{0};
    // Subtracted from the gap between two arrivals, so that a buffer's own playing time does not
    // count as silence.
    std::atomic<qint64> lastDurationNs{0};
    std::atomic<qint64> longestSilenceNs{0};
    // Doubles as a flag: zero means nothing has matched yet. The fields are atomic because the
    // handoff writes them on a streaming thread while measure reads and resets them from the
    // thread that runs the benchmark.
    std::atomic<qint64> arrivedNs{0};
    std::atomic<int> wanted{0};  // 0 nothing, 1 equal channels, 2 a tone above aboveHz
    std::atomic<double> aboveHz{0};
    QElapsedTimer clock;
};

// Counts upward zero crossings of the left channel, one per period of a plain tone, and scales
// them to a second. The result moves in steps of rate / frames: with 1024 frames at 48000 Hz, 10
// crossings give 468.75 Hz and 11 give 515.6 Hz. Buffers without frames give 0 instead of a
// division by zero.
double leftToneHz(const float* samples, std::size_t frames, int rate) {
    long crossings = 0;
    for (std::size_t i = 1; i < frames; ++i)
        crossings += samples[2 * (i - 1)] <= 0 && samples[2 * i] > 0;
    return frames ? double(crossings) * rate / double(frames) : 0;
}

// Runs for each buffer the sink renders. As the sink is synchronised, that is after the wait for
// the buffer's time, so the moments noted here are when sound would be heard and not when it was
// decoded.
void onHandoff(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    const qint64 now = watch->clock.nsecsElapsed();
    // The exchange stores this arrival and yields the previous one, which is zero for the very
    // first buffer, so that one opens no gap. Example: the last buffer came at 1000 ms and lasted
    // 20 ms, this one comes at 1050 ms, so the silence is 30 ms. Buffers that come early give a
    // negative value, which the maximum discards.
    if (const qint64 last = watch->lastArrivalNs.exchange(now))
        watch->longestSilenceNs =
            std::max<qint64>(watch->longestSilenceNs, now - last - watch->lastDurationNs);
    // A buffer without a duration counts as zero long, so the whole gap after it is taken as
    // silence.
    watch->lastDurationNs =
        qint64(GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0);
    const int wanted = watch->wanted.load();
    // Only the first match after measure arms the watch is kept; later buffers leave arrivedNs
    // alone. The silence figures above are updated before this exit, so they also work while
    // nothing is wanted.
    if (!wanted || watch->arrivedNs.load())
        return;
    // The rate is read from the negotiated caps because the sink's bin fixes the format and
    // channel count but leaves the rate open. 48000 stays in place if the field cannot be read.
    const CapsPtr caps(gst_pad_get_current_caps(pad));
    gint rate = 48000;
    gst_structure_get_int(gst_caps_get_structure(caps.get(), 0), "rate", &rate);
    const BufferMapping mapping(buffer, GST_MAP_READ);
    const auto* samples = reinterpret_cast<const float*>(mapping.bytes().data());
    const std::size_t frames = mapping.bytes().size() / (2 * sizeof(float));
    // An empty buffer must not match: without this, the channel comparison below would succeed
    // with nothing to compare.
    bool hit = frames > 0;
    if (wanted == 1) {
        // Every frame of the buffer has to carry the same value left and right; the first
        // difference ends the loop.
        for (std::size_t i = 0; i < frames && hit; ++i)
            hit = samples[2 * i] == samples[2 * i + 1];
    } else {
        hit = leftToneHz(samples, frames, rate) > watch->aboveHz.load();
    }
    if (hit)
        watch->arrivedNs = watch->clock.nsecsElapsed();
}

// The caps filter ahead of the sink guarantees the interleaved stereo floats that onHandoff reads
// through a plain cast. The handler keeps a bare pointer to the watch, so the watch has to outlive
// the bin; commandToSink declares it before its graphs for that reason.
ElementPtr watchingSink(Watch& watch) {
    ElementPtr bin = adoptFloating(gst_parse_bin_from_description(
        "audioconvert ! audio/x-raw,format=F32LE,channels=2,layout=interleaved ! "
        "fakesink name=watch sync=true signal-handoffs=true",
        TRUE, nullptr));
    const ElementPtr sink(gst_bin_get_by_name(GST_BIN(bin.get()), "watch"));
    g_signal_connect(sink.get(), "handoff", G_CALLBACK(onHandoff), &watch);
    return bin;
}

// Gives the milliseconds from just before the command until the first matching buffer is rendered,
// or -1 if none comes within 3 s. The old arrival is cleared and the frequency set before wanted
// arms the handler; armed earlier, the handler could compare with the previous threshold or have
// its match wiped.
double measure(Watch& watch, int wanted, double aboveHz, const std::function<void()>& choose) {
    watch.arrivedNs = 0;
    watch.aboveHz = aboveHz;
    const qint64 start = watch.clock.nsecsElapsed();
    watch.wanted = wanted;
    choose();
    const bool seen = waitFor([&] { return watch.arrivedNs.load() != 0; }, 3000);
    watch.wanted = 0;
    return seen ? double(watch.arrivedNs.load() - start) / 1e6 : -1;
}

bool startPlaying(GstMediaGraph& graph, const QString& file) {
    graph.renderFile(file);
    if (!waitFor([&] { return graph.state() == GraphState::Paused; }, 5000))
        return false;
    graph.play();
    // A condition that never holds turns the wait into a plain pause of 500 ms, so that sound is
    // already flowing when the caller gives its command.
    waitFor([] { return false; }, 500);
    return true;
}

void commandToSink(const QString& file) {
    Watch watch;
    watch.clock.start();
    std::vector<double> channel, joining, changing, joinSilence, tempoSilence, ownSilence;
    // Longest silence, in ms, during the given time after a change. The maximum is reset after a
    // 200 ms pause and right before the change, so gaps left by the start of the song or by an
    // earlier change are not counted.
    const auto silenceOver = [&](int ms, const std::function<void()>& change) {
        waitFor([] { return false; }, 200);
        watch.longestSilenceNs = 0;
        change();
        waitFor([] { return false; }, ms);
        return double(watch.longestSilenceNs.load()) / 1e6;
    };
    {
        GstMediaGraph graph({[] { return fakeSink(true); }, [&] { return watchingSink(watch); }});
        TBalancer balancer("Bal_KTV1");
        balancer.setFilterGraph(&graph);
        // A song that does not start ends the rounds, and the median is then taken over those
        // already measured.
        for (int round = 0; round < 5 && startPlaying(graph, file); ++round) {
            channel.push_back(
                measure(watch, 1, 0, [&] { balancer.setAudioChannel(TAudioChannel::acLeft); }));
            // Back to stereo, so that the two channels can differ again before the next round
            // waits for them to become equal.
            balancer.setAudioChannel(TAudioChannel::acStereo);
        }
    }
    {
        GstMediaGraph graph({[] { return fakeSink(true); }, [&] { return watchingSink(watch); }});
        for (int round = 0; round < 5; ++round) {
            // Each round starts at the neutral key and tempo, so the first change below is the one
            // that brings the element in.
            graph.setKeyTempo({});
            if (!startPlaying(graph, file))
                break;
            // The left channel carries 440 Hz: two semitones up is 494 Hz, four 554 Hz.
            joining.push_back(measure(watch, 2, 470, [&] { graph.setKeyTempo({2, 100}); }));
            // The thresholds sit between the old and the new tone: 470 between 440 and 494 Hz, 525
            // between 494 and 554 Hz. The sound from before the command therefore lies below the
            // threshold and the changed sound above it.
            changing.push_back(measure(watch, 2, 525, [&] { graph.setKeyTempo({4, 100}); }));
            ownSilence.push_back(silenceOver(1000, [] {}));
            // The key stays at 4 and only the tempo moves, from 100 to 90, so the silence belongs
            // to the tempo change alone.
            tempoSilence.push_back(silenceOver(1000, [&] { graph.setKeyTempo({4, 90}); }));
        }
        // The joining silence needs songs of its own, since in the loop above the element is
        // already in by the time silence is measured.
        for (int round = 0; round < 5; ++round) {
            graph.setKeyTempo({});
            if (!startPlaying(graph, file))
                break;
            joinSilence.push_back(silenceOver(1000, [&] { graph.setKeyTempo({2, 100}); }));
        }
        graph.setKeyTempo({});
    }
    std::printf("command -> sink (median of 5, goal: at most 150 ms)\n");
    std::printf("  reference: channel mode of the balancer   %7.1f ms\n", median(channel));
    std::printf("  key, the element joining the song         %7.1f ms\n", median(joining));
    std::printf("  key, the element already in               %7.1f ms\n", median(changing));
    std::printf("longest silence at the sink within a second (median of 5, goal: at most 50 ms)\n");
    std::printf("  reference: nothing changed                %7.1f ms\n", median(ownSilence));
    std::printf("  the key element joining the song          %7.1f ms\n", median(joinSilence));
    std::printf("  a tempo change (a flushing seek)          %7.1f ms\n", median(tempoSilence));
}

// ---- CPU

double playThroughCpu(const QString& file, const KeyTempo& keyTempo) {
    // Neither sink waits for the clock, so the clip runs as fast as it can be processed. The CPU
    // count starts once the graph is paused, which leaves out the cost of opening the file; a
    // failed start or a clip not finished within two minutes gives -1.
    GstMediaGraph graph({[] { return fakeSink(false); }, [] { return fakeSink(false); }});
    graph.setKeyTempo(keyTempo);
    bool ended = false;
    // Connected before the file is rendered, so the end of the clip cannot pass unnoticed.
    QObject::connect(&graph, &MediaGraph::graphComplete, [&] { ended = true; });
    graph.renderFile(file);
    if (!waitFor([&] { return graph.state() == GraphState::Paused; }, 10000))
        return -1;
    const double before = cpuSeconds();
    graph.play();
    if (!waitFor([&] { return ended; }, 120000))
        return -1;
    return cpuSeconds() - before;
}

// Runs the pipeline to its end as fast as it goes; the CPU seconds it took.
double runToEnd(GstElement* pipeline) {
    const double before = cpuSeconds();
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    const BusPtr bus(gst_element_get_bus(pipeline));
    // Waits at most 60 s. A timeout leaves the message null and an error has another type; both
    // make the result -1 instead of a time.
    const MessagePtr message(gst_bus_timed_pop_filtered(
        bus.get(), 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    // Taken before the pipeline is shut down, so the teardown is not part of the figure.
    const double spent = cpuSeconds() - before;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS ? spent : -1;
}

// audiotestsrc ! caps ! [middle] ! sink, the middle given as an element (or none).
ElementPtr tonePipeline(const char* source, GstElement* middle, GstElement* sink) {
    // The pipeline takes its own references to the sink and the middle, so the caller's pointers
    // stay valid after it is gone. Elements are added before they are linked because GStreamer
    // links only elements with a common parent.
    ElementPtr pipeline = adoptFloating(gst_pipeline_new(nullptr));
    ElementPtr src = adoptFloating(gst_parse_bin_from_description(source, TRUE, nullptr));
    gst_bin_add_many(GST_BIN(pipeline.get()), src.get(), sink, nullptr);
    if (middle) {
        gst_bin_add(GST_BIN(pipeline.get()), middle);
        gst_element_link_many(src.get(), middle, sink, nullptr);
    } else {
        gst_element_link(src.get(), sink);
    }
    return pipeline;
}

// The pitch is a frequency ratio, not a number of semitones: two semitones up is 2^(2/12), about
// 1.1225, which takes 440 Hz to 493.9 Hz. It is set before the filter is told that it is being
// added. The returned pointer holds a reference of its own.
ElementPtr keyElement(KeyTempoFilter& filter, double pitch) {
    filter.setPitch(pitch);
    filter.notify(FilterProvider::Notice::adding);
    return newRef(filter.filter());
}

// 1407 buffers of 1024 samples are 1440768 samples, 30.02 s at 48000 Hz. The fixed count makes the
// source end by itself, which is the end of stream runToEnd waits for.
constexpr const char* kThirtySeconds =
    "audiotestsrc wave=sine freq=440 samplesperbuffer=1024 num-buffers=1407 ! "
    "audio/x-raw,format=S16LE,rate=48000,channels=2";

void cpu(const QString& clip) {
    std::vector<double> own, shifted;
    // Both variants run in every round, so a slow change in the machine's load touches the two
    // medians alike.
    for (int round = 0; round < 3; ++round) {
        own.push_back(playThroughCpu(clip, {}));
        shifted.push_back(playThroughCpu(clip, {2, 100}));
    }
    std::printf("CPU, the 1080p clip played through (median of 3)\n");
    std::printf("  reference: its own key                    %7.2f s\n", median(own));
    std::printf(
        "  two semitones up                          %7.2f s  = %.3fx (goal: at most "
        "1.15x)\n",
        median(shifted), median(shifted) / median(own));

    std::vector<double> plain, keyed;
    for (int round = 0; round < 3; ++round) {
        // An identity element takes the place of the key element, so both pipelines have the same
        // shape and their difference is the work of the key change.
        ElementPtr identity = adoptFloating(gst_element_factory_make("identity", nullptr));
        ElementPtr sink = fakeSink(false);
        plain.push_back(runToEnd(tonePipeline(kThirtySeconds, identity.get(), sink.get()).get()));
        KeyTempoFilter filter;
        ElementPtr element = keyElement(filter, std::exp2(2 / 12.0));
        ElementPtr sink2 = fakeSink(false);
        keyed.push_back(runToEnd(tonePipeline(kThirtySeconds, element.get(), sink2.get()).get()));
    }
    // Source, sink and scheduling cost is taken out here. Example: 0.5 s with the key element and
    // 0.2 s without leave 0.3 s, printed as 1 % of a core over 30 s of sound.
    const double alone = median(keyed) - median(plain);
    std::printf("CPU, 30 s of stereo 48 kHz (median of 3)\n");
    std::printf("  reference: passed through                 %7.3f s\n", median(plain));
    std::printf(
        "  through the key element, two up           %7.3f s  -> the key change alone "
        "%.2f %% of one core (goal: at most 10 %%)\n",
        median(keyed), 100.0 * alone / 30.0);
}

// ---- purity and delay, on the samples that come out

std::vector<float> leftSamples(const char* source, GstElement* middle, double from, double to,
                               std::vector<GstClockTime>* times = nullptr) {
    // The output is forced to 48000 Hz float stereo whatever the middle delivers, since the frame
    // times below and the frequencies in purity are computed with that rate.
    ElementPtr sink = adoptFloating(gst_parse_bin_from_description(
        "audioconvert ! audio/x-raw,format=F32LE,channels=2,rate=48000 ! appsink name=out "
        "sync=false",
        TRUE, nullptr));
    ElementPtr pipeline = tonePipeline(source, middle, sink.get());
    const ElementPtr appsink(gst_bin_get_by_name(GST_BIN(sink.get()), "out"));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    std::vector<float> left;
    // Pulling blocks until a sample is there and gives null at the end of the stream, which ends
    // the loop.
    while (GstSample* raw = gst_app_sink_pull_sample(GST_APP_SINK(appsink.get()))) {
        GstBuffer* buffer = gst_sample_get_buffer(raw);
        const GstClockTime pts = GST_BUFFER_PTS(buffer);
        const BufferMapping mapping(buffer, GST_MAP_READ);
        const auto* samples = reinterpret_cast<const float*>(mapping.bytes().data());
        const std::size_t frames = mapping.bytes().size() / (2 * sizeof(float));
        for (std::size_t i = 0; i < frames; ++i) {
            // A frame's time is its buffer's time stamp plus its place in the buffer: frame 480 of
            // a buffer stamped 1 s lies at 1.01 s. Going by time stamps, not by counting samples,
            // is what lets tickAt see a shift of the sound against them. The range includes from
            // and excludes to.
            const double at = double(pts) / GST_SECOND + double(i) / 48000;
            if (at >= from && at < to) {
                left.push_back(samples[2 * i]);
                // Pushed together with the sample, so the same index in both lists means the same
                // frame.
                if (times)
                    times->push_back(pts + gst_util_uint64_scale(i, GST_SECOND, 48000));
            }
        }
        gst_sample_unref(raw);
    }
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return left;
}

// In-place radix-2 transform without scaling; the size must be a power of two. The first loop puts
// the values in bit-reversed order, with j counting as i does but from the top bit down: for 8
// values, index 1 (001) trades places with 4 (100).
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Swapping only when i is below j does each pair once; otherwise the second visit would
        // undo the first.
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Joins transforms of half the length into longer ones until one covers all values. Both
    // inputs are copied to u and v first, because the two writes overwrite them.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / double(length));
        for (std::size_t i = 0; i < n; i += length) {
            std::complex<double> w = 1;
            for (std::size_t k = 0; k < length / 2; ++k, w *= step) {
                const auto u = a[i + k];
                const auto v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
            }
        }
    }
}

// The tone's peak and how far below it (dB) the strongest other component lies, over a
// Blackman-Harris window of 32768 samples; the tone's own bins are ±8 around its peak.
std::pair<double, double> purity(const std::vector<float>& samples) {
    // 32768 samples at 48000 Hz last 0.68 s and give bins 1.46 Hz apart, so a 440 Hz tone peaks in
    // bin 300 and is reported as 439.5 Hz. Samples beyond that size are ignored; too few give a
    // pair of zeros.
    constexpr std::size_t kSize = 32768;
    if (samples.size() < kSize)
        return {0, 0};
    std::vector<std::complex<double>> bins(kSize);
    for (std::size_t i = 0; i < kSize; ++i) {
        const double x = 2 * std::numbers::pi * double(i) / double(kSize - 1);
        // The window fades both ends, so a tone that does not fit a whole number of periods
        // spreads into a few neighbouring bins instead of across the spectrum, where it would pass
        // for impurity.
        const double window =
            0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        bins[i] = samples[i] * window;
    }
    fft(bins);
    std::size_t peak = 1;
    // Bin 0 is a constant offset and no tone, and for real input the upper half mirrors the lower,
    // so the search covers the bins between.
    for (std::size_t i = 1; i < kSize / 2; ++i)
        if (std::abs(bins[i]) > std::abs(bins[peak]))
            peak = i;
    // Starting just above zero keeps the division below defined when nothing else is found.
    double other = 1e-12;
    for (std::size_t i = 1; i < kSize / 2; ++i)
        if (i + 8 < peak || i > peak + 8)
            other = std::max(other, std::abs(bins[i]));
    // The level is an amplitude ratio in dB: a tone 1000 times stronger than the next component
    // gives 60.
    return {double(peak) * 48000 / kSize, 20 * std::log10(std::abs(bins[peak]) / other)};
}

constexpr const char* kToneForPurity =
    "audiotestsrc wave=sine freq=440 volume=0.5 samplesperbuffer=1024 num-buffers=141 ! "
    "audio/x-raw,format=F32LE,rate=48000,channels=2";

void spectrum() {
    // The 141 buffers last 3.01 s. Reading from 0.5 to 2.9 s leaves out the start and the end of
    // the stream, where a filter may still be filling or draining.
    const auto [ownHz, ownDb] = purity(leftSamples(kToneForPurity, nullptr, 0.5, 2.9));
    KeyTempoFilter filter;
    ElementPtr element = keyElement(filter, std::exp2(2 / 12.0));
    const auto [shiftedHz, shiftedDb] =
        purity(leftSamples(kToneForPurity, element.get(), 0.5, 2.9));
    std::printf("purity of a 440 Hz tone: the strongest other component below the tone\n");
    std::printf("  reference: the tone as it is   %6.1f Hz  %6.1f dB\n", ownHz, ownDb);
    std::printf("  two semitones up               %6.1f Hz  %6.1f dB  (goal: at least 30 dB)\n",
                shiftedHz, shiftedDb);
}

// Where the first tick after a second lands, in seconds of the stream.
double tickAt(GstElement* middle) {
    std::vector<GstClockTime> times;
    // Ticks come once a second from the start of the stream; beginning at 0.5 s skips the one at
    // zero, so the first loud sample belongs to the tick at 1 s.
    const std::vector<float> left = leftSamples(
        "audiotestsrc wave=ticks tick-interval=1000000000 freq=440 samplesperbuffer=1024 "
        "num-buffers=141 ! audio/x-raw,format=F32LE,rate=48000,channels=2",
        middle, 0.5, 2.9, &times);
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::abs(left[i]) > 0.05)
            return double(times[i]) / GST_SECOND;
    // No tick was found in the range.
    return -1;
}

void delay() {
    // The plain run gives the tick's place after the same conversion and sink, so the difference
    // is due to the element alone. A positive result means the sound comes late: 1.012 s against
    // 1.000 s prints as +12.0 ms.
    const double plain = tickAt(nullptr);
    KeyTempoFilter filter;
    ElementPtr element = keyElement(filter, std::exp2(2 / 12.0));
    const double shifted = tickAt(element.get());
    std::printf("delay of the sound against its time stamps (the picture keeps the time stamps)\n");
    std::printf("  reference: a tick without the element at  %8.4f s\n", plain);
    std::printf(
        "  with the key element, two up, at          %8.4f s  -> %+.1f ms (goal: at "
        "most 20 ms either way)\n",
        shifted, 1000 * (shifted - plain));
}

// Rubber Band's LADSPA pitch shifter (package rubberband-ladspa), two semitones up, for the
// comparison that chose the engine; null when it is not installed.
ElementPtr rubberBandElement() {
    ElementPtr bin = adoptFloating(gst_parse_bin_from_description(
        "audioconvert ! ladspa-ladspa-rubberband-so-rubberband-pitchshifter-stereo semitones=2 ! "
        "audioconvert",
        TRUE, nullptr));
    return bin;
}

void compareRubberBand() {
    // This element only tests whether the plug-in can be made and is dropped at once; each
    // measurement below builds a fresh one, so none starts with sound left over from another.
    if (!rubberBandElement()) {
        std::printf("Rubber Band (rubberband-ladspa) is not installed: no comparison\n");
        return;
    }
    std::vector<double> keyed;
    for (int round = 0; round < 3; ++round) {
        ElementPtr element = rubberBandElement();
        ElementPtr sink = fakeSink(false);
        keyed.push_back(runToEnd(tonePipeline(kThirtySeconds, element.get(), sink.get()).get()));
    }
    ElementPtr forPurity = rubberBandElement();
    const auto [hz, db] = purity(leftSamples(kToneForPurity, forPurity.get(), 0.5, 2.9));
    ElementPtr forDelay = rubberBandElement();
    const double plain = tickAt(nullptr);
    const double shifted = tickAt(forDelay.get());
    std::printf("for comparison, Rubber Band's LADSPA pitch shifter, two up\n");
    // This is the cost of the whole pipeline, source and sink included, so it compares with the
    // key element's total seconds and not with its share alone, from which the pass-through was
    // subtracted.
    std::printf("  CPU for 30 s of stereo 48 kHz             %7.3f s  (%.2f %% of one core)\n",
                median(keyed), 100.0 * median(keyed) / 30.0);
    std::printf("  purity                         %6.1f Hz  %6.1f dB\n", hz, db);
    std::printf("  offset of the sound against its time stamps %+.1f ms\n",
                1000 * (shifted - plain));
}

}  // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    QCoreApplication app(argc, argv);
    // Comes after gst_init, as GStreamer must be initialised before elements are registered, and
    // before commandToSink uses the balancer.
    registerBalancerElement();
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_key_tempo FIXTURES_DIR\n");
        return 2;
    }
    // Checked before anything is measured, since nearly all the figures need the key element. The
    // exit code is 1 here and 2 for a missing argument.
    if (!KeyTempoFilter::available()) {
        std::fprintf(stderr, "GStreamer's scaletempo or pitch is not installed\n");
        return 1;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + "/";
    commandToSink(dir + "vcd_lr.dat");
    cpu(dir + "hd1080.mkv");
    spectrum();
    delay();
    compareRubberBand();
    return 0;
}
