#pragma once

#include <QPoint>
#include <QSize>
#include <QSizeF>

#include <optional>

namespace reelvista::playback::dvd {

// The size a picture is shown at in an area: as large as fits, kept to its display aspect
// (pixel aspect parNumerator/parDenominator); empty when a size is unknown.
QSizeF shownPictureSize(QSize area, QSize picture, int parNumerator = 1, int parDenominator = 1);

// The pixel of the picture under a point of the window the picture is shown in, kept to its
// display aspect (pixel aspect parNumerator/parDenominator) and centred with black bars; none
// when the point lies on a bar or a size is unknown.
std::optional<QPoint> windowToPicture(QPoint windowPoint, QSize window, QSize picture,
                                      int parNumerator = 1, int parDenominator = 1);

}  // namespace reelvista::playback::dvd
