#pragma once

#include <QString>

#include "playback/core/GstHandles.h"

namespace reelvista::playback {

class GstMediaGraph;

using FactoryPtr = GstObjectPtr<GstElementFactory>;

// One filter slot: an element factory found by its long name, which the autoplugger is to
// prefer wherever its caps fit while the slot is attached to the graph. An empty slot
// attaches as nothing.
class FilterSlot {
  public:
    // The factory whose long name equals the name, compared without regard to case; of
    // several, the last in the registry's order. Null when there is none.
    static FactoryPtr findByLongName(const QString& longName);

    void fill(const QString& longName) { factory_ = findByLongName(longName); }
    bool empty() const { return !factory_; }
    GstElementFactory* factory() const { return factory_.get(); }

    // Joins the graph's next render, or leaves it; attaching twice is attaching once.
    void setFilterGraph(GstMediaGraph* graph);
    GstMediaGraph* filterGraph() const { return graph_; }

  private:
    FactoryPtr factory_;
    GstMediaGraph* graph_ = nullptr;
};

}  // namespace reelvista::playback
