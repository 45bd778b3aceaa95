#pragma once

#include <QRectF>
#include <QSizeF>

class QPainter;

namespace reelvista::builder {

// The size the example picture is drawn for; it is stretched to any other.
inline constexpr QSizeF kSamplePictureSize{787, 402};

// The example folder tree: a main folder on drive D: with eight genre folders, two of them
// open onto artist and series folders, two of those onto movie files. Stretched to fill the
// target.
void paintSamplePicture(QPainter& painter, const QRectF& target);

}  // namespace reelvista::builder
