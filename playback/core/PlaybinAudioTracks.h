#pragma once

#include <functional>

#include "playback/core/AudioTracks.h"
#include "playback/core/PipelineCommands.h"

namespace reelvista::playback {

// The audio streams of the file playbin plays (its n-audio and current-audio). A switch is
// followed by a flushing seek to where the item is (resync): without it the old stream's
// queued second would play out first. playbin answers these under the lock it holds while a
// source opens: while the pipeline's worker is busy, the last answers stand and a switch
// goes to the worker behind what it does. Choosing the stream that plays changes nothing.
class PlaybinAudioTracks : public AudioTracks {
  public:
    // playbin and commands: not owned, outlive this object. resync: asks for the flush after
    // a switch.
    PlaybinAudioTracks(GstElement* playbin, PipelineCommands& commands,
                       std::function<void()> resync);

    QList<AudioTrackInfo> tracks() const override;
    int current() const override;
    bool select(int index) override;

  private:
    GstElement* playbin_;
    PipelineCommands& commands_;
    std::function<void()> resync_;
    mutable QList<AudioTrackInfo> tracks_;
    mutable int current_ = -1;
};

}  // namespace reelvista::playback
