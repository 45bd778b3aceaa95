/*
 * Works out each size from the arguments alone and keeps no state.
 */
#include "app/WindowLayout.h"

#include "platform/Rounding.h"

namespace reelvista::app {

using platform::roundHalfEven;

int WindowLayout::inforPanelWidth(int windowWidth) {
    return roundHalfEven(windowWidth, 3) + 20;
}

int WindowLayout::statusPanel1Width(int windowWidth, int panel0Width, int panel3Width) {
    return windowWidth - panel0Width - panel3Width - 70;
}

int WindowLayout::playListHeight(int windowHeight, int listPanelHeight) {
    // A height of 800 still gives 143; at 801, a list panel of 500 gives 2000 / 10 = 200.
    if (windowHeight <= kTallWindow)
        return kPlayListHeight;
    return roundHalfEven(4LL * listPanelHeight, 10);
}

}  // namespace reelvista::app
