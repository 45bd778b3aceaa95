/*
 * Plays graphics packets into a screen of colour indices and makes a picture of it on demand.
 * advanceTo() steps through the packets in order, and decodePacket() passes each graphics packet's
 * data to the handler for its instruction, which alters the screen, the palette, the transparent
 * index or the offsets. Indices become colours only in takePicture(), so loading a palette
 * recolours what was drawn earlier. The handlers set changed_, and takePicture() clears it.
 */
#include "playback/karaoke/CdgDecoder.h"

#include <algorithm>
#include <utility>

namespace reelvista::karaoke {

namespace {

constexpr std::uint8_t kGraphicsCommand = 9;
constexpr std::uint8_t kMemoryPreset = 1;
constexpr std::uint8_t kBorderPreset = 2;
constexpr std::uint8_t kTileBlock = 6;
constexpr std::uint8_t kScrollPreset = 20;
constexpr std::uint8_t kScrollCopy = 24;
constexpr std::uint8_t kTransparentColour = 28;
constexpr std::uint8_t kLoadColoursLow = 30;
constexpr std::uint8_t kLoadColoursHigh = 31;
constexpr std::uint8_t kTileBlockXor = 38;

// Only the low six bits of a packet's bytes carry anything.
constexpr std::uint8_t kSymbolMask = 0x3F;

constexpr int kTileWidth = 6;
constexpr int kTileHeight = 12;
// 50 columns by 18 rows, the border tiles included.
constexpr int kTileColumns = CdgDecoder::kWidth / kTileWidth;
constexpr int kTileRows = CdgDecoder::kHeight / kTileHeight;
// The picture area inside the border, in pixels.
constexpr int kInnerLeft = kTileWidth;
constexpr int kInnerRight = CdgDecoder::kWidth - kTileWidth;
constexpr int kInnerTop = kTileHeight;
constexpr int kInnerBottom = CdgDecoder::kHeight - kTileHeight;

constexpr QRgb kOpaqueBlack = 0xFF000000;

// A packet: command, instruction, two parity bytes, 16 data bytes, four parity bytes.
constexpr int kInstructionByte = 1;
constexpr int kDataByte = 4;

}  // namespace

// bytes_ is declared before packetCount_ and so is initialised first; the count depends on that
// order, as it reads the moved bytes. The integer division drops a partial packet.
CdgDecoder::CdgDecoder(QByteArray bytes)
    : bytes_(std::move(bytes)), packetCount_(bytes_.size() / kPacketBytes) {
    reset();
}

qint64 CdgDecoder::packetsAt(qint64 nanoseconds) {
    if (nanoseconds <= 0)
        return 0;
    // Whole seconds first, so that the product cannot overflow for any time a song has.
    const qint64 seconds = nanoseconds / 1'000'000'000;
    const qint64 rest = nanoseconds % 1'000'000'000;
    // At 10 ms the rest is 10,000,000, which times 300 and divided by a thousand million gives 3
    // packets.
    return seconds * kPacketsPerSecond + rest * kPacketsPerSecond / 1'000'000'000;
}

// One packet gives 3,333,334 ns. Rounded down to 3,333,333 it would make packetsAt() return 0
// instead of 1.
qint64 CdgDecoder::nanosecondsAt(qint64 packets) {
    if (packets <= 0)
        return 0;
    // Rounded up, so that packetsAt() of the time gives the count back.
    return packets / kPacketsPerSecond * 1'000'000'000 +
           (packets % kPacketsPerSecond * 1'000'000'000 + kPacketsPerSecond - 1) /
               kPacketsPerSecond;
}

qint64 CdgDecoder::durationNanoseconds() const {
    return packetCount_ / kPacketsPerSecond * 1'000'000'000 +
           packetCount_ % kPacketsPerSecond * 1'000'000'000 / kPacketsPerSecond;
}

// Leaves the bytes and their count alone, so decoding can start over. The blank screen counts as a
// change, which lets a caller that went back replace the picture it holds.
void CdgDecoder::reset() {
    position_ = 0;
    screen_.fill(0);
    palette_.fill(kOpaqueBlack);
    transparent_ = -1;
    hOffset_ = 0;
    vOffset_ = 0;
    changed_ = true;
    lastChange_ = 0;
}

void CdgDecoder::advanceTo(qint64 packets) {
    // A count past the end stops at the last packet, and a negative one goes back to the blank
    // screen.
    packets = std::clamp<qint64>(packets, 0, packetCount_);
    if (packets < position_)
        reset();
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes_.constData());
    for (; position_ < packets; ++position_) {
        const bool changedBefore = changed_;
        // Cleared for each packet to tell whether this one changed anything, then joined with the
        // earlier value so that a change not yet taken is kept.
        changed_ = false;
        decodePacket(data + position_ * kPacketBytes);
        if (changed_)
            lastChange_ = position_ + 1;
        changed_ = changed_ || changedBefore;
    }
}

void CdgDecoder::decodePacket(Data packet) {
    // Packets of other commands still count towards the position, which keeps time, but draw
    // nothing.
    if ((packet[0] & kSymbolMask) != kGraphicsCommand)
        return;
    const Data data = packet + kDataByte;
    switch (packet[kInstructionByte] & kSymbolMask) {
        case kMemoryPreset:
            memoryPreset(data);
            break;
        case kBorderPreset:
            borderPreset(data);
            break;
        case kTileBlock:
            tileBlock(data, false);
            break;
        case kTileBlockXor:
            tileBlock(data, true);
            break;
        case kScrollPreset:
            scroll(data, false);
            break;
        case kScrollCopy:
            scroll(data, true);
            break;
        case kTransparentColour:
            setTransparent(data);
            break;
        case kLoadColoursLow:
            loadColours(data, 0);
            break;
        case kLoadColoursHigh:
            loadColours(data, 8);
            break;
        default:
            break;
    }
}

void CdgDecoder::memoryPreset(Data data) {
    // A disc sends each preset several times in a row, counting the repeats, so that one
    // damaged packet does not leave the screen uncleared; the first one is enough here.
    if ((data[1] & 0x0F) != 0)
        return;
    screen_.fill(data[0] & 0x0F);
    // A new screen starts unshifted: discs end a scroll with an offset and rely on this.
    hOffset_ = 0;
    vOffset_ = 0;
    changed_ = true;
}

// Paints the outer ring one tile thick and leaves the inner picture area and the scroll offsets as
// they are.
void CdgDecoder::borderPreset(Data data) {
    const std::uint8_t colour = data[0] & 0x0F;
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = screen_.data() + y * kWidth;
        if (y < kInnerTop || y >= kInnerBottom) {
            std::fill(row, row + kWidth, colour);
        } else {
            std::fill(row, row + kInnerLeft, colour);
            std::fill(row + kInnerRight, row + kWidth, colour);
        }
    }
    changed_ = true;
}

