#include "tools/make-bdmv/BdmvWriter.h"

#include <stdexcept>

namespace reelvista::tools {

namespace {

// Big-endian fields of any bit width, most significant bit first.
class BitWriter {
  public:
    void bits(uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (used_ == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() |= uint8_t(0x80 >> used_);
            used_ = (used_ + 1) % 8;
        }
    }
    void u8(uint64_t value) { bits(value, 8); }
    void u16(uint64_t value) { bits(value, 16); }
    void u32(uint64_t value) { bits(value, 32); }
    void zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    void text(const std::string& value) { bytes_.insert(bytes_.end(), value.begin(), value.end()); }

    size_t size() const { return bytes_.size(); }
    // Writes a 32-bit value at a byte offset written earlier (a length or an address).
    void patch32(size_t offset, uint64_t value) {
        for (int i = 0; i < 4; ++i)
            bytes_.at(offset + i) = uint8_t(value >> (24 - 8 * i));
    }
    void patch16(size_t offset, uint64_t value) {
        bytes_.at(offset) = uint8_t(value >> 8);
        bytes_.at(offset + 1) = uint8_t(value);
    }
    std::vector<uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;  // bits used in the last byte
};

// A block that starts with its own 32-bit length (not counting the length field).
class Block32 {
  public:
    explicit Block32(BitWriter& out) : out_(out), at_(out.size()) { out_.u32(0); }
    ~Block32() { out_.patch32(at_, out_.size() - at_ - 4); }

  private:
    BitWriter& out_;
    size_t at_;
};

class Block16 {
  public:
    explicit Block16(BitWriter& out) : out_(out), at_(out.size()) { out_.u16(0); }
    ~Block16() { out_.patch16(at_, out_.size() - at_ - 2); }

