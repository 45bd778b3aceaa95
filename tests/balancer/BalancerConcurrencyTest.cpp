// The mode changes on another thread while buffers flow: every buffer comes out wholly in one
// mode.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <set>
#include <thread>

#include "playback/balancer/BalancerControl.h"
#include "playback/balancer/BalancerRegistration.h"
#include "playback/balancer/TBalancerFilter.h"
#include "tests/balancer/BalancerTestSupport.h"

namespace {

using namespace reelvista;
using namespace reelvista::test;

// One thread keeps changing the channel mode while the test thread pushes identical stereo buffers
// through a harness and classifies each one that comes out. Left samples are 0x11 bytes and right
// samples 0x22, so any frame shows which mode handled it. A buffer whose frames disagree was split
// between two modes and fails the test. The atomic flowing ends the second thread, which is joined
// before the outcomes are counted.
constexpr std::size_t kFrames = 4096;
constexpr std::uint8_t kLeftByte = 0x11, kRightByte = 0x22;

enum class Outcome { stereo, left, right, split };

// Takes the mode from frame 0 and then demands the same pattern of every later frame. 11 11 22 22
// is stereo, 22 22 22 22 is left (the right sample copied over the left one), and 11 11 11 11 is
// right. The buffer must hold at least 4 * kFrames bytes, as its size is not looked at.
Outcome outcomeOf(GstBuffer* buffer) {
    const Bytes bytes = bytesOf(buffer);
    const auto frameIs = [&](std::size_t frame, std::uint8_t left, std::uint8_t right) {
        const std::uint8_t* f = bytes.data() + 4 * frame;
        return f[0] == left && f[1] == left && f[2] == right && f[3] == right;
    };
    Outcome outcome = frameIs(0, kLeftByte, kRightByte)    ? Outcome::stereo
                      : frameIs(0, kRightByte, kRightByte) ? Outcome::left
                      : frameIs(0, kLeftByte, kLeftByte)   ? Outcome::right
                                                           : Outcome::split;
    const std::array<std::uint8_t, 2> expected =
        outcome == Outcome::stereo ? std::array{kLeftByte, kRightByte}
        : outcome == Outcome::left ? std::array{kRightByte, kRightByte}
                                   : std::array{kLeftByte, kLeftByte};
    for (std::size_t frame = 1; frame < kFrames && outcome != Outcome::split; ++frame) {
        if (!frameIs(frame, expected[0], expected[1]))
            outcome = Outcome::split;
    }
    return outcome;
}

TEST(BalancerConcurrency, ModeChangesWhileBuffersFlowNeverSplitABuffer) {
    ASSERT_TRUE(registerBalancerElement());
    HarnessPtr harness(gst_harness_new(kBalancerFactoryName));
    gst_harness_set_src_caps_str(harness.get(), rawAudioCaps("S16LE", 2).c_str());
    TBalancerFilter& filter = *asBalancerFilter(harness->element);

    Bytes frames(4 * kFrames);
    for (std::size_t at = 0; at < frames.size(); at += 4) {
        frames[at] = frames[at + 1] = kLeftByte;
        frames[at + 2] = frames[at + 3] = kRightByte;
    }

    std::atomic<bool> flowing{true};
    std::thread userInterface([&] {
        // Four settings give three outcomes, because 7 names no mode and passes the buffer on as
        // stereo does.
        const std::uint8_t modes[] = {0, 1, 2, 7};
        for (std::size_t i = 0; flowing; ++i) {
            SetChannelMode(filter, modes[i % 4]);
            std::this_thread::yield();
        }
    });

    std::set<Outcome> seen;
    std::size_t pushed = 0;
    // Pushes at least 2000 buffers, then goes on until all three outcomes were seen, with 100000
    // as the limit on a machine that seldom switches threads.
    for (; pushed < 2000 || (seen.size() < 3 && pushed < 100000); ++pushed) {
        const BufferPtr out(gst_harness_push_and_pull(harness.get(), bufferOf(frames)));
        ASSERT_TRUE(out);
        const Outcome outcome = outcomeOf(out.get());
        ASSERT_NE(outcome, Outcome::split) << "buffer " << pushed;
        seen.insert(outcome);
    }
    flowing = false;
    userInterface.join();

    // The changes really did happen while the buffers flowed.
    EXPECT_GE(seen.size(), 2u) << pushed << " buffers";
}

}  // namespace
