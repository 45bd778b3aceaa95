/*
 * Checks the QR image by its structure, without decoding it. A pixel from the middle of each
 * module tells dark from light; from these the tests verify the light border, the three corner
 * patterns and the size. Input that cannot become a code must give a null image.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>

#include "dialogs/QrCodeImage.h"

using reelvista::dialogs::qrCodeImage;

namespace {

constexpr int kQuietZone = 4;

// With scale 3, module 4 is read at pixel 4 * 3 + 1 = 13, its centre.
bool dark(const QImage& image, int scale, int moduleX, int moduleY) {
    return qGray(image.pixel(moduleX * scale + scale / 2, moduleY * scale + scale / 2)) < 128;
}

// The 7 × 7 finder pattern whose top left module is at (x, y): a dark ring, a light ring, a dark
// 3 × 3 core.
bool finderAt(const QImage& image, int scale, int x, int y) {
    for (int dy = 0; dy < 7; ++dy)
        for (int dx = 0; dx < 7; ++dx) {
            // The distance from the centre module, by the larger of the two offsets: 0 and 1 are
            // the core, 2 the light ring, 3 the dark outer ring.
            const int ring = std::max(std::abs(dx - 3), std::abs(dy - 3));
            if (dark(image, scale, x + dx, y + dy) != (ring != 2))
                return false;
        }
    return true;
}

TEST(QrCodeImage, AnAddressBecomesACodeWithItsFindersAndQuietZone) {
    const int scale = 3;
    const QImage image = qrCodeImage(
        QStringLiteral("http://192.168.1.20:8330/?k=0123456789abcdef0123456789abcdef"), scale);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), image.height());
    ASSERT_EQ(image.width() % scale, 0);
    const int modules = image.width() / scale;
    const int code = modules - 2 * kQuietZone;
    // Version 1 is 21 modules, each version four more.
    EXPECT_EQ((code - 21) % 4, 0) << code;
    // Walks the four border strips together, over their full length.
    for (int i = 0; i < modules; ++i)
        for (int edge = 0; edge < kQuietZone; ++edge) {
            EXPECT_FALSE(dark(image, scale, i, edge));
            EXPECT_FALSE(dark(image, scale, edge, i));
            EXPECT_FALSE(dark(image, scale, i, modules - 1 - edge));
            EXPECT_FALSE(dark(image, scale, modules - 1 - edge, i));
        }
    EXPECT_TRUE(finderAt(image, scale, kQuietZone, kQuietZone));
    EXPECT_TRUE(finderAt(image, scale, kQuietZone + code - 7, kQuietZone));
    EXPECT_TRUE(finderAt(image, scale, kQuietZone, kQuietZone + code - 7));
    // A QR code has no finder in its bottom right corner, so this catches a turned or mirrored
    // image.
    EXPECT_FALSE(finderAt(image, scale, kQuietZone + code - 7, kQuietZone + code - 7));
}

TEST(QrCodeImage, TooMuchTextGivesNoImage) {
    // Small letters need byte mode, where the largest QR code holds 2953 bytes, so 8000 cannot
    // fit. A scale of 0 leaves no pixels to draw.
    EXPECT_TRUE(qrCodeImage(QString(8000, QLatin1Char('x')), 2).isNull());
    EXPECT_TRUE(qrCodeImage(QStringLiteral("x"), 0).isNull());
}

}  // namespace
