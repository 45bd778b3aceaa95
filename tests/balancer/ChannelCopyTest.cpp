// The channel copy on its own, against a frame-by-frame model, at every length and alignment
// around the sizes where its word and block steps change.
#include <gtest/gtest.h>

#include <random>

#include "playback/balancer/ChannelCopy.h"
#include "tests/balancer/BalancerTestSupport.h"

namespace {

using reelvista::copyChannel;
using reelvista::test::Bytes;

// The plainest form of the copy, one byte at a time: mode 1 writes each frame's second sample over
// its first, mode 2 the first over the second, and other modes change nothing.
Bytes model(Bytes data, unsigned bits, std::uint8_t mode) {
    // Widths other than these four leave the data as it was; the 20 and 64 bit cases rely on it.
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return data;
    const std::size_t width = bits / 8;
    // Only whole frames are changed. With 16 bits and 10 bytes, the frames at 0 and 4 are copied
    // and the last two bytes stay.
    for (std::size_t at = 0; at + 2 * width <= data.size(); at += 2 * width) {
        for (std::size_t i = 0; i < width; ++i) {
            if (mode == 1)
                data[at + i] = data[at + width + i];
            if (mode == 2)
                data[at + width + i] = data[at + i];
        }
    }
    return data;
}

class ChannelCopyModel : public ::testing::TestWithParam<unsigned> {};

TEST_P(ChannelCopyModel, MatchesFrameByFrameCopyAndStaysInsideTheData) {
    const unsigned bits = GetParam();
    constexpr std::size_t kGuard = 16;
    // Seeded with the width, so a failing case comes back with the same bytes on the next run.
    std::mt19937 random(bits);
    // 0 and 7 are modes that must leave the data unchanged.
    for (std::uint8_t mode : {0, 1, 2, 7}) {
        for (std::size_t length = 0; length <= 100; ++length) {
            for (std::size_t offset = 0; offset < 8; ++offset) {
                // The offset shifts the start through eight alignments, with 16 spare bytes on
                // either side.
                Bytes memory(kGuard + offset + length + kGuard);
                for (auto& b : memory)
                    b = static_cast<std::uint8_t>(random());
                const Bytes data(memory.begin() + kGuard + offset,
                                 memory.begin() + kGuard + offset + length);
                Bytes expected = memory;
                const Bytes changed = model(data, bits, mode);
                std::copy(changed.begin(), changed.end(), expected.begin() + kGuard + offset);

                copyChannel({reinterpret_cast<std::byte*>(memory.data()) + kGuard + offset, length},
                            bits, mode);
                // Compares the guard bytes too, so a write before or behind the data fails as
                // well.
                ASSERT_EQ(memory, expected)
                    << "mode " << int(mode) << ", length " << length << ", offset " << offset;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, ChannelCopyModel, ::testing::Values(8u, 16u, 20u, 24u, 32u, 64u),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

}  // namespace
