/*
 * Reads the sample window's caption, size and title bar buttons, then renders it with grab() and
 * judges the result by single pixels. One point inside a yellow folder icon is scaled along with
 * the window, so a picture drawn at a fixed size or with a kept aspect ratio would miss it.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "builder/TFormSample.h"

namespace reelvista::builder {
namespace {

// The main folder's icon, on the picture's own scale of 787 × 402.
const QPointF kMainFolder(29, 216);

// The limits are loose because scaling blends neighbouring pixels. White fails, since its blue of
// 255 is not below 160.
bool isFolderYellow(const QColor& colour) {
    return colour.red() > 200 && colour.green() > 150 && colour.blue() < 160;
}

TEST(TFormSampleTest, IsAResizableWindowWithItsCaption) {
    TFormSample sample;
    EXPECT_EQ(sample.windowTitle(), "Conformation folder sample");
    EXPECT_EQ(sample.size(), QSize(787, 402));
    EXPECT_TRUE(sample.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(sample.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(sample.windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST(TFormSampleTest, ThePictureIsStretchedWithTheWindow) {
    TFormSample sample;
    for (const QSize size : {QSize(787, 402), QSize(1200, 300), QSize(400, 700)}) {
        sample.resize(size);
        const QImage picture = sample.grab().toImage();
        ASSERT_EQ(picture.size(), size);
        // At 1200 × 300 the point (29, 216) moves to (44, 161).
        const QPoint folder(qRound(kMainFolder.x() * size.width() / 787),
                            qRound(kMainFolder.y() * size.height() / 402));
        EXPECT_TRUE(isFolderYellow(picture.pixelColor(folder)))
            << size.width() << "x" << size.height() << ": "
            << picture.pixelColor(folder).name().toStdString();
        // The picture reaches the far corner.
        EXPECT_EQ(picture.pixelColor(size.width() - 1, size.height() - 1), QColor(Qt::white));
    }
}

}  // namespace
}  // namespace reelvista::builder
