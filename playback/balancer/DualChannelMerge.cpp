/*
 * Finds the MPEG audio decoders around a pipeline member and switches their dual-channel mode to
 * merge. The search climbs from the member to the topmost object and then walks down through all
 * nested bins. An element is set only if it has the right property and a sink template that takes
 * MPEG audio.
 */
#include "playback/balancer/DualChannelMerge.h"

#include "playback/core/GstHandles.h"

namespace reelvista {
namespace {

GstStaticCaps mpegAudio = GST_STATIC_CAPS("audio/mpeg, mpegversion = (int) 1");

bool takesMpegAudio(GstElement* element) {
    const CapsPtr mpeg(gst_static_caps_get(&mpegAudio));
    // Pad templates belong to the element's class, so the test works before any pad exists or has
    // caps.
    for (const GList* item =
             gst_element_class_get_pad_template_list(GST_ELEMENT_GET_CLASS(element));
         item; item = item->next) {
        auto* padTemplate = static_cast<GstPadTemplate*>(item->data);
        if (GST_PAD_TEMPLATE_DIRECTION(padTemplate) != GST_PAD_SINK)
            continue;
        const CapsPtr caps(gst_pad_template_get_caps(padTemplate));
        if (gst_caps_can_intersect(caps.get(), mpeg.get()))
            return true;
    }
    return false;
}

// The value that means merge, when the element offers a writable dual-channel mode.
const GEnumValue* mergeValue(GstElement* element) {
    GParamSpec* property =
        g_object_class_find_property(G_OBJECT_GET_CLASS(element), kDualChannelModeProperty);
    if (!property || !G_IS_PARAM_SPEC_ENUM(property))
        return nullptr;
    // A construct-only property cannot be set on an element that already exists.
    if (!(property->flags & G_PARAM_WRITABLE) || (property->flags & G_PARAM_CONSTRUCT_ONLY))
        return nullptr;
    return g_enum_get_value_by_nick(G_PARAM_SPEC_ENUM(property)->enum_class, kDualChannelMergeNick);
}

void mergeIfOffered(const GValue* item, gpointer count) {
    auto* element = GST_ELEMENT(g_value_get_object(item));
    const GEnumValue* merge = mergeValue(element);
    if (!merge || !takesMpegAudio(element))
        return;
    g_object_set(element, kDualChannelModeProperty, merge->value, nullptr);
    ++*static_cast<int*>(count);
}

}  // namespace

int mergeMpegDualChannels(GstElement* member) {
    GstObjectPtr<GstObject> top = newRef(GST_OBJECT(member));
    // gst_object_get_parent returns a new reference, which reset takes over while releasing the
    // child's. The loop ends at the object without a parent.
    while (GstObject* parent = gst_object_get_parent(top.get()))
        top.reset(parent);
    if (!GST_IS_BIN(top.get()))
        return 0;

    int count = 0;
    const IteratorPtr elements(gst_bin_iterate_recurse(GST_BIN(top.get())));
    while (gst_iterator_foreach(elements.get(), mergeIfOffered, &count) == GST_ITERATOR_RESYNC) {
        // The bin changed under the walk: start again; setting merge twice does no harm.
        gst_iterator_resync(elements.get());
        // Without this, a decoder counted before the restart would be counted again and one
        // decoder would give 2.
        count = 0;
    }
    return count;
}

}  // namespace reelvista
