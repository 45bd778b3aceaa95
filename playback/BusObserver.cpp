#include "playback/BusObserver.h"

#include <algorithm>

namespace reelvista::playback {

BusObserver::BusObserver(GstElement* pipeline, QObject* parent)
    : QObject(parent), bus_(gst_element_get_bus(pipeline)) {
    if (bus_)
        gst_bus_set_sync_handler(bus_.get(), &BusObserver::onSyncMessage, this, nullptr);
}

BusObserver::~BusObserver() {
    if (bus_)
        gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
}

void BusObserver::installMessageFilter(BusMessageFilter& filter, int types) {
    filters_.emplace_back(&filter, types);
    wantedTypes_ |= types;
}

void BusObserver::removeMessageFilter(BusMessageFilter& filter) {
    std::erase_if(filters_, [&](const auto& entry) { return entry.first == &filter; });
    int wanted = 0;
    for (const auto& entry : filters_)
        wanted |= entry.second;
    wantedTypes_ = wanted;
}

void BusObserver::installSyncFilter(BusSyncFilter& filter) {
    const QMutexLocker lock(&syncLock_);
    syncFilters_.push_back(&filter);
}

void BusObserver::removeSyncFilter(BusSyncFilter& filter) {
    const QMutexLocker lock(&syncLock_);
    std::erase(syncFilters_, &filter);
}

GstBusSyncReply BusObserver::onSyncMessage(GstBus*, GstMessage* message, gpointer self) {
    // A handler that drops a message owns it: every message is released here, or the
    // elements it names (the pipeline itself among them) would never be freed.
    const MessagePtr owned(message);
    auto* observer = static_cast<BusObserver*>(self);
    {
        const QMutexLocker lock(&observer->syncLock_);
        for (BusSyncFilter* filter : observer->syncFilters_) {
            if (filter->processSyncMessage(message))
                return GST_BUS_DROP;
        }
    }
    if ((observer->wantedTypes_.load() & GST_MESSAGE_TYPE(message)) == 0)
        return GST_BUS_DROP;
    // The generation is read here, on the streaming thread, and compared on the interface
    // thread, so a message of an earlier item never reaches the filters.
    const quint64 generation = observer->generation_.load();
    QMetaObject::invokeMethod(
        observer,
        [observer, shared = SharedMessage(message), generation] {
            observer->dispatch(shared.get(), generation);
        },
        Qt::QueuedConnection);
    return GST_BUS_DROP;
}

void BusObserver::dispatch(GstMessage* message, quint64 generation) {
    if (generation != generation_)
        return;
    // A filter may install or remove filters while it handles the message.
    const auto filters = filters_;
    for (const auto& [filter, types] : filters) {
        if ((types & GST_MESSAGE_TYPE(message)) == 0)
            continue;
        if (generation != generation_)
            return;
        if (filter->processBusMessage(message))
            return;
    }
}

}  // namespace reelvista::playback
