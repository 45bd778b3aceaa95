#include "app/WindowLayout.h"

namespace reelvista::app {

int WindowLayout::roundHalfEven(long long numerator, long long denominator) {
    long long quotient = numerator / denominator;
    const long long twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0))
        ++quotient;
    return static_cast<int>(quotient);
}

int WindowLayout::inforPanelWidth(int windowWidth) {
    return roundHalfEven(windowWidth, 3) + 20;
}

int WindowLayout::statusPanel1Width(int windowWidth, int panel0Width, int panel3Width) {
    return windowWidth - panel0Width - panel3Width - 70;
}

int WindowLayout::playListHeight(int windowHeight, int listPanelHeight) {
    if (windowHeight <= kTallWindow)
        return kPlayListHeight;
    return roundHalfEven(4LL * listPanelHeight, 10);
}

}  // namespace reelvista::app
