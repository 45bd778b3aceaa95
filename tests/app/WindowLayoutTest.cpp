/*
 * Pins the window's size arithmetic to exact numbers, with inputs chosen on both sides of a
 * rounding step or a threshold.
 */
#include <gtest/gtest.h>

#include "app/WindowLayout.h"
#include "platform/Rounding.h"

using reelvista::app::WindowLayout;

namespace {

TEST(WindowLayout, InforPanelIsAThirdPlusTwenty) {
    EXPECT_EQ(WindowLayout::inforPanelWidth(790), 283);
    EXPECT_EQ(WindowLayout::inforPanelWidth(700), 253);  // 233.33
    EXPECT_EQ(WindowLayout::inforPanelWidth(701), 254);  // 233.67
}

TEST(WindowLayout, RoundsHalvesToEven) {
    // 2.5 goes down to 2 and 3.5 up to 4, each to the even neighbour; 2.75 is no half and simply
    // goes to the nearest, 3.
    EXPECT_EQ(reelvista::platform::roundHalfEven(5, 2), 2);
    EXPECT_EQ(reelvista::platform::roundHalfEven(7, 2), 4);
    EXPECT_EQ(reelvista::platform::roundHalfEven(11, 4), 3);
}

TEST(WindowLayout, PlayListHeightGrowsOnlyAboveEightHundred) {
    EXPECT_EQ(WindowLayout::playListHeight(800, 700), 143);
    // Above 800 the height is four tenths of the second argument: 700 gives 280.
    EXPECT_EQ(WindowLayout::playListHeight(801, 700), 280);
    EXPECT_EQ(WindowLayout::playListHeight(1000, 899), 360);  // 359.6
}

TEST(WindowLayout, StatusPanelOneTakesTheRest) {
    EXPECT_EQ(WindowLayout::statusPanel1Width(790, 70, 100), 550);
}

}  // namespace
