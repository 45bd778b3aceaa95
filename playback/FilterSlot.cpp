/*
 * Looks up a GStreamer element factory by its long name and registers it with a media graph as
 * preferred. The slot remembers the graph it joined, so a move to another graph, or to null, first
 * withdraws the factory from the old one.
 */
#include "playback/FilterSlot.h"

#include "playback/GstMediaGraph.h"

namespace reelvista::playback {

namespace {

struct PluginFeatureListFree {
    void operator()(GList* list) const { gst_plugin_feature_list_free(list); }
};
using FeatureListPtr = std::unique_ptr<GList, PluginFeatureListFree>;

}  // namespace

FactoryPtr FilterSlot::findByLongName(const QString& longName) {
    const QString wanted = longName.trimmed();
    if (wanted.isEmpty())
        return {};
    const FeatureListPtr factories(
        gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_ANY, GST_RANK_NONE));
    GstElementFactory* found = nullptr;
    for (GList* item = factories.get(); item; item = item->next) {
        auto* factory = GST_ELEMENT_FACTORY(item->data);
        const gchar* name =
            gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME);
        if (name && QString::fromUtf8(name).compare(wanted, Qt::CaseInsensitive) == 0)
            found = factory;
    }
    // The list drops its references when this function returns, so the result needs one of its
    // own.
    return newRef(found);
}

void FilterSlot::setFilterGraph(GstMediaGraph* graph) {
    if (graph == graph_)
        return;
    if (graph_ && factory_)
        graph_->removePreferredFactory(factory_.get());
    graph_ = graph;
    if (graph_ && factory_)
        graph_->addPreferredFactory(factory_.get());
}

}  // namespace reelvista::playback
