#include "app/AudioPath.h"

#include "app/Player.h"
#include "playback/GstMediaGraph.h"

namespace reelvista::app {

AudioPath::AudioPath(playback::GstMediaGraph& graph, Player& player, QObject* parent)
    : QObject(parent), graph_(graph) {
    setObjectName(QStringLiteral("AudioPath"));
    connect(&player, &Player::itemPreparing, this, &AudioPath::detach);
    connect(&player, &Player::itemRendering, this, &AudioPath::attach);
}

AudioPath::~AudioPath() {
    detach();
}

void AudioPath::detach() {
    slots_.detach();
    balancer_.setFilterGraph(nullptr);
}

void AudioPath::attach(const ItemRendering& rendering) {
    if (rendering.capabilities.dvdNavigation)
        return;  // the DVD's graph is its own
    // Several audio streams play through the slots; one stream through the balancer, where
    // the item's kind plays through it.
    if (rendering.multiStream)
        slots_.attach(graph_);
    else if (rendering.capabilities.balancer)
        balancer_.setFilterGraph(&graph_);
}

}  // namespace reelvista::app
