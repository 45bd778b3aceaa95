#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace reelvista {

// Applies a channel mode byte (a TAudioChannel value) to interleaved samples in place.
// Samples are taken in pairs from the start of the data, whatever the channel count: in
// acLeft the first sample of each pair is overwritten with the second, in acRight the second
// with the first. It is a plain byte copy, so the sample encoding does not matter. Widths
// other than 8, 16, 24 and 32 bits, any other mode, and a trailing part shorter than one pair
// are left as they are.
void copyChannel(std::span<std::byte> data, unsigned bitsPerSample, std::uint8_t mode);

}  // namespace reelvista
