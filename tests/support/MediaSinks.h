#pragma once

#include <gst/gst.h>

#include "playback/core/GstHandles.h"

namespace reelvista::test {

// A sink that drops what it gets but keeps real time, so media plays at its own speed.
inline ElementPtr timedFakeSink() {
    auto sink = adoptFloating(gst_element_factory_make("fakesink", nullptr));
    g_object_set(sink.get(), "sync", TRUE, nullptr);
    return sink;
}

}  // namespace reelvista::test
