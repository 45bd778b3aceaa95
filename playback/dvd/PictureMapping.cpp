#include "playback/dvd/PictureMapping.h"

#include <cmath>

namespace reelvista::playback::dvd {

std::optional<QPoint> windowToPicture(QPoint windowPoint, QSize window, QSize picture,
                                      int parNumerator, int parDenominator) {
    if (window.isEmpty() || picture.isEmpty() || parNumerator <= 0 || parDenominator <= 0)
        return std::nullopt;
    const double displayAspect =
        double(picture.width()) * parNumerator / (double(picture.height()) * parDenominator);
    double shownWidth = window.width();
    double shownHeight = shownWidth / displayAspect;
    if (shownHeight > window.height()) {
        shownHeight = window.height();
        shownWidth = shownHeight * displayAspect;
    }
    const double left = (window.width() - shownWidth) / 2;
    const double top = (window.height() - shownHeight) / 2;
    const double x = (windowPoint.x() - left) * picture.width() / shownWidth;
    const double y = (windowPoint.y() - top) * picture.height() / shownHeight;
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
        return std::nullopt;
    return QPoint(int(std::floor(x)), int(std::floor(y)));
}

}  // namespace reelvista::playback::dvd
