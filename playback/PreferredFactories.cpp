/*
 * Moves chosen element factories to the front when a playbin picks elements for a stream. Watching
 * a playbin hooks every element added below it; each uridecodebin among them gets a sort handler
 * that reorders its candidates by the shared list. Every handler owns a shared pointer to that
 * list, so the list outlives this object while a handler remains. One mutex guards the list, since
 * sorting can run on streaming threads while factories are added or removed.
 */
#include "playback/PreferredFactories.h"

#include <QMutex>

#include <algorithm>
#include <vector>

#include "playback/core/GstHandles.h"

namespace reelvista::playback {

struct PreferredFactories::List {
    QMutex lock;
    std::vector<GstObjectPtr<GstElementFactory>> factories;
};

namespace {

using ListPtr = std::shared_ptr<PreferredFactories::List>;

ListPtr& listOf(gpointer data) {
    return *static_cast<ListPtr*>(data);
}

// Runs when the closure is finalised, after a disconnect or with the element, and drops that
// handler's share of the list.
void deleteList(gpointer data, GClosure*) {
    delete static_cast<ListPtr*>(data);
}

bool hasFactoryName(GstElement* element, const char* wanted) {
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory && g_str_equal(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), wanted);
}

// The autoplugger of each source asks here in which order to try the factories.
GValueArray* sort(GstElement*, GstPad*, GstCaps*, GValueArray* factories, gpointer data) {
    PreferredFactories::List& list = *listOf(data);
    const QMutexLocker lock(&list.lock);
    if (list.factories.empty())
        return nullptr;  // the default order
    const auto isPreferred = [&](const GValue* value) {
        return std::any_of(list.factories.begin(), list.factories.end(),
                           [&](const auto& f) { return g_value_get_object(value) == f.get(); });
    };
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GValueArray* sorted = g_value_array_new(factories->n_values);
    // The preferred list drives the outer loop, so its order decides, not the candidates': with B,
    // A preferred and candidates A, C, B, the result is B, A, C. A preferred factory that is not a
    // candidate adds nothing.
    for (const auto& factory : list.factories) {
        for (guint i = 0; i < factories->n_values; ++i) {
            GValue* value = g_value_array_get_nth(factories, i);
            if (g_value_get_object(value) == factory.get())
                g_value_array_append(sorted, value);
        }
    }
    // The rest follow in their original order; skipping the preferred ones keeps them from
    // appearing twice.
    for (guint i = 0; i < factories->n_values; ++i) {
        GValue* value = g_value_array_get_nth(factories, i);
        if (!isPreferred(value))
            g_value_array_append(sorted, value);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return sorted;
}

void elementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    if (hasFactoryName(element, "uridecodebin"))
        g_signal_connect_data(element, "autoplug-sort", G_CALLBACK(sort), new ListPtr(listOf(data)),
                              deleteList, GConnectFlags(0));
}

}  // namespace

PreferredFactories::PreferredFactories() : list_(std::make_shared<List>()) {}

void PreferredFactories::add(GstElementFactory* factory) {
    const QMutexLocker lock(&list_->lock);
    // Adding a factory again leaves it at its first place in the order.
    for (const auto& preferred : list_->factories)
        if (preferred.get() == factory)
            return;
    list_->factories.push_back(newRef(factory));
}

void PreferredFactories::remove(GstElementFactory* factory) {
    const QMutexLocker lock(&list_->lock);
    std::erase_if(list_->factories,
                  [&](const auto& preferred) { return preferred.get() == factory; });
}

gulong PreferredFactories::watch(GstElement* playbin) const {
    return g_signal_connect_data(playbin, "deep-element-added", G_CALLBACK(elementAdded),
                                 new ListPtr(list_), deleteList, GConnectFlags(0));
}

}  // namespace reelvista::playback
