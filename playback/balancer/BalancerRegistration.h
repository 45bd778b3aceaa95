#pragma once

namespace reelvista {

// Registers the balancer element under its factory name for this process, without a plugin
// file. Safe to call more than once; GStreamer must be initialised. Returns whether the
// factory is registered.
bool registerBalancerElement();

}  // namespace reelvista
