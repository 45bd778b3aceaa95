#pragma once

#include <QString>

namespace reelvista::app {

// The work other parts of the program do at fixed moments of the item switch: the sound
// menus, the DVD menus and the decoder slots. Each does nothing until its part fills it.
class ItemParts {
  public:
    virtual ~ItemParts() = default;

    // Before an item starts: the filter slots and the balancer leave the graph.
    virtual void detachFilters() {}
    // Before an ordinary item is rendered: the slots join the graph for several streams;
    // otherwise the balancer does, when the item's kind plays through it.
    virtual void attachFilters(bool /*multiStream*/, bool /*balancer*/) {}
    virtual void hideExtraSoundEntries() {}
    // Names the sound items after the file's streams; true when the file has several
    // streams to choose from.
    virtual bool UpdateStreamMenus(const QString& /*path*/) { return false; }
    // After an item started: the first stream, or both channels.
    virtual void MenuStream1Click() {}
    virtual void hideDvdEntries() {}
    // The DVD items follow whether a DVD plays.
    virtual void PopupMenu_DVDPopup(bool /*dvdMode*/) {}
};

}  // namespace reelvista::app
