#pragma once

#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "playback/core/GstHandles.h"

namespace reelvista::playback {

// Handles the bus messages of the types it registered for, on the interface thread.
// Returns true when it took the message and later filters need not see it.
class BusMessageFilter {
  public:
    virtual bool processBusMessage(GstMessage* message) = 0;

  protected:
    ~BusMessageFilter() = default;
};

// Sees every message on the streaming thread that posts it, before it is queued. Returns
// true when it handled the message there; it is then not queued.
class BusSyncFilter {
  public:
    virtual bool processSyncMessage(GstMessage* message) = 0;

  protected:
    ~BusSyncFilter() = default;
};

// Watches one pipeline's bus. Messages are taken from the streaming threads by a sync
// handler and handed to the filters on the interface thread through queued calls, which
// works whatever event dispatcher Qt runs. Each part of the player registers for the message
// types it handles, so a new part adds a filter instead of editing a shared switch.
// The pipeline may go on running, on other threads, after the observer has gone: messages
// posted from then on are dropped.
class BusObserver : public QObject {
    Q_OBJECT
  public:
    explicit BusObserver(GstElement* pipeline, QObject* parent = nullptr);
    ~BusObserver() override;
    BusObserver(const BusObserver&) = delete;
    BusObserver& operator=(const BusObserver&) = delete;

    // types: a mask of GstMessageType values.
    void installMessageFilter(BusMessageFilter& filter, int types);
    void removeMessageFilter(BusMessageFilter& filter);
    void installSyncFilter(BusSyncFilter& filter);
    void removeSyncFilter(BusSyncFilter& filter);

    // Messages posted before this call are dropped when their turn comes: they belong to
    // what the pipeline played before.
    void discardPending();
    // The same from any thread, also after the observer has gone: for the worker that stops
    // the pipeline, whose last messages come while it stops.
    std::function<void()> pendingDiscarder() const;

    // What the sync handler shares with the observer.
    struct Shared;

  private:
    static GstBusSyncReply onSyncMessage(GstBus* bus, GstMessage* message, gpointer shared);
    void dispatch(GstMessage* message, quint64 generation);

    BusPtr bus_;
    std::shared_ptr<Shared> shared_;
    std::vector<std::pair<BusMessageFilter*, int>> filters_;
};

}  // namespace reelvista::playback
