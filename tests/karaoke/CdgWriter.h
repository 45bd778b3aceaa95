#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <initializer_list>

namespace reelvista::test {

// Writes CD+G packets for the tests and benchmarks, one instruction a packet.
class CdgWriter {
  public:
    struct Colour {
        int red;  // 0 … 15 each
        int green;
        int blue;
    };
    using TileRows = std::array<std::uint8_t, 12>;

    // Sets the two high bits of every byte of the packets that follow, as the other subcode
    // channels of a disc do; a decoder must read only the low six.
    CdgWriter& withHighBits(bool on) {
        highBits_ = on ? 0xC0 : 0x00;
        return *this;
    }
    // Packets that draw nothing (as most of a song's packets are).
    CdgWriter& nothing(int count = 1) {
        for (int i = 0; i < count; ++i)
            packet(0, 0, {});
        return *this;
    }
    CdgWriter& memoryPreset(int colour, int repeat = 0) { return graphics(1, {colour, repeat}); }
    CdgWriter& borderPreset(int colour) { return graphics(2, {colour}); }
    CdgWriter& tile(int row, int column, int colour0, int colour1, const TileRows& rows,
                    bool exclusiveOr = false) {
        std::array<int, 16> data{colour0, colour1, row, column};
        for (int i = 0; i < 12; ++i)
            data[4 + i] = rows[i];
        return graphics(exclusiveOr ? 38 : 6, data);
    }
    // A tile of one colour.
    CdgWriter& solidTile(int row, int column, int colour) {
        return tile(row, column, colour, colour, TileRows{});
    }
    // hCommand/vCommand: 0 none, 1 right/down, 2 left/up; offsets 0 … 5 and 0 … 11.
    CdgWriter& scroll(bool copy, int colour, int hCommand, int hOffset, int vCommand, int vOffset) {
        return graphics(copy ? 24 : 20,
                        {colour, (hCommand << 4) | hOffset, (vCommand << 4) | vOffset});
    }
    CdgWriter& transparent(int colour) { return graphics(28, {colour}); }
    // Colours 0 … 7 (first 0) or 8 … 15 (first 8).
    CdgWriter& colours(int first, const std::array<Colour, 8>& table) {
        std::array<int, 16> data{};
        for (int i = 0; i < 8; ++i) {
            const Colour& c = table[i];
            data[2 * i] = (c.red << 2) | (c.green >> 2);
            data[2 * i + 1] = ((c.green & 0x03) << 4) | c.blue;
        }
        return graphics(first == 0 ? 30 : 31, data);
    }
    CdgWriter& raw(const QByteArray& bytes) {
        bytes_ += bytes;
        return *this;
    }

    qint64 packetCount() const { return bytes_.size() / 24; }
    const QByteArray& bytes() const { return bytes_; }

  private:
    template <typename Data>
    CdgWriter& graphics(int instruction, const Data& data) {
        packet(9, instruction, data);
        return *this;
    }
    CdgWriter& graphics(int instruction, std::initializer_list<int> data) {
        std::array<int, 16> all{};
        int i = 0;
        for (int value : data)
            all[i++] = value;
        return graphics(instruction, all);
    }
    void packet(int command, int instruction, const std::array<int, 16>& data) {
        QByteArray packet(24, char(highBits_));
        packet[0] = char(command | highBits_);
        packet[1] = char(instruction | highBits_);
        for (int i = 0; i < 16; ++i)
            packet[4 + i] = char((data[i] & 0x3F) | highBits_);
        bytes_ += packet;
    }

    QByteArray bytes_;
    int highBits_ = 0;
};

}  // namespace reelvista::test
