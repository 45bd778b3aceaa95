/*
 * Holds fixed sizes and functions that derive the others, all static, so no object is needed.
 */
#pragma once

namespace reelvista::app {

// Sizes that follow the main window's size.
struct WindowLayout {
    static constexpr int kTopBandHeight = 80;
    static constexpr int kStatusBarHeight = 22;
    static constexpr int kPlayListHeight = 143;
    // The last window height with the fixed list height; above it the list follows its panel.
    static constexpr int kTallWindow = 800;

    static int inforPanelWidth(int windowWidth);
    static int statusPanel1Width(int windowWidth, int panel0Width, int panel3Width);
    static int playListHeight(int windowHeight, int listPanelHeight);
};

}  // namespace reelvista::app
