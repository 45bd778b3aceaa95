#pragma once

#include <atomic>
#include <memory>

#include "playback/core/GstHandles.h"

namespace reelvista::test {

// An audio sink that keeps real time and measures the tone on each of its two channels:
// the frequency of each channel over the last tenth of a second, from the time between its
// first and last rising zero crossings there (each placed between its two samples), which
// is exact to a small part of a percent for a steady tone.
class ToneProbe {
  public:
    ToneProbe();

    // A new sink bin that reports to this probe (one per graph activation).
    ElementPtr makeSink();

    double leftHz() const { return left_.load(); }
    double rightHz() const { return right_.load(); }

  private:
    static void onHandoff(GstElement* sink, GstBuffer* buffer, GstPad* pad, gpointer self);

    struct Crossings {
        long count = 0;
        double first = 0;  // in samples from the window's start
        double last = 0;
        float previous = 0;

        void take(float sample, double at);
        double hertz(int rate) const;
    };
    struct Window {
        long samples = 0;
        Crossings left;
        Crossings right;
    };
    Window window_;  // touched by the streaming thread only
    std::atomic<double> left_{0};
    std::atomic<double> right_{0};
};

}  // namespace reelvista::test
