#pragma once

#include <cstdint>

namespace reelvista {

// The karaoke channel mode: which sample of each two-sample frame is heard on both outputs.
// It travels as one byte; a byte outside these values behaves like acStereo.
enum class TAudioChannel : std::uint8_t {
    acStereo = 0,  // both channels as they are
    acLeft = 1,    // the first sample of each frame takes the second's value
    acRight = 2,   // the second sample of each frame takes the first's value
};

}  // namespace reelvista
