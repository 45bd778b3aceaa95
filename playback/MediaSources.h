#pragma once

#include <memory>

#include "playback/core/MediaKind.h"
#include "playback/core/MediaSource.h"

namespace reelvista::playback {

// A new source of the kind's class, not yet attached.
std::unique_ptr<MediaSource> makeMediaSource(MediaKind kind, const SourceContext& context);

}  // namespace reelvista::playback
