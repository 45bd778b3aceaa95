#pragma once

#include <gst/gst.h>

#include <memory>

namespace reelvista::playback {

// Element factories the autoplugger of a playbin is to prefer, in this order, wherever their
// caps fit. The streaming threads that autoplug ask the list itself, which lives as long as
// any pipeline that asks it.
class PreferredFactories {
  public:
    PreferredFactories();

    void add(GstElementFactory* factory);
    void remove(GstElementFactory* factory);

    // Makes each autoplugger that joins the playbin ask this list; the handler to disconnect.
    gulong watch(GstElement* playbin) const;

    struct List;

  private:
    std::shared_ptr<List> list_;
};

}  // namespace reelvista::playback
