// Registers the balancer as the program does at start, and tells where the element that
// GStreamer then makes comes from: "in-process", or the name of the plugin file's plugin.
#include <gst/gst.h>

#include <cstdio>

#include "playback/balancer/BalancerRegistration.h"

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    const bool registered = reelvista::registerBalancerElement();
    GstElement* element = gst_element_factory_make("balancer", nullptr);
    if (element == nullptr) {
        std::printf("no element\n");
        return 1;
    }
    const gchar* plugin =
        gst_plugin_feature_get_plugin_name(GST_PLUGIN_FEATURE(gst_element_get_factory(element)));
    std::printf("registered=%d from=%s\n", registered ? 1 : 0, plugin ? plugin : "in-process");
    gst_object_unref(element);
    return 0;
}
