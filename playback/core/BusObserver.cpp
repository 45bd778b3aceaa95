#include "playback/core/BusObserver.h"

#include <QPointer>

#include <algorithm>

namespace reelvista::playback {

struct BusObserver::Shared {
    QMutex lock;
    BusObserver* observer = nullptr;  // null once the observer has gone
    std::vector<BusSyncFilter*> syncFilters;
    std::atomic<int> wantedTypes{0};
    std::atomic<quint64> generation{0};
};

namespace {

using SharedPtr = std::shared_ptr<BusObserver::Shared>;

}  // namespace

BusObserver::BusObserver(GstElement* pipeline, QObject* parent)
    : QObject(parent), bus_(gst_element_get_bus(pipeline)), shared_(std::make_shared<Shared>()) {
    shared_->observer = this;
    if (bus_)
        gst_bus_set_sync_handler(bus_.get(), &BusObserver::onSyncMessage, new SharedPtr(shared_),
                                 [](gpointer data) { delete static_cast<SharedPtr*>(data); });
}

BusObserver::~BusObserver() {
    {
        // A streaming thread that posts right now either has handed its message on already,
        // and the queued call dies with this object, or finds no observer.
        const QMutexLocker lock(&shared_->lock);
        shared_->observer = nullptr;
        shared_->syncFilters.clear();
    }
    if (bus_)
        gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
}

void BusObserver::installMessageFilter(BusMessageFilter& filter, int types) {
    filters_.emplace_back(&filter, types);
    shared_->wantedTypes |= types;
}

void BusObserver::removeMessageFilter(BusMessageFilter& filter) {
    std::erase_if(filters_, [&](const auto& entry) { return entry.first == &filter; });
    int wanted = 0;
    for (const auto& entry : filters_)
        wanted |= entry.second;
    shared_->wantedTypes = wanted;
}

void BusObserver::installSyncFilter(BusSyncFilter& filter) {
    const QMutexLocker lock(&shared_->lock);
    shared_->syncFilters.push_back(&filter);
}

void BusObserver::removeSyncFilter(BusSyncFilter& filter) {
    const QMutexLocker lock(&shared_->lock);
    std::erase(shared_->syncFilters, &filter);
}

void BusObserver::discardPending() {
    ++shared_->generation;
}

std::function<void()> BusObserver::pendingDiscarder() const {
    return [shared = shared_] { ++shared->generation; };
}

GstBusSyncReply BusObserver::onSyncMessage(GstBus*, GstMessage* message, gpointer data) {
    // A handler that drops a message owns it: every message is released here, or the
    // elements it names (the pipeline itself among them) would never be freed.
    const MessagePtr owned(message);
    Shared& shared = **static_cast<SharedPtr*>(data);
    const QMutexLocker lock(&shared.lock);
    if (!shared.observer)
        return GST_BUS_DROP;
    for (BusSyncFilter* filter : shared.syncFilters) {
        if (filter->processSyncMessage(message))
            return GST_BUS_DROP;
    }
    if ((shared.wantedTypes.load() & GST_MESSAGE_TYPE(message)) == 0)
        return GST_BUS_DROP;
    // The generation is read here, on the streaming thread, and compared on the interface
    // thread, so a message of an earlier item never reaches the filters.
    const quint64 generation = shared.generation.load();
    BusObserver* observer = shared.observer;
    QMetaObject::invokeMethod(
        observer,
        [observer, held = SharedMessage(message), generation] {
            observer->dispatch(held.get(), generation);
        },
        Qt::QueuedConnection);
    return GST_BUS_DROP;
}

void BusObserver::dispatch(GstMessage* message, quint64 generation) {
    // A filter may install or remove filters while it handles the message, or release the
    // pipeline and this observer with it.
    const QPointer<BusObserver> alive(this);
    const auto filters = filters_;
    for (const auto& [filter, types] : filters) {
        if (!alive || generation != shared_->generation)
            return;
        if ((types & GST_MESSAGE_TYPE(message)) == 0 ||
            std::find(filters_.begin(), filters_.end(), std::pair(filter, types)) == filters_.end())
            continue;
        if (filter->processBusMessage(message))
            return;
    }
}

}  // namespace reelvista::playback
