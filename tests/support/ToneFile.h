/*
 * Builds a stereo 16-bit WAV file in memory, samples first and then a 44-byte header that needs
 * their size, and writes both in order.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace reelvista::test {

// Writes a WAV file of a steady sine tone, the same on both channels of 16-bit stereo; false
// when it cannot be written.
inline bool writeToneFile(const QString& path, double hertz, double seconds, int rate = 48000) {
    const auto frames = quint32(std::lround(seconds * rate));
    // Four bytes a frame, two for each channel; the loop fills them all, so they need no clearing.
    QByteArray data(qsizetype(frames) * 4, Qt::Uninitialized);
    auto* samples = reinterpret_cast<uchar*>(data.data());
    for (quint32 i = 0; i < frames; ++i) {
        // Half of full scale, so the peaks stay near 16384 and cannot overflow 16 bits.
        const auto value =
            qint16(std::lround(0.5 * 32767 * std::sin(2 * std::numbers::pi * hertz * i / rate)));
        qToLittleEndian(value, samples + 4 * i);
        qToLittleEndian(value, samples + 4 * i + 2);
    }
    QByteArray header;
    const auto u32 = [&](quint32 v) {
        uchar b[4];
        qToLittleEndian(v, b);
        header.append(reinterpret_cast<const char*>(b), 4);
    };
    const auto u16 = [&](quint16 v) {
        uchar b[2];
        qToLittleEndian(v, b);
        header.append(reinterpret_cast<const char*>(b), 2);
    };
    header.append("RIFF");
    // The size counts what follows this field: 36 header bytes plus the samples, so one second at
    // 48000 gives 192036.
    u32(36 + quint32(data.size()));
    header.append("WAVEfmt ");
    u32(16);
    u16(1);  // PCM
    u16(2);
    u32(quint32(rate));
    u32(quint32(rate) * 4);
    u16(4);
    u16(16);
    header.append("data");
    u32(quint32(data.size()));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header) == header.size() &&
           file.write(data) == data.size();
}

}  // namespace reelvista::test
