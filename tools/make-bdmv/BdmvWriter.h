#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/make-bdmv/TsScan.h"

namespace reelvista::tools {

// The bytes of a clip information file (BDMV/CLIPINF/xxxxx.clpi) for a scanned clip: clip
// info, one time sequence, one program with its streams and an entry-point map of the video's
// key frames.
std::vector<uint8_t> clipInfoFile(const TsClip& clip);

// One play item: a scanned clip by its five-digit name, played whole.
struct PlayItem {
    std::string clipName;
    const TsClip* clip = nullptr;
};

// The bytes of a movie playlist (BDMV/PLAYLIST/xxxxx.mpls) that plays the clips one after the
// other, each whole, with a chapter mark at the start of each.
std::vector<uint8_t> playlistFile(const std::vector<PlayItem>& items);

}  // namespace reelvista::tools
