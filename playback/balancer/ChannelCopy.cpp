#include "playback/balancer/ChannelCopy.h"

#include <bit>
#include <cstring>

#include "playback/balancer/TAudioChannel.h"

namespace reelvista {
namespace {

// Frames of 2, 4 or 8 bytes are handled a 64-bit word at a time: a native load of the word
// holds whole frames, each with its first sample in the low half on little-endian machines.
using Word = std::uint64_t;
using Block = Word __attribute__((vector_size(32)));

constexpr Word lowHalves(unsigned width) {
    const Word half = (Word{1} << (8 * width)) - 1;
    Word mask = 0;
    for (unsigned shift = 0; shift < 64; shift += 16 * width)
        mask |= half << shift;
    return mask;
}

// Copies the high half of every frame over its low half, or the low half over the high half.
template <unsigned Width, bool FillLow, typename V>
[[gnu::always_inline]] inline void mixHalves(V& v) {
    constexpr Word low = lowHalves(Width);
    constexpr unsigned shift = 8 * Width;
    if constexpr (FillLow) {
        v = ((v >> shift) & low) | (v & ~low);
    } else {
        v = ((v << shift) & ~low) | (v & low);
    }
}

template <unsigned Width, bool SecondOverFirst>
[[gnu::always_inline]] inline void copyPairedWords(std::byte* data, std::size_t bytes) {
    constexpr bool fillLow = SecondOverFirst == (std::endian::native == std::endian::little);
    std::size_t at = 0;
    for (; at + sizeof(Block) <= bytes; at += sizeof(Block)) {
        Block block;
        std::memcpy(&block, data + at, sizeof block);
        mixHalves<Width, fillLow>(block);
        std::memcpy(data + at, &block, sizeof block);
    }
    for (; at + sizeof(Word) <= bytes; at += sizeof(Word)) {
        Word word;
        std::memcpy(&word, data + at, sizeof word);
        mixHalves<Width, fillLow>(word);
        std::memcpy(data + at, &word, sizeof word);
    }
    for (; at < bytes; at += 2 * Width) {
        std::byte* frame = data + at;
        if constexpr (SecondOverFirst) {
            std::memcpy(frame, frame + Width, Width);
        } else {
            std::memcpy(frame + Width, frame, Width);
        }
    }
}

template <bool SecondOverFirst>
[[gnu::always_inline]] inline void copyPackedTriples(std::byte* data, std::size_t bytes) {
    for (std::size_t at = 0; at < bytes; at += 6) {
        std::byte* frame = data + at;
        if constexpr (SecondOverFirst) {
            std::memcpy(frame, frame + 3, 3);
        } else {
            std::memcpy(frame + 3, frame, 3);
        }
    }
}

template <bool SecondOverFirst>
[[gnu::always_inline]] inline void copyFrames(std::byte* data, std::size_t bytes, unsigned width) {
    switch (width) {
        case 1:
            copyPairedWords<1, SecondOverFirst>(data, bytes);
            break;
        case 2:
            copyPairedWords<2, SecondOverFirst>(data, bytes);
            break;
        case 3:
            copyPackedTriples<SecondOverFirst>(data, bytes);
            break;
        case 4:
            copyPairedWords<4, SecondOverFirst>(data, bytes);
            break;
    }
}

}  // namespace

// The helpers above are inlined here, so the AVX2 clone runs them on whole 32-byte blocks.
__attribute__((target_clones("avx2", "default"))) void copyChannel(std::span<std::byte> data,
                                                                   unsigned bitsPerSample,
                                                                   std::uint8_t mode) {
    if (bitsPerSample != 8 && bitsPerSample != 16 && bitsPerSample != 24 && bitsPerSample != 32)
        return;
    const unsigned width = bitsPerSample / 8;
    const std::size_t frameBytes = 2 * width;
    const std::size_t wholeFrames = data.size() - data.size() % frameBytes;
    switch (static_cast<TAudioChannel>(mode)) {
        case TAudioChannel::acLeft:
            copyFrames<true>(data.data(), wholeFrames, width);
            break;
        case TAudioChannel::acRight:
            copyFrames<false>(data.data(), wholeFrames, width);
            break;
        default:
            break;
    }
}

}  // namespace reelvista
