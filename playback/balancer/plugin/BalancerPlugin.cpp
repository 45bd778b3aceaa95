// The balancer element as a plugin file, for gst-launch-1.0 and other GStreamer programs.
#include <gst/gst.h>

#include "playback/balancer/TBalancerFilter.h"

namespace {

gboolean registerElements(GstPlugin* plugin) {
    return gst_element_register(plugin, reelvista::kBalancerFactoryName, GST_RANK_NONE,
                                t_balancer_filter_get_type());
}

}  // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, balancer,
                  "Reelvista's audio channel balancer", registerElements, REELVISTA_VERSION,
                  GST_LICENSE_UNKNOWN, "Reelvista", "Reelvista")
