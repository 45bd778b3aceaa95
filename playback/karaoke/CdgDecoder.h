#pragma once

#include <QByteArray>
#include <QImage>

#include <array>
#include <cstdint>

namespace reelvista::karaoke {

// Decodes CD+G graphics: the file's 24-byte packets, 300 a second, into the 300×216 screen
// (the 288×192 picture area and its border) of 16 colours.
//
// The picture is handed on whole, border included, 32 bits a pixel in QImage's ARGB32 layout:
// on this little-endian platform the bytes of a pixel are blue, green, red, alpha, which is
// what GStreamer's BGRx (and BGRA) formats read. Alpha is 0 where the screen shows the
// transparent colour and 255 everywhere else, so a reader of BGRx sees the opaque picture.
//
// The scroll's fine offsets shift the picture shown left and up: the pixel at (x, y) of the
// picture is the one at (x + horizontal offset, y + vertical offset) of the screen's memory,
// wrapping at its edges.
//
// Seeking replays: a picture depends on every packet before it, so going back decodes the
// packets from the start again, which gives the same picture as a straight play.
class CdgDecoder {
  public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 216;
    static constexpr int kPacketBytes = 24;
    static constexpr int kPacketsPerSecond = 300;

    // The file's bytes; a partial packet at the end is ignored.
    explicit CdgDecoder(QByteArray bytes);

    // Whole packets in the file. A file without any is not a song.
    qint64 packetCount() const { return packetCount_; }
    // How many packets have been decoded so far.
    qint64 position() const { return position_; }

    // The number of packets that have played at a time of the song.
    static qint64 packetsAt(qint64 nanoseconds);
    // The length of the song.
    qint64 durationNanoseconds() const;

    // Decodes until `packets` packets (at most all of them) have been decoded. Going back
    // replays from the start.
    void advanceTo(qint64 packets);
    // Back to the blank screen before the first packet.
    void reset();

    // Whether the picture differs from the one last taken (a new decoder has one to take).
    bool pictureChanged() const { return changed_; }
    // How many packets had been decoded when the picture last changed: the packet that changed
    // it shows from the time packetsAt() reaches this count. 0 for the blank screen.
    qint64 lastChange() const { return lastChange_; }
    // The time from which a number of packets has played (the inverse of packetsAt()).
    static qint64 nanosecondsAt(qint64 packets);
    // The screen as it shows now, with the scroll's display offsets applied.
    QImage takePicture();

    // The colour index at a place of the screen's memory, without the display offsets.
    int colourIndexAt(int x, int y) const { return screen_[y * kWidth + x]; }
    // The colour table entry (opaque).
    QRgb colour(int index) const { return palette_[index]; }
    // The colour index shown transparent; -1 when there is none.
    int transparentColour() const { return transparent_; }
    int horizontalOffset() const { return hOffset_; }
    int verticalOffset() const { return vOffset_; }

  private:
    using Data = const std::uint8_t*;

    void decodePacket(Data packet);
    void memoryPreset(Data data);
    void borderPreset(Data data);
    void tileBlock(Data data, bool exclusiveOr);
    void scroll(Data data, bool copy);
    void loadColours(Data data, int first);
    void setTransparent(Data data);

    QByteArray bytes_;
    qint64 packetCount_ = 0;
    qint64 position_ = 0;
    bool changed_ = true;
    qint64 lastChange_ = 0;
    std::array<std::uint8_t, kWidth * kHeight> screen_{};
    std::array<QRgb, 16> palette_{};
    int transparent_ = -1;
    int hOffset_ = 0;
    int vOffset_ = 0;
};

}  // namespace reelvista::karaoke
