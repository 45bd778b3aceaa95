#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include "playback/core/GstHandles.h"

namespace reelvista::playback {

// The picture a stream gives: its size and pixel aspect.
struct PictureShape {
    QSize size;
    int parNumerator = 1;
    int parDenominator = 1;
};

// One decoded picture: RGB sharing the sample's memory, and its pixel aspect; and the picture
// it shows as the stream gives it (size and pixel aspect), which decides where it goes in the
// window whatever size the sink scaled it to.
struct VideoFrame {
    QImage image;
    int parNumerator = 1;
    int parDenominator = 1;
    PictureShape picture;
    // Scaled pixel by pixel (nearest neighbour), never smoothed: a picture scaled again on
    // its way to the screen keeps its pixels sharp as well.
    bool sharp = false;
    bool isNull() const { return image.isNull(); }
};

// The sample's picture as an image that reads its memory in place and keeps the sample while
// a copy of it lives: 32-bit RGB, or 16-bit RGB as a 16-bit X screen has it; a null frame for
// other formats. The picture's shape and sharpness are left for the caller.
VideoFrame frameOf(GstMiniObjectPtr<GstSample> sample);

// Where a picture is shown in an area: kept to its display aspect and centred, black bars
// around it (the rule the DVD pointer mapping assumes).
QRect pictureRect(QSize area, QSize picture, int parNumerator = 1, int parDenominator = 1);
QRect pictureRect(QSize area, const PictureShape& picture);

}  // namespace reelvista::playback