  private:
    BitWriter& out_;
    size_t at_;
};

uint32_t ticks45k(uint64_t pts90k) {
    return uint32_t(pts90k >> 1);
}

bool isVideo(uint8_t type) {
    return type == 0x01 || type == 0x02 || type == 0x1b || type == 0xea || type == 0x24;
}

bool isAudio(uint8_t type) {
    return type == 0x03 || type == 0x04 || (type >= 0x80 && type <= 0x86) || type == 0xa1 ||
           type == 0xa2;
}

// Coding attributes of a stream: video as 1080p, 25 Hz, 4:3; audio as stereo 48 kHz English.
void streamAttributes(BitWriter& out, uint8_t type, int paddedLength) {
    out.u8(paddedLength);
    const size_t start = out.size();
    out.u8(type);
    if (isVideo(type)) {
        out.bits(6, 4);  // format
        out.bits(3, 4);  // frame rate
        out.bits(2, 4);  // aspect ratio
        out.bits(0, 4);
    } else if (isAudio(type)) {
        out.bits(3, 4);  // presentation type
        out.bits(1, 4);  // sampling frequency
        out.text("eng");
    }
    out.zeros(paddedLength - (out.size() - start));
}

}  // namespace

std::vector<uint8_t> clipInfoFile(const TsClip& clip) {
    BitWriter out;
    out.text("HDMV0200");
    const size_t addresses = out.size();
    out.zeros(5 * 4 + 12);

    // ClipInfo
    {
        Block32 block(out);
        out.u16(0);
        out.u8(1);   // clip stream type: AV stream
        out.u8(1);   // application type: main TS of a movie
        out.u32(0);  // no arrival time deltas
        out.u32(48'000'000 / 8);
        out.u32(clip.packetCount);
        out.zeros(128);
        {
            Block16 typeInfo(out);
            out.u8(0x80);
            out.text("HDMV");
            out.zeros(25);
        }
    }

    out.patch32(addresses, out.size());
    {
        Block32 block(out);  // SequenceInfo
        out.u8(0);
        out.u8(1);  // one arrival time sequence
        out.u32(0);
        out.u8(1);  // one system time sequence
        out.u8(0);
        out.u16(clip.pcrPid);
        out.u32(0);
        out.u32(ticks45k(clip.startPts));
        out.u32(ticks45k(clip.endPts));
    }

    out.patch32(addresses + 4, out.size());
    {
        Block32 block(out);  // ProgramInfo
        out.u8(0);
        out.u8(1);
        out.u32(0);
        out.u16(clip.pmtPid);
        int count = 0;
        for (const TsStream& stream : clip.streams)
            count += isVideo(stream.streamType) || isAudio(stream.streamType);
        out.u8(count);
        out.u8(0);
        for (const TsStream& stream : clip.streams) {
            if (!isVideo(stream.streamType) && !isAudio(stream.streamType))
                continue;
            out.u16(stream.pid);
            streamAttributes(out, stream.streamType, 21);
        }
    }

    out.patch32(addresses + 8, out.size());
    {
        Block32 block(out);  // CPI: the entry-point map of the video
        out.bits(0, 12);
        out.bits(1, 4);  // EP_map
        const size_t map = out.size();
        out.u8(0);
        out.u8(1);  // one stream
        const auto entries = clip.entryPoints.size();
        out.u16(clip.videoPid);
        out.bits(0, 10);
        out.bits(1, 4);         // video entry points
        out.bits(entries, 16);  // one coarse entry for each fine one
        out.bits(entries, 18);
        const size_t streamAddress = out.size();
        out.u32(0);
        const size_t streamStart = out.size();
        out.patch32(streamAddress, streamStart - map);
        out.u32(4 + entries * 8);  // where the fine entries start
        for (size_t i = 0; i < entries; ++i) {
            const TsEntryPoint& entry = clip.entryPoints[i];
            out.bits(i, 18);
            out.bits(ticks45k(entry.pts) >> 18, 14);
            out.u32(entry.packet);
        }
        for (const TsEntryPoint& entry : clip.entryPoints) {
            out.bits(0, 1);
            out.bits(1, 3);  // end of the key frame: unknown, within the first unit
            out.bits((ticks45k(entry.pts) >> 8) & 0x7ff, 11);
            out.bits(entry.packet & 0x1ffff, 17);
        }
    }

    out.patch32(addresses + 12, out.size());
    out.u32(0);  // no clip marks
    return out.take();
}

std::vector<uint8_t> playlistFile(const std::vector<PlayItem>& items) {
    if (items.empty())
        throw std::invalid_argument("a playlist needs a clip");
    BitWriter out;
    out.text("MPLS0200");
    const size_t addresses = out.size();
    out.zeros(3 * 4 + 20);
    {
        Block32 appInfo(out);
        out.u8(0);
        out.u8(1);  // sequential playback
        out.u16(0);
        out.zeros(8);  // no user operations masked
        out.u16(0);
    }

    out.patch32(addresses, out.size());
    {
        Block32 list(out);
        out.u16(0);
        out.u16(items.size());
        out.u16(0);  // no sub-paths
        for (const PlayItem& item : items) {
            Block16 playItem(out);
            out.text(item.clipName);
            out.text("M2TS");
            out.bits(0, 11);
            out.bits(0, 1);  // one angle
            out.bits(1, 4);  // connection condition: not seamless
            out.u8(0);       // system time sequence 0
            out.u32(ticks45k(item.clip->startPts));
            out.u32(ticks45k(item.clip->endPts));
            out.zeros(8);
            out.u8(0);
            out.u8(0);  // no still
            out.u16(0);
            {
                Block16 streams(out);
                out.u16(0);
                int video = 0;
                int audio = 0;
                for (const TsStream& stream : item.clip->streams) {
                    video += isVideo(stream.streamType);
                    audio += isAudio(stream.streamType);
                }
                out.u8(video);
                out.u8(audio);
                out.zeros(5 + 5);
                for (bool wantVideo : {true, false}) {
                    for (const TsStream& stream : item.clip->streams) {
                        if (wantVideo ? !isVideo(stream.streamType) : !isAudio(stream.streamType))
                            continue;
                        out.u8(9);
                        out.u8(1);  // a stream of the play item's own clip
                        out.u16(stream.pid);
                        out.zeros(6);
                        streamAttributes(out, stream.streamType, 5);
                    }
                }
            }
        }
    }

    out.patch32(addresses + 4, out.size());
    {
        Block32 marks(out);
        out.u16(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            out.u8(0);
            out.u8(1);  // entry mark: a chapter
            out.u16(i);
            out.u32(ticks45k(items[i].clip->startPts));
            out.u16(0xffff);
            out.u32(0);
        }
    }
    return out.take();
}

}  // namespace reelvista::tools
