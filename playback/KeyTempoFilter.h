#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "playback/balancer/GraphComponent.h"
#include "playback/core/GstHandles.h"

namespace reelvista::playback {

// SoundTouch's time stretcher and pitch shifter (GStreamer's `pitch`) as an element the graph
// puts in front of its audio sink: `audioconvert ! pitch ! audioconvert`, so it takes and
// gives whatever format the elements on either side speak. It plays a rate seek's segment at
// the new rate without changing the pitch (the tempo), and shifts the pitch by the factor set
// here (the key). One element for each pipeline it joins.
class KeyTempoFilter final : public FilterProvider {
  public:
    KeyTempoFilter();
    KeyTempoFilter(const KeyTempoFilter&) = delete;
    KeyTempoFilter& operator=(const KeyTempoFilter&) = delete;
    ~KeyTempoFilter();

    // False when GStreamer's `pitch` is not installed.
    static bool available();

    // The ratio of the frequencies heard to those of the sound that comes in; applies to the
    // element in the graph from its next buffer on, and to each new one.
    void setPitch(double factor);
    double pitch() const { return pitch_->load(); }

    GstElement* filter() override { return element_.get(); }
    std::string name() const override { return "Reelvista key and tempo"; }
    void notify(Notice notice) override;

  private:
    void createElement();

    ElementPtr element_;
    // Shared with the streaming thread, which hands it to the element between two buffers:
    // SoundTouch's settings are not to be changed while it works on one.
    std::shared_ptr<std::atomic<double>> pitch_ = std::make_shared<std::atomic<double>>(1.0);
};

}  // namespace reelvista::playback
