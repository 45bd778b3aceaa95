#pragma once

#include <gst/gst.h>

#include <string>

namespace reelvista {

// The provider side of the graph component's protocol: a component that hands the graph one
// element for each activation.
class FilterProvider {
  public:
    enum class Notice {
        adding,    // the graph is about to take the element
        added,     // the element is in the graph
        removing,  // the graph is about to drop the element
        removed,   // the element is out of the graph
        refresh,   // the provider should be taken out of the graph and put back in
    };

    // The element the graph should use, or null; the graph takes its own reference.
    virtual GstElement* filter() = 0;
    // A description the graph may use for the element.
    virtual std::string name() const = 0;
    virtual void notify(Notice notice) = 0;

  protected:
    ~FilterProvider() = default;
};

// What a provider needs of the graph component. While the graph is active, inserting a
// provider sends it adding, takes its element and sends added; removing sends removing,
// drops the element and sends removed. Activation and deactivation do the same for every
// provider on the list. A graph whose pipeline goes on running for a while (it stops on a
// worker of its own) sends removed alone: the element then stops with that pipeline.
class GraphComponent {
  public:
    virtual void insertProvider(FilterProvider& provider) = 0;
    virtual void removeProvider(FilterProvider& provider) = 0;

  protected:
    ~GraphComponent() = default;
};

}  // namespace reelvista
