#pragma once

#include <atomic>
#include <memory>

#include "playback/core/GstHandles.h"

namespace reelvista::test {

// An audio sink that keeps real time and measures the tone on each of its two channels:
// the frequency of each channel over the last tenth of a second, from its zero crossings.
class ToneProbe {
  public:
    ToneProbe();

    // A new sink bin that reports to this probe (one per graph activation).
    ElementPtr makeSink();

    double leftHz() const { return left_.load(); }
    double rightHz() const { return right_.load(); }

  private:
    static void onHandoff(GstElement* sink, GstBuffer* buffer, GstPad* pad, gpointer self);

    struct Window {
        long samples = 0;
        long leftCrossings = 0;
        long rightCrossings = 0;
        float lastLeft = 0;
        float lastRight = 0;
    };
    Window window_;  // touched by the streaming thread only
    std::atomic<double> left_{0};
    std::atomic<double> right_{0};
};

}  // namespace reelvista::test
