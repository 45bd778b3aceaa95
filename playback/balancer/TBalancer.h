#pragma once

#include <string>

#include "playback/balancer/GraphComponent.h"
#include "playback/balancer/TAudioChannel.h"
#include "playback/balancer/TBalancerFilter.h"
#include "playback/core/GstHandles.h"

namespace reelvista {

// The balancer component: owns the balancer element for one activation of the graph it is
// attached to, and keeps the channel mode chosen by the user. A new element always starts in
// acStereo, whatever AudioChannel holds.
class TBalancer final : public FilterProvider {
  public:
    // `name` is the component's name; the element it creates carries it as its own name.
    explicit TBalancer(std::string name);
    ~TBalancer();
    TBalancer(const TBalancer&) = delete;
    TBalancer& operator=(const TBalancer&) = delete;

    GraphComponent* FilterGraph() const { return graph_; }
    // Takes the balancer off the attached graph's list and puts it on the new one's.
    void setFilterGraph(GraphComponent* graph);
    // The attached graph is being destroyed: forget it without taking the balancer off.
    void graphDestroyed(const GraphComponent& graph);

    TAudioChannel AudioChannel() const { return audioChannel_; }
    // Stores the mode and passes it to the current element, if there is one.
    void setAudioChannel(TAudioChannel mode);

    // The current element, or null between activations.
    TBalancerFilter* currentFilter() const;

    GstElement* filter() override { return element_.get(); }
    std::string name() const override;
    void notify(Notice notice) override;

  private:
    void createFilter();

    std::string componentName_;
    GraphComponent* graph_ = nullptr;
    ElementPtr element_;
    TAudioChannel audioChannel_ = TAudioChannel::acStereo;
};

}  // namespace reelvista
