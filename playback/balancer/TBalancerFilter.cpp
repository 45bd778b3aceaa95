/*
 * Implements the balancer as an in-place GStreamer audio filter. The control side writes the
 * channel mode atomically; for each buffer the streaming thread takes one copy of it, sets
 * passthrough to match, and edits the samples only in a left or right mode. Starting the element
 * also switches the pipeline's MPEG decoders to merge, so that two programmes arrive as separate
 * channels.
 */
#include "playback/balancer/TBalancerFilter.h"

#include <gst/audio/audio.h>

#include <new>

#include "playback/balancer/BalancerControl.h"
#include "playback/balancer/ChannelCopy.h"
#include "playback/balancer/DualChannelMerge.h"
#include "playback/balancer/TBalancerFilterInstance.h"

// GST_DEBUG=balancer:5 shows the element's mode changes and caps.
GST_DEBUG_CATEGORY_STATIC(balancer_debug);
// GST_DEBUG_OBJECT logs to whatever category this names.
#define GST_CAT_DEFAULT balancer_debug

// Also defines t_balancer_filter_parent_class, through which start and finalize reach the base
// class.
G_DEFINE_TYPE_WITH_CODE(TBalancerFilter, t_balancer_filter, GST_TYPE_AUDIO_FILTER,
                        GST_DEBUG_CATEGORY_INIT(balancer_debug, "balancer", 0,
                                                "Audio channel balancer"))

GType t_audio_channel_get_type() {
    static const GType type = [] {
        // Static because GLib keeps a pointer to this table instead of copying it; the zero row
        // marks its end.
        static const GEnumValue values[] = {
            {static_cast<gint>(reelvista::TAudioChannel::acStereo), "acStereo", "stereo"},
            {static_cast<gint>(reelvista::TAudioChannel::acLeft), "acLeft", "left"},
            {static_cast<gint>(reelvista::TAudioChannel::acRight), "acRight", "right"},
            {0, nullptr, nullptr},
        };
        return g_enum_register_static("TAudioChannel", values);
    }();
    return type;
}

namespace {

using reelvista::TAudioChannel;

// GObject reserves property id 0, so the real ids start at 1.
enum { PROP_0, PROP_CHANNEL_MODE };

TBalancerFilter* self(gpointer instance) {
    return G_TYPE_CHECK_INSTANCE_CAST(instance, t_balancer_filter_get_type(), TBalancerFilter);
}

// Unknown bytes count as stereo here, in line with copyChannel, which leaves the data alone for
// them.
bool changesData(std::uint8_t mode) {
    const auto channel = static_cast<TAudioChannel>(mode);
    return channel == TAudioChannel::acLeft || channel == TAudioChannel::acRight;
}

// bufferMode hands the chosen mode on to transformInPlace, so both steps agree even if the
// property changes in between.
void beforeTransform(GstBaseTransform* transform, GstBuffer*) {
    reelvista::BalancerFilterState& state = self(transform)->state;
    // The one read of the mode for this buffer, so a change never splits a buffer.
    state.bufferMode = state.channelMode.load(std::memory_order_relaxed);
    // Decided here, before the base class looks at it, so that a buffer is made writable
    // exactly when it is going to be changed.
    gst_base_transform_set_passthrough(transform, !changesData(state.bufferMode));
}

// Reached only when beforeTransform has turned passthrough off. In acLeft, for example, a 16-bit
// pair 10, 20 becomes 20, 20; in acRight it becomes 10, 10.
GstFlowReturn transformInPlace(GstBaseTransform* transform, GstBuffer* buffer) {
    TBalancerFilter* filter = self(transform);
    const GstAudioInfo* info = GST_AUDIO_FILTER_INFO(filter);
    // Without a negotiated format there is no finfo, and GST_AUDIO_INFO_WIDTH would read through
    // the null pointer.
    if (!info->finfo)
        return GST_FLOW_OK;
    // A buffer that cannot be mapped goes on unchanged.
    const reelvista::BufferMapping mapping(buffer, GST_MAP_READWRITE);
    if (mapping) {
        // Width is the space a sample takes up, not its depth: 24-bit samples stored in 32 bits
        // are copied as 32. Formats of 64 bits pass unchanged, since copyChannel does not handle
        // that width.
        reelvista::copyChannel(mapping.bytes(), GST_AUDIO_INFO_WIDTH(info),
                               filter->state.bufferMode);
    }
    return GST_FLOW_OK;
}

gboolean start(GstBaseTransform* transform) {
    auto* parentClass = GST_BASE_TRANSFORM_CLASS(t_balancer_filter_parent_class);
    // The base class starts first, and its failure stops the start before any decoder is touched.
    if (parentClass->start && !parentClass->start(transform))
        return FALSE;
    reelvista::mergeMpegDualChannels(GST_ELEMENT(transform));
    GST_DEBUG_OBJECT(transform, "started");
    return TRUE;
}

void setProperty(GObject* object, guint id, const GValue* value, GParamSpec* param) {
    switch (id) {
        case PROP_CHANNEL_MODE:
            GST_DEBUG_OBJECT(object, "channel mode %d", g_value_get_enum(value));
            reelvista::SetChannelMode(*self(object),
                                      static_cast<std::uint8_t>(g_value_get_enum(value)));
            break;
        default:
            G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, param);
    }
}

