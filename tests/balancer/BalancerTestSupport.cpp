/*
 * Carries buffers, caps and whole pipelines between GStreamer and the plain values a test can
 * compare. Bytes go into a buffer and come back out as copies, so neither side depends on the
 * other's memory. Pipelines are run to their end or first error, and what they played is judged by
 * counting the frames whose two samples agree.
 */
#include "tests/balancer/BalancerTestSupport.h"

#include <cstring>

namespace reelvista::test {

std::string rawAudioCaps(const char* format, int channels, int rate) {
    std::string caps = std::string("audio/x-raw, format=") + format +
                       ", rate=" + std::to_string(rate) + ", channels=" + std::to_string(channels) +
                       ", layout=interleaved";
    // Raw audio caps with more than two channels need a channel mask; 0 stands for channels
    // without positions.
    if (channels > 2)
        caps += ", channel-mask=(bitmask)0";
    return caps;
}

GstBuffer* bufferOf(const Bytes& bytes) {
    if (bytes.empty())
        return gst_buffer_new();
    return gst_buffer_new_memdup(bytes.data(), bytes.size());
}

Bytes bytesOf(GstBuffer* buffer) {
    Bytes bytes(gst_buffer_get_size(buffer));
    if (!bytes.empty())
        gst_buffer_extract(buffer, 0, bytes.data(), bytes.size());
    return bytes;
}

std::string playToEnd(GstElement* pipeline) {
    const BusPtr bus(gst_element_get_bus(pipeline));
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // Waits at most 20 seconds, so a pipeline that hangs fails the test with a text instead of
    // blocking it.
    const MessagePtr message(gst_bus_timed_pop_filtered(
        bus.get(), 20 * GST_SECOND,
        static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    std::string result;
    if (!message) {
        result = "no end of stream in time";
    } else if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message.get(), &error, nullptr);
        result = error ? error->message : "unknown error";
        g_clear_error(&error);
    }
    // Done on each outcome, since a pipeline has to be back in the NULL state before it is
    // released.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return result;
}

FrameCount countEqualFrames(const std::uint8_t* data, std::size_t bytes) {
    FrameCount count;
    // Four bytes make a frame, and an incomplete one at the end is not counted: 10 bytes give 2
    // frames.
    for (std::size_t at = 0; at + 4 <= bytes; at += 4) {
        ++count.frames;
        if (std::memcmp(data + at, data + at + 2, 2) == 0)
            ++count.equal;
    }
    return count;
}

}  // namespace reelvista::test
