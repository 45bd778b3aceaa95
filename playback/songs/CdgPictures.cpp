/*
 * Drives the CD+G decoder by song time and copies its screen into the caller's picture. Times
 * become packet positions, so changes are found by comparing the decoder's last change before and
 * after it advances.
 */
#include "playback/songs/CdgPictures.h"

#include <algorithm>

namespace reelvista::playback::songs {

using karaoke::CdgDecoder;

QSize CdgPictures::pictureSize() const {
    return {CdgDecoder::kWidth, CdgDecoder::kHeight};
}

void CdgPictures::seek(qint64 songNs) {
    decoder_.advanceTo(CdgDecoder::packetsAt(songNs));
}

std::optional<qint64> CdgPictures::playTo(qint64 songNs) {
    const qint64 before = decoder_.lastChange();
    const qint64 packets = CdgDecoder::packetsAt(songNs);
    // No new packet is due, so the decoder is left alone.
    if (packets <= decoder_.position())
        return std::nullopt;
    decoder_.advanceTo(packets);
    if (decoder_.lastChange() == before)
        return std::nullopt;
    // The time of the last change, which may lie before songNs.
    return CdgDecoder::nanosecondsAt(decoder_.lastChange());
}

void CdgPictures::paint(QImage& picture) {
    // The transparent colour has no meaning on a screen of its own: every pixel is opaque.
    const QImage screen = decoder_.takePicture();
    const int width = std::min(screen.width(), picture.width());
    for (int y = 0; y < screen.height() && y < picture.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // Sets the alpha byte: 0x00102030 becomes 0xFF102030.
        for (int x = 0; x < width; ++x)
            to[x] = from[x] | 0xFF000000u;
    }
}

}  // namespace reelvista::playback::songs
