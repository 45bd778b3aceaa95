/*
 * Reads a whole clip into memory and walks it once, packet by packet, to learn where its video can
 * start decoding and how long it lasts. Each finding opens the way to the next: the association
 * table names the program map's PID, the map names the streams and the video, and video packets
 * count only after that. A PID of 0 in the clip means not found yet.
 */
#include "tools/make-bdmv/TsScan.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace reelvista::tools {

namespace {

constexpr size_t kSourcePacket = 192;
constexpr size_t kHeader = 4;  // arrival time stamp in front of each transport packet

bool isVideo(uint8_t streamType) {
    return streamType == 0x01 || streamType == 0x02 || streamType == 0x1b || streamType == 0xea ||
           streamType == 0x24;
}

// The 33 bits lie in five bytes with marker bits between them, which the shifts drop. For example
// 21 00 05 BF 21 (hex) gives 2 << 15 | 191 << 7 | 16 = 90000, one second.
uint64_t readPts(const uint8_t* p) {
    return (uint64_t(p[0] >> 1) & 7) << 30 | uint64_t(p[1]) << 22 | uint64_t(p[2] >> 1) << 15 |
           uint64_t(p[3]) << 7 | uint64_t(p[4] >> 1);
}

// The section a payload that starts one begins with, and its end (before the CRC).
bool section(const uint8_t* payload, size_t size, const uint8_t*& begin, const uint8_t*& end) {
    // The first byte counts filler bytes before the section, whose own three-byte header must
    // still fit. A section that runs on into the next packet is refused below.
    if (size < 1 || size_t(payload[0]) + 4 > size)
        return false;
    begin = payload + 1 + payload[0];
    const size_t length = size_t(begin[1] & 0x0f) << 8 | begin[2];
    if (length < 4 || begin + 3 + length > payload + size)
        return false;
    end = begin + 3 + length - 4;
    return true;
}

}  // namespace

bool scanM2ts(const std::string& path, TsClip& clip, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(file), {}};
    if (data.empty() || data.size() % kSourcePacket != 0) {
        error = path + " is not made of 192-byte packets";
        return false;
    }
    // A failure from here on leaves the clip partly filled.
    clip = {};
    clip.packetCount = uint32_t(data.size() / kSourcePacket);
    uint64_t lastPts = 0;
    uint64_t frameTicks = 0;
    bool havePts = false;
    for (uint32_t n = 0; n < clip.packetCount; ++n) {
        const uint8_t* ts = data.data() + n * kSourcePacket + kHeader;
        if (ts[0] != 0x47) {
            error = path + ": lost packet sync at packet " + std::to_string(n);
            return false;
        }
        const uint16_t pid = uint16_t((ts[1] & 0x1f) << 8 | ts[2]);
        const bool unitStart = ts[1] & 0x40;
        const int control = (ts[3] >> 4) & 3;
        size_t offset = 4;
        if (control & 2)
            offset += 1 + ts[4];
        // Tables and frame headers are read only from a packet that has a payload and starts a new
        // unit.
        if (!(control & 1) || offset >= 188 || !unitStart)
            continue;
        const uint8_t* payload = ts + offset;
        const size_t size = 188 - offset;
        const uint8_t* begin = nullptr;
        const uint8_t* end = nullptr;
        if (pid == 0 && !clip.pmtPid && section(payload, size, begin, end)) {
            // Entries follow the eight-byte section header, four bytes each; program number 0
            // names the network table, not a program map.
            for (const uint8_t* p = begin + 8; p + 4 <= end; p += 4)
                if ((p[0] << 8 | p[1]) != 0)
                    clip.pmtPid = uint16_t((p[2] & 0x1f) << 8 | p[3]);
        } else if (pid == clip.pmtPid && clip.streams.empty() &&
                   section(payload, size, begin, end) && begin[0] == 0x02) {
            clip.pcrPid = uint16_t((begin[8] & 0x1f) << 8 | begin[9]);
            const size_t infoLength = size_t(begin[10] & 0x0f) << 8 | begin[11];
            for (const uint8_t* p = begin + 12 + infoLength; p + 5 <= end;
                 p += 5 + (size_t(p[3] & 0x0f) << 8 | p[4])) {
                const TsStream stream{uint16_t((p[1] & 0x1f) << 8 | p[2]), p[0]};
                clip.streams.push_back(stream);
                if (!clip.videoPid && isVideo(stream.streamType))
                    clip.videoPid = stream.pid;
            }
        } else if (pid == clip.videoPid && clip.videoPid && size >= 14 && payload[0] == 0 &&
                   payload[1] == 0 && payload[2] == 1 && (payload[7] & 0x80)) {
            const uint64_t pts = readPts(payload + 9);
            // The flags byte exists only when the adaptation field's length is above zero.
            const bool randomAccess = (control & 2) && ts[4] > 0 && (ts[5] & 0x40);
            // The first entry point also takes in the program tables in front of the first
            // key frame: a player that starts a clip there then knows its streams.
            if (randomAccess)
                clip.entryPoints.push_back({clip.entryPoints.empty() ? 0 : n, pts});
            if (!havePts || pts < clip.startPts)
                clip.startPts = pts;
            // Frames come in decoding order, so times jump back and forth and the smallest step is
            // taken as a frame's length. Times 0, 10800, 3600, 7200 give steps 10800, 7200, 3600,
            // so 3600.
            if (havePts && pts != lastPts) {
                const uint64_t step = pts > lastPts ? pts - lastPts : lastPts - pts;
                frameTicks = frameTicks ? std::min(frameTicks, step) : step;
            }
            clip.endPts = std::max(clip.endPts, pts);
            lastPts = pts;
            havePts = true;
        }
    }
    if (!clip.videoPid || clip.entryPoints.empty()) {
        error = path + " holds no video with key frames";
        return false;
    }
    // Moves the end from the last frame's start to its finish: 10800 + 3600 = 14400 in that
    // example. A single frame adds nothing.
    clip.endPts += frameTicks;
    return true;
}

}  // namespace reelvista::tools
