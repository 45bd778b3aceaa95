#pragma once

#include <gst/check/gstharness.h>
#include <gst/gst.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "playback/core/GstHandles.h"

namespace reelvista::test {

struct HarnessTeardown {
    void operator()(GstHarness* harness) const { gst_harness_teardown(harness); }
};
using HarnessPtr = std::unique_ptr<GstHarness, HarnessTeardown>;

using Bytes = std::vector<std::uint8_t>;

// Raw interleaved audio caps for the harness.
std::string rawAudioCaps(const char* format, int channels, int rate = 8000);

// A new buffer holding a copy of the bytes (a buffer without memory when they are empty).
GstBuffer* bufferOf(const Bytes& bytes);
Bytes bytesOf(GstBuffer* buffer);

// The bytes of the values as they lie in memory.
template <typename T>
Bytes bytesOfValues(std::initializer_list<T> values) {
    Bytes bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

// Sets the pipeline playing and waits for its end; returns the first error's text, or an
// empty text when it reached the end of the stream.
std::string playToEnd(GstElement* pipeline);

// Frames of 16-bit stereo samples, and how many of them have equal left and right samples.
struct FrameCount {
    std::size_t frames = 0;
    std::size_t equal = 0;
};
FrameCount countEqualFrames(const std::uint8_t* data, std::size_t bytes);

}  // namespace reelvista::test
