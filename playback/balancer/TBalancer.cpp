/*
 * Ties the life of one balancer element to the graph's activations. The constructor makes the
 * first element; "removed" drops it and the next "adding" makes another. Attaching and detaching
 * go through the graph, which calls back into notify, so the element can change during those
 * calls.
 */
#include "playback/balancer/TBalancer.h"

#include <utility>

#include "playback/balancer/BalancerControl.h"
#include "playback/balancer/BalancerRegistration.h"

namespace reelvista {

TBalancer::TBalancer(std::string name) : componentName_(std::move(name)) {
    createFilter();
}

// Takes the balancer off the graph's list before it dies. A graph that goes first must have called
// graphDestroyed, or this would use a dangling pointer.
TBalancer::~TBalancer() {
    setFilterGraph(nullptr);
}

void TBalancer::setFilterGraph(GraphComponent* graph) {
    if (graph == graph_)
        return;
    if (graph_)
        graph_->removeProvider(*this);
    if (graph)
        graph->insertProvider(*this);
    graph_ = graph;
}

void TBalancer::graphDestroyed(const GraphComponent& graph) {
    if (&graph == graph_)
        graph_ = nullptr;
}

void TBalancer::setAudioChannel(TAudioChannel mode) {
    audioChannel_ = mode;
    if (TBalancerFilter* current = currentFilter())
        SetChannelMode(*current, static_cast<std::uint8_t>(mode));
}

TBalancerFilter* TBalancer::currentFilter() const {
    return asBalancerFilter(element_.get());
}

std::string TBalancer::name() const {
    return "Reelvista audio channel balancer";
}

void TBalancer::notify(Notice notice) {
    switch (notice) {
        case Notice::adding:
            // On the first activation the constructor's element is still there and is used as it
            // is.
            if (!element_)
                createFilter();
            break;
        case Notice::added:
            break;
        case Notice::removing:
            // GStreamer requires an element to be in the NULL state before its last reference
            // goes.
            if (element_)
                gst_element_set_state(element_.get(), GST_STATE_NULL);
            break;
        case Notice::removed:
            // An element that stays in a running pipeline until it is released passes both
            // channels from now on.
            if (TBalancerFilter* current = currentFilter())
                SetChannelMode(*current, static_cast<std::uint8_t>(TAudioChannel::acStereo));
            element_.reset();
            break;
        case Notice::refresh:
            if (graph_) {
                // In an active graph these two calls send the removing and adding notices back
                // here, so the element is replaced by a new one.
                graph_->removeProvider(*this);
                graph_->insertProvider(*this);
            }
            break;
    }
}

void TBalancer::createFilter() {
    registerBalancerElement();
    // Stays null when the factory cannot make the element, so users of element_ test it first.
    element_ =
        adoptFloating(gst_element_factory_make(kBalancerFactoryName, componentName_.c_str()));
}

}  // namespace reelvista
