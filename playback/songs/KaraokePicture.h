#pragma once

#include <memory>

#include "playback/core/GstHandles.h"
#include "playback/songs/PictureTrack.h"

namespace reelvista::playback::songs {

// An element that turns a song's decoded sound into the song's pictures, for the place playbin
// keeps for a visualisation of sound without video: each picture is stamped with the time of
// the sound at which it changed, so the video sink shows it in time with the sound on the
// pipeline's clock, through pauses, seeks, and playing faster or slower. Pictures are pushed
// only when they change (and once after each start, seek or flush, and when the sink asks for
// another size), each lasting until the next.
ElementPtr makeKaraokePicture(std::shared_ptr<PictureTrack> track);

// The longest stretch of sound that is looked at in one piece: the picture changes within it
// show at the last change of the stretch, at most this late.
inline constexpr qint64 kPictureStepNs = 20'000'000;

}  // namespace reelvista::playback::songs
