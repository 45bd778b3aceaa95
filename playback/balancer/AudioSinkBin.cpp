#include "playback/balancer/AudioSinkBin.h"

namespace reelvista {

ElementPtr makeBalancedAudioSink(GstElement* balancer, GstElement* sink) {
    if (!balancer || !sink)
        return nullptr;
    const ElementPtr convert = adoptFloating(gst_element_factory_make("audioconvert", nullptr));
    if (!convert)
        return nullptr;

    ElementPtr bin = adoptFloating(gst_bin_new(nullptr));
    for (GstElement* element : {balancer, convert.get(), sink}) {
        if (!gst_bin_add(GST_BIN(bin.get()), element))
            return nullptr;
    }
    if (!gst_element_link_many(balancer, convert.get(), sink, nullptr))
        return nullptr;

    const PadPtr target(gst_element_get_static_pad(balancer, "sink"));
    const PadPtr ghost = adoptFloating(gst_ghost_pad_new("sink", target.get()));
    if (!ghost || !gst_element_add_pad(bin.get(), ghost.get()))
        return nullptr;
    return bin;
}

}  // namespace reelvista
