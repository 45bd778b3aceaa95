#pragma once

#include <functional>

#include "playback/core/AudioTracks.h"

typedef struct _GstElement GstElement;

namespace reelvista::playback {

// The audio streams of the file playbin plays (its n-audio and current-audio). A switch is
// followed by a flushing seek to where the item is (resync): without it the old stream's
// queued second would play out first.
class PlaybinAudioTracks : public AudioTracks {
  public:
    // playbin: not owned, outlives this object. resync: asks for the flush after a switch.
    PlaybinAudioTracks(GstElement* playbin, std::function<void()> resync);

    QList<AudioTrackInfo> tracks() const override;
    int current() const override;
    bool select(int index) override;

  private:
    GstElement* playbin_;
    std::function<void()> resync_;
};

}  // namespace reelvista::playback