void getProperty(GObject* object, guint id, GValue* value, GParamSpec* param) {
    switch (id) {
        case PROP_CHANNEL_MODE: {
            // A byte outside the enumeration behaves as stereo, and reads as stereo.
            const std::uint8_t mode = reelvista::GetChannelMode(*self(object));
            // A stored 2 reads back as 2, a stored 7 as 0.
            g_value_set_enum(value, changesData(mode) ? mode : 0);
            break;
        }
        default:
            G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, param);
    }
}

void finalize(GObject* object) {
    // The state was built by placement new, so GObject would free its memory without running the
    // destructor. It has to go before the parent's finalize, while the instance is still whole.
    self(object)->state.~BalancerFilterState();
    G_OBJECT_CLASS(t_balancer_filter_parent_class)->finalize(object);
}

}  // namespace

static void t_balancer_filter_class_init(TBalancerFilterClass* klass) {
    auto* objectClass = G_OBJECT_CLASS(klass);
    // The accessors must be in place before the property is installed, because GObject rejects a
    // readable or writable property on a class that lacks them.
    objectClass->set_property = setProperty;
    objectClass->get_property = getProperty;
    objectClass->finalize = finalize;

    g_object_class_install_property(
        objectClass, PROP_CHANNEL_MODE,
        g_param_spec_enum(reelvista::kChannelModeProperty, "Channel mode",
                          "Which channel of each sample pair is heard on both outputs",
                          t_audio_channel_get_type(), static_cast<gint>(TAudioChannel::acStereo),
                          static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                                   GST_PARAM_MUTABLE_PLAYING)));

    auto* elementClass = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(
        elementClass, "Audio channel balancer", "Filter/Effect/Audio",
        "Plays one channel of a stereo track on both outputs, or both as they are", "Reelvista");
    gst_element_class_add_static_metadata(elementClass, reelvista::kClassIdKey,
                                          reelvista::kBalancerClassId);
    gst_element_class_add_static_metadata(elementClass, reelvista::kControlInterfaceIdKey,
                                          reelvista::kBalancerControlInterfaceId);

    // Only interleaved audio is accepted, because copyChannel pairs neighbouring samples; in a
    // planar layout those would belong to the same channel. The caps serve for both the sink and
    // the source template.
    const reelvista::CapsPtr caps(gst_caps_from_string(
        GST_AUDIO_CAPS_MAKE(GST_AUDIO_FORMATS_ALL) ", layout = (string) interleaved"));
    gst_audio_filter_class_add_pad_templates(GST_AUDIO_FILTER_CLASS(klass), caps.get());

    auto* transformClass = GST_BASE_TRANSFORM_CLASS(klass);
    transformClass->start = start;
    transformClass->before_transform = beforeTransform;
    // With only the in-place function set, the base class never allocates a separate output buffer
    // for a transform.
    transformClass->transform_ip = transformInPlace;
    // In stereo, buffers go through without being mapped or made writable.
    transformClass->transform_ip_on_passthrough = FALSE;
}

static void t_balancer_filter_init(TBalancerFilter* filter) {
    // GObject supplies only zeroed memory, so the C++ members have to be constructed here;
    // finalize is the counterpart.
    new (&filter->state) reelvista::BalancerFilterState();
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(filter), TRUE);
}

namespace reelvista {

// Accepts any element, or null, and gives null for one of another type, so callers can use it as a
// type test.
TBalancerFilter* asBalancerFilter(GstElement* element) {
    if (!element || !G_TYPE_CHECK_INSTANCE_TYPE(element, t_balancer_filter_get_type()))
        return nullptr;
    return self(element);
}

GstElement* asElement(TBalancerFilter& filter) {
    return GST_ELEMENT(&filter.parent);
}

}  // namespace reelvista
