/*
 * Measures the tone on two audio channels as it plays. The sink hands each buffer to onHandoff,
 * which feeds its samples to one crossing counter per channel and publishes both frequencies when
 * a window is full.
 */
#include "tests/support/ToneProbe.h"

namespace reelvista::test {

ToneProbe::ToneProbe() = default;

ElementPtr ToneProbe::makeSink() {
    // The caps fix stereo floats, which onHandoff relies on when it reads the bytes; the rate
    // stays open and is read from the pad.
    ElementPtr bin = adoptFloating(gst_parse_bin_from_description(
        "audioconvert ! audio/x-raw,format=F32LE,channels=2,layout=interleaved ! "
        "fakesink name=probe sync=true signal-handoffs=true",
        TRUE, nullptr));
    if (!bin)
        return bin;
    const ElementPtr sink(gst_bin_get_by_name(GST_BIN(bin.get()), "probe"));
    // The callback holds a bare pointer, so the probe must outlive the playing sink.
    g_signal_connect(sink.get(), "handoff", G_CALLBACK(onHandoff), this);
    return bin;
}

void ToneProbe::onHandoff(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer self) {
    auto* probe = static_cast<ToneProbe*>(self);
    const CapsPtr caps(gst_pad_get_current_caps(pad));
    gint rate = 0;
    if (!caps || !gst_structure_get_int(gst_caps_get_structure(caps.get(), 0), "rate", &rate) ||
        rate <= 0)
        return;
    const BufferMapping mapping(buffer, GST_MAP_READ);
    if (!mapping)
        return;
    const auto bytes = mapping.bytes();
    const auto* samples = reinterpret_cast<const float*>(bytes.data());
    const std::size_t frames = bytes.size() / (2 * sizeof(float));
    Window& window = probe->window_;
    for (std::size_t i = 0; i < frames; ++i) {
        const double at = double(window.samples) + double(i);
        window.left.take(samples[2 * i], at);
        window.right.take(samples[2 * i + 1], at);
    }
    window.samples += long(frames);
    // Checked once per buffer, so a window holds at least a tenth of a second, 4800 frames at
    // 48000, and often slightly more.
    if (window.samples >= rate / 10) {
        probe->left_ = window.left.hertz(rate);
        probe->right_ = window.right.hertz(rate);
        Window next;
        // Keeping the last sample lets a crossing between two windows still be seen.
        next.left.previous = window.left.previous;
        next.right.previous = window.right.previous;
        window = next;
    }
}

void ToneProbe::Crossings::take(float sample, double at) {
    // From -0.25 to 0.75 at position 10, the crossing lies at 9.25.
    if (previous <= 0 && sample > 0) {
        // Where the line between the two samples crosses zero.
        const double crossing = at - 1 + double(previous) / double(previous - sample);
        if (count++ == 0)
            first = crossing;
        last = crossing;
    }
    previous = sample;
}

double ToneProbe::Crossings::hertz(int rate) const {
    if (count < 2 || last <= first)
        return 0;
    // Five crossings span four periods: over 400 samples at 48000 that is 480 Hz.
    return double(count - 1) * rate / (last - first);
}

}  // namespace reelvista::test