void CdgDecoder::tileBlock(Data data, bool exclusiveOr) {
    const std::uint8_t colours[2] = {std::uint8_t(data[0] & 0x0F), std::uint8_t(data[1] & 0x0F)};
    const int row = data[2] & 0x1F;
    const int column = data[3] & kSymbolMask;
    // The fields can hold rows up to 31 and columns up to 63, more than the screen has; such a
    // tile would be written outside its place or past the end of the array.
    if (row >= kTileRows || column >= kTileColumns)
        return;
    const int left = column * kTileWidth;
    const int top = row * kTileHeight;
    for (int line = 0; line < kTileHeight; ++line) {
        const std::uint8_t bits = data[4 + line] & kSymbolMask;
        std::uint8_t* pixel = screen_.data() + (top + line) * kWidth + left;
        for (int i = 0; i < kTileWidth; ++i) {
            // The highest of the six bits is the leftmost pixel. A 0 bit picks the first colour
            // and a 1 bit the second.
            const std::uint8_t colour = colours[(bits >> (kTileWidth - 1 - i)) & 1];
            // Drawing the same tile twice this way restores the pixels: 5 ^ 3 is 6, and 6 ^ 3 is 5
            // again. Two four-bit values never give more than 15, so the result stays a valid
            // palette index.
            pixel[i] = exclusiveOr ? std::uint8_t(pixel[i] ^ colour) : colour;
        }
    }
    changed_ = true;
}

