// The balancer element through its pads.
#include <gtest/gtest.h>

#include "playback/balancer/BalancerControl.h"
#include "playback/balancer/BalancerRegistration.h"
#include "playback/balancer/TBalancerFilter.h"
#include "tests/balancer/BalancerTestSupport.h"

namespace {

using namespace reelvista;
using namespace reelvista::test;

// Pushes small buffers through the element in a harness and compares the bytes that come out, then
// checks when buffers are copied, how the mode property reads back and which caps the pads take.
// Samples are handled in pairs whatever the channel count: kLeft puts the second sample of a pair
// over the first, and kRight the first over the second. The case tables drive the copy and caps
// tests, with names that become the test names.
constexpr std::uint8_t kStereo = 0, kLeft = 1, kRight = 2;

// The source caps must be set before the first push, because the element learns the sample format
// from them.
HarnessPtr balancerHarness(const std::string& caps) {
    EXPECT_TRUE(registerBalancerElement());
    HarnessPtr harness(gst_harness_new(kBalancerFactoryName));
    gst_harness_set_src_caps_str(harness.get(), caps.c_str());
    return harness;
}

// The reference is good only while the harness lives, as the harness owns the element.
TBalancerFilter& filterOf(GstHarness* harness) {
    return *asBalancerFilter(harness->element);
}

// Input and expected output are plain bytes in memory order, so samples of any width fit the same
// table.
struct CopyCase {
    const char* name;
    const char* format;
    int channels;
    Bytes input;
    std::uint8_t mode;
    Bytes expected;
};
void PrintTo(const CopyCase& c, std::ostream* out) {
    *out << c.name;
}

class BalancerCopy : public ::testing::TestWithParam<CopyCase> {};

// The mode is set before the push, so the whole buffer is handled in it.
TEST_P(BalancerCopy, ChangesEachBufferAsItsModeSays) {
    const CopyCase& c = GetParam();
    HarnessPtr harness = balancerHarness(rawAudioCaps(c.format, c.channels));
    SetChannelMode(filterOf(harness.get()), c.mode);

    const BufferPtr out(gst_harness_push_and_pull(harness.get(), bufferOf(c.input)));
    ASSERT_TRUE(out);
    EXPECT_EQ(bytesOf(out.get()), c.expected);
}

const Bytes kU8 = {10, 20, 30, 40};
const Bytes kTwelve = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const Bytes kFloats = bytesOfValues<float>({0.25f, -0.5f, 1.0f, 2.0f});
// Doubles come out unchanged in both modes, unlike 32-bit floats: their cases expect the input
// itself.
const Bytes kDoubles = bytesOfValues<double>({0.25, -0.5, 1.0, 2.0});

// The sample width decides how many bytes move. In S24LE left, bytes 4 5 6 replace 1 2 3, and 10
// 11 12 replace 7 8 9. What does not fill a pair stays: three mono S16LE samples give 3 4 3 4 and
// then the untouched 5 6, and the same six bytes in stereo are one frame and a part. Six channels
// are three pairs, so 1 2 3 4 5 6 becomes 2 2 4 4 6 6.
INSTANTIATE_TEST_SUITE_P(
    Frames, BalancerCopy,
    ::testing::Values(
        CopyCase{"u8_left", "U8", 2, kU8, kLeft, {20, 20, 40, 40}},
        CopyCase{"u8_right", "U8", 2, kU8, kRight, {10, 10, 30, 30}},
        CopyCase{"u8_stereo", "U8", 2, kU8, kStereo, kU8},
        CopyCase{"u8_mode_7_is_stereo", "U8", 2, kU8, 7, kU8},
        CopyCase{"s16_left", "S16LE", 2, {1, 2, 3, 4, 5, 6, 7, 8}, kLeft, {3, 4, 3, 4, 7, 8, 7, 8}},
        CopyCase{
            "s16_right", "S16LE", 2, {1, 2, 3, 4, 5, 6, 7, 8}, kRight, {1, 2, 1, 2, 5, 6, 5, 6}},
        CopyCase{
            "s24_left", "S24LE", 2, kTwelve, kLeft, {4, 5, 6, 4, 5, 6, 10, 11, 12, 10, 11, 12}},
        CopyCase{"s24_right", "S24LE", 2, kTwelve, kRight, {1, 2, 3, 1, 2, 3, 7, 8, 9, 7, 8, 9}},
        CopyCase{"s32_left", "S32LE", 2, {1, 2, 3, 4, 5, 6, 7, 8}, kLeft, {5, 6, 7, 8, 5, 6, 7, 8}},
        CopyCase{"s24_in_32_copies_four_bytes",
                 "S24_32LE",
                 2,
                 {1, 2, 3, 4, 5, 6, 7, 8},
                 kRight,
                 {1, 2, 3, 4, 1, 2, 3, 4}},
        CopyCase{"f32_left", "F32LE", 2, kFloats, kLeft,
                 bytesOfValues<float>({-0.5f, -0.5f, 2.0f, 2.0f})},
        CopyCase{"f32_right", "F32LE", 2, kFloats, kRight,
                 bytesOfValues<float>({0.25f, 0.25f, 1.0f, 1.0f})},
        CopyCase{"f64_left_untouched", "F64LE", 2, kDoubles, kLeft, kDoubles},
        CopyCase{"f64_right_untouched", "F64LE", 2, kDoubles, kRight, kDoubles},
        CopyCase{"mono_paired_left", "U8", 1, {1, 2, 3, 4, 5, 6}, kLeft, {2, 2, 4, 4, 6, 6}},
        CopyCase{"mono_paired_right", "U8", 1, {1, 2, 3, 4, 5, 6}, kRight, {1, 1, 3, 3, 5, 5}},
        CopyCase{"mono_odd_sample_left_alone",
                 "S16LE",
                 1,
                 {1, 2, 3, 4, 5, 6},
                 kLeft,
                 {3, 4, 3, 4, 5, 6}},
        CopyCase{"six_channels_paired", "U8", 6, {1, 2, 3, 4, 5, 6}, kLeft, {2, 2, 4, 4, 6, 6}},
        CopyCase{
            "trailing_part_untouched", "S16LE", 2, {1, 2, 3, 4, 5, 6}, kRight, {1, 2, 1, 2, 5, 6}},
        CopyCase{"empty_buffer", "S16LE", 2, {}, kLeft, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// In stereo the element passes buffers on as they are, without asking for write access, so
// a buffer still held elsewhere is neither copied nor changed. A mode that changes data gets
// a writable buffer: the same one when nobody else holds it, a copy otherwise.
TEST(BalancerElement, WritesOnlyIntoBuffersItMayChange) {
    HarnessPtr harness = balancerHarness(rawAudioCaps("S16LE", 2));
    const Bytes input = {1, 2, 3, 4};
    // This reference is kept through the test. A push takes over the reference it is given, so the
    // pushes below hand in an extra one, and the buffer then has two holders and is not writable.
    const BufferPtr held(bufferOf(input));

    const BufferPtr stereo(gst_harness_push_and_pull(harness.get(), gst_buffer_ref(held.get())));
    EXPECT_EQ(stereo.get(), held.get());
    EXPECT_EQ(bytesOf(held.get()), input);

    SetChannelMode(filterOf(harness.get()), kLeft);
    const BufferPtr copied(gst_harness_push_and_pull(harness.get(), gst_buffer_ref(held.get())));
    // The change had to go into a copy, and the held buffer must still have its old bytes.
    EXPECT_NE(copied.get(), held.get());
    EXPECT_EQ(bytesOf(copied.get()), (Bytes{3, 4, 3, 4}));
    EXPECT_EQ(bytesOf(held.get()), input);

    // A plain pointer, because the push takes the only reference. With no other holder the buffer
    // is writable, and the same one must come back with changed bytes.
    GstBuffer* unshared = bufferOf(input);
    const BufferPtr inPlace(gst_harness_push_and_pull(harness.get(), unshared));
    EXPECT_EQ(inPlace.get(), unshared);
    EXPECT_EQ(bytesOf(inPlace.get()), (Bytes{3, 4, 3, 4}));
}

TEST(BalancerElement, ChannelModePropertyTakesNicksAndReadsBack) {
    ASSERT_TRUE(registerBalancerElement());
    const ElementPtr element =
        adoptFloating(gst_element_factory_make(kBalancerFactoryName, nullptr));
    TBalancerFilter& filter = *asBalancerFilter(element.get());
    EXPECT_EQ(GetChannelMode(filter), kStereo);

    // The property takes an enum nick or its number as text. Stereo comes after right, so
    // returning to the default is tested as a real change.
    const std::pair<const char*, std::uint8_t> settings[] = {
        {"left", kLeft}, {"right", kRight}, {"stereo", kStereo}, {"1", kLeft}, {"2", kRight}};
    for (const auto& [text, mode] : settings) {
        gst_util_set_object_arg(G_OBJECT(element.get()), kChannelModeProperty, text);
        EXPECT_EQ(GetChannelMode(filter), mode) << text;
        // Starts at -1, which is no mode, so a property that was not read cannot match.
        gint read = -1;
        g_object_get(element.get(), kChannelModeProperty, &read, nullptr);
        EXPECT_EQ(read, mode) << text;
    }

    // A number outside the enum reads back through the property as stereo, in line with how
    // buffers are treated in mode 7.
    SetChannelMode(filter, 7);
    gint read = -1;
    g_object_get(element.get(), kChannelModeProperty, &read, nullptr);
    EXPECT_EQ(read, kStereo);
}

struct CapsCase {
    const char* name;
    const char* caps;
    bool accepted;
};
void PrintTo(const CapsCase& c, std::ostream* out) {
    *out << c.name;
}

class BalancerCaps : public ::testing::TestWithParam<CapsCase> {};

// Asks each pad in two ways that must agree: whether it accepts these exact caps, and what is left
// of its possible caps when filtered by them, which is empty for a type it cannot take. The
// element is linked to nothing, so no peer narrows the answer.
TEST_P(BalancerCaps, NegotiatesInterleavedRawAudioOnly) {
    const CapsCase& c = GetParam();
    ASSERT_TRUE(registerBalancerElement());
    const ElementPtr element =
        adoptFloating(gst_element_factory_make(kBalancerFactoryName, nullptr));
    const CapsPtr caps(gst_caps_from_string(c.caps));
    ASSERT_TRUE(caps);
    for (const char* padName : {"sink", "src"}) {
        const PadPtr pad(gst_element_get_static_pad(element.get(), padName));
        EXPECT_EQ(bool(gst_pad_query_accept_caps(pad.get(), caps.get())), c.accepted) << padName;
        const CapsPtr possible(gst_pad_query_caps(pad.get(), caps.get()));
        EXPECT_EQ(!gst_caps_is_empty(possible.get()), c.accepted) << padName;
    }
}

// The non-interleaved case differs from s16_stereo only in its layout, so the layout alone must
// cause the refusal. The accepted cases vary sample format, byte order, rate and channel count.
INSTANTIATE_TEST_SUITE_P(
    Types, BalancerCaps,
    ::testing::Values(
        CapsCase{"s16_stereo",
                 "audio/x-raw, format=S16LE, rate=44100, channels=2, layout=interleaved", true},
        CapsCase{"f64_big_endian_six_channels",
                 "audio/x-raw, format=F64BE, rate=96000, channels=6, layout=interleaved", true},
        CapsCase{"u8_mono", "audio/x-raw, format=U8, rate=8000, channels=1, layout=interleaved",
                 true},
        CapsCase{"non_interleaved",
                 "audio/x-raw, format=S16LE, rate=44100, channels=2, layout=non-interleaved",
                 false},
        CapsCase{"mpeg_audio", "audio/mpeg, mpegversion=1, layer=3, rate=44100, channels=2", false},
        CapsCase{"ac3", "audio/x-ac3, rate=48000, channels=6", false},
        CapsCase{"video", "video/x-raw, format=I420, width=320, height=240, framerate=25/1",
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
