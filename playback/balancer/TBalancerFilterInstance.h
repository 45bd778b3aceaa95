#pragma once

// The balancer element's instance layout, shared by the element and its control operations.
#include <gst/audio/gstaudiofilter.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "playback/balancer/TAudioChannel.h"
#include "playback/core/GstHandles.h"

namespace reelvista {

// The C++ part of the element, built in instance init and destroyed in finalize.
struct BalancerFilterState {
    // Written from any thread; read once per buffer by the streaming thread.
    std::atomic<std::uint8_t> channelMode{static_cast<std::uint8_t>(TAudioChannel::acStereo)};
    // The mode of the buffer being processed: streaming thread only.
    std::uint8_t bufferMode = static_cast<std::uint8_t>(TAudioChannel::acStereo);

    std::mutex preferredLock;
    CapsPtr preferredType;
};

}  // namespace reelvista

struct TBalancerFilter {
    GstAudioFilter parent;
    reelvista::BalancerFilterState state;
};

struct TBalancerFilterClass {
    GstAudioFilterClass parent_class;
};
