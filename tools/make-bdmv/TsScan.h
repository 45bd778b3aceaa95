#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reelvista::tools {

// One elementary stream of a transport stream's program.
struct TsStream {
    uint16_t pid = 0;
    uint8_t streamType = 0;  // as in the program map: 0x1b H.264, 0x02 MPEG-2, 0x81 AC-3, ...
};

// A point where the video can start decoding: a key frame's packet and its time.
struct TsEntryPoint {
    uint32_t packet = 0;  // source packet number (192-byte units) of the frame's first packet
    uint64_t pts = 0;     // 90 kHz
};

// What a Blu-ray clip's information file says about a 192-byte-packet transport stream.
struct TsClip {
    uint32_t packetCount = 0;
    uint16_t pmtPid = 0;
    uint16_t pcrPid = 0;
    std::vector<TsStream> streams;
    uint16_t videoPid = 0;
    std::vector<TsEntryPoint> entryPoints;  // key frames of the video, in order
    uint64_t startPts = 0;                  // first video frame, 90 kHz
    uint64_t endPts = 0;                    // end of the last video frame, 90 kHz
};

// Reads a transport stream of 192-byte source packets (4-byte arrival time + 188-byte packet);
// false with a reason when it is not one or holds no video.
bool scanM2ts(const std::string& path, TsClip& clip, std::string& error);

}  // namespace reelvista::tools