void CdgDecoder::scroll(Data data, bool copy) {
    const std::uint8_t fill = data[0] & 0x0F;
    const int horizontal = data[1] & kSymbolMask;
    const int vertical = data[2] & kSymbolMask;
    // 1 moves the screen's content right (down), 2 left (up), by one tile.
    const int hCommand = (horizontal & 0x30) >> 4;
    const int vCommand = (vertical & 0x30) >> 4;
    const int dx = hCommand == 1 ? kTileWidth : hCommand == 2 ? -kTileWidth : 0;
    const int dy = vCommand == 1 ? kTileHeight : vCommand == 2 ? -kTileHeight : 0;
    // The offsets replace the previous ones, also when no whole-tile move follows. They are held
    // below one tile: a horizontal 7 becomes 5, a vertical 15 becomes 11.
    hOffset_ = std::min(horizontal & 0x07, kTileWidth - 1);
    vOffset_ = std::min(vertical & 0x0F, kTileHeight - 1);
    changed_ = true;
    if (dx == 0 && dy == 0)
        return;

    // The move reads from a copy, because writing in place would overwrite pixels that are still
    // to be read.
    const auto before = screen_;
    for (int y = 0; y < kHeight; ++y) {
        int sourceY = y - dy;
        const bool rowOutside = sourceY < 0 || sourceY >= kHeight;
        // Adding the height first keeps the remainder from going negative: moving down by 12, row
        // 0 has source -12, which wraps to 204.
        sourceY = (sourceY + kHeight) % kHeight;
        for (int x = 0; x < kWidth; ++x) {
            int sourceX = x - dx;
            const bool outside = rowOutside || sourceX < 0 || sourceX >= kWidth;
            sourceX = (sourceX + kWidth) % kWidth;
            // A copy brings back on one side what left on the other; a preset fills the
            // uncovered strip with its colour.
            screen_[y * kWidth + x] = outside && !copy ? fill : before[sourceY * kWidth + sourceX];
        }
    }
}

// One instruction loads half the table, eight entries from first on, and leaves the other half
// unchanged.
void CdgDecoder::loadColours(Data data, int first) {
    for (int i = 0; i < 8; ++i) {
        // --RRRRGG --GGBBBB
        const int high = data[2 * i] & kSymbolMask;
        const int low = data[2 * i + 1] & kSymbolMask;
        const int red = (high >> 2) & 0x0F;
        const int green = ((high & 0x03) << 2) | ((low >> 4) & 0x03);
        const int blue = low & 0x0F;
        // Multiplying by 17 spreads 0 to 15 over 0 to 255. The bytes 0x2D and 0x1A give red 11,
        // green 5 and blue 10, stored as 187, 85 and 170.
        palette_[first + i] = qRgb(red * 17, green * 17, blue * 17);
    }
    changed_ = true;
}

// Only the index is kept, so the palette entry stays opaque. It holds until another such packet or
// reset().
void CdgDecoder::setTransparent(Data data) {
    transparent_ = data[0] & 0x0F;
    changed_ = true;
}

QImage CdgDecoder::takePicture() {
    changed_ = false;
    std::array<QRgb, 16> shown = palette_;
    // Clears the alpha in the local copy of the palette and keeps the red, green and blue, for
    // readers that ignore alpha.
    if (transparent_ >= 0)
        shown[transparent_] &= 0x00FFFFFF;
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y) {
        // The offsets are applied only to the reading position, so screen memory stays unshifted
        // for later packets. With a vertical offset of 5, picture row 215 reads screen row 4.
        const std::uint8_t* source = screen_.data() + ((y + vOffset_) % kHeight) * kWidth;
        auto* target = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            target[x] = shown[source[(x + hOffset_) % kWidth]];
    }
    return picture;
}

}  // namespace reelvista::karaoke
