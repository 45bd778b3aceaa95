/*
 * Fits a picture into a window and maps window points back to picture pixels. windowToPicture()
 * takes its scale and bar widths from shownPictureSize(), so both agree on where the picture lies,
 * and an empty size from there means no pixel.
 */
#include "playback/dvd/PictureMapping.h"

#include <cmath>

namespace reelvista::playback::dvd {

QSizeF shownPictureSize(QSize area, QSize picture, int parNumerator, int parDenominator) {
    if (area.isEmpty() || picture.isEmpty() || parNumerator <= 0 || parDenominator <= 0)
        return {};
    const double displayAspect =
        double(picture.width()) * parNumerator / (double(picture.height()) * parDenominator);
    // Tries the full width first. For 720×576 at pixel aspect 16/15 in 1920×1080, the aspect is
    // 4/3 and the height 1440, so the height becomes 1080 and the width 1440.
    double width = area.width();
    double height = width / displayAspect;
    if (height > area.height()) {
        height = area.height();
        width = height * displayAspect;
    }
    return {width, height};
}

std::optional<QPoint> windowToPicture(QPoint windowPoint, QSize window, QSize picture,
                                      int parNumerator, int parDenominator) {
    const QSizeF shown = shownPictureSize(window, picture, parNumerator, parDenominator);
    if (shown.isEmpty())
        return std::nullopt;
    const double left = (window.width() - shown.width()) / 2;
    const double top = (window.height() - shown.height()) / 2;
    const double x = (windowPoint.x() - left) * picture.width() / shown.width();
    const double y = (windowPoint.y() - top) * picture.height() / shown.height();
    // Tested before rounding down, since -0.5 would otherwise be cut to pixel 0.
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
        return std::nullopt;
    return QPoint(int(std::floor(x)), int(std::floor(y)));
}

}  // namespace reelvista::playback::dvd
