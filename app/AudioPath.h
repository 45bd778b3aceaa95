#pragma once

#include <QObject>

#include "app/DecoderSetUp.h"
#include "playback/balancer/TBalancer.h"

namespace reelvista::playback {
class GstMediaGraph;
}

namespace reelvista::app {

class Player;
struct ItemRendering;

// What joins each item's graph on the sound's way: the decoder slots for a file with several
// audio streams, the channel balancer `Bal_KTV1` for one stream of a kind that plays through
// it; neither for a DVD. It follows the player's items by itself.
class AudioPath : public QObject {
    Q_OBJECT
  public:
    AudioPath(playback::GstMediaGraph& graph, Player& player, QObject* parent = nullptr);
    ~AudioPath() override;

    TBalancer& balancer() { return balancer_; }
    DecoderSlots& decoderSlots() { return slots_; }

  private:
    void detach();
    void attach(const ItemRendering& rendering);

    playback::GstMediaGraph& graph_;
    TBalancer balancer_{"Bal_KTV1"};
    DecoderSlots slots_;
};

}  // namespace reelvista::app
