/*
 * Registers the element once per process; the function-local static keeps the first result, even a
 * failure, for later calls.
 */
#include "playback/balancer/BalancerRegistration.h"

#include <gst/gst.h>

#include "playback/balancer/TBalancerFilter.h"

namespace reelvista {

bool registerBalancerElement() {
    static const bool registered = gst_element_register(
        nullptr, kBalancerFactoryName, GST_RANK_NONE, t_balancer_filter_get_type());
    return registered;
}

}  // namespace reelvista
