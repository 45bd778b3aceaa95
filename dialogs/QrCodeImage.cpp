/*
 * Encodes a text with libqrencode and paints the resulting modules into a greyscale image. The
 * code is freed through its unique_ptr on every return path.
 */
#include "dialogs/QrCodeImage.h"

#include <qrencode.h>

#include <memory>

namespace reelvista::dialogs {

namespace {

constexpr int kQuietZone = 4;

struct QrCodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

QImage qrCodeImage(const QString& text, int scale) {
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<QRcode, QrCodeFree> code(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    // A scale below 1 also gives a null image, as it would leave no pixels to draw.
    if (!code || scale < 1)
        return {};
    // The margin counts on both sides: 21 modules at scale 6 give (21 + 8) * 6 = 174 pixels.
    const int modules = code->width + 2 * kQuietZone;
    QImage image(modules * scale, modules * scale, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x) {
            // In libqrencode's data the lowest bit of a byte says whether the module is black; the
            // other bits describe its role and are masked off.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                uchar* line = image.scanLine((y + kQuietZone) * scale + dy);
                std::fill_n(line + (x + kQuietZone) * scale, scale, uchar(0));
            }
        }
    return image;
}

}  // namespace reelvista::dialogs
