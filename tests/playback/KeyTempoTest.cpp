// The key and tempo as the menus step and show them: bounds, steps and words.
#include <gtest/gtest.h>

#include "playback/core/KeyTempo.h"

using reelvista::playback::KeyTempo;

namespace {

TEST(KeyTempo, TheWordsForTheKeyAndTheTempo) {
    const std::pair<int, const char16_t*> keys[] = {
        {0, u"原调"}, {2, u"+2"}, {-3, u"\u22123"}, {6, u"+6"}, {-6, u"\u22126"}};
    for (const auto& [semitones, text] : keys)
        EXPECT_EQ(reelvista::playback::keyText(semitones), QString::fromUtf16(text)) << semitones;
    EXPECT_EQ(reelvista::playback::tempoText(100), QStringLiteral("原节奏"));
    EXPECT_EQ(reelvista::playback::tempoText(80), QStringLiteral("80%"));
    EXPECT_EQ(reelvista::playback::tempoText(115), QStringLiteral("115%"));
}

TEST(KeyTempo, StepsStopAtTheBounds) {
    KeyTempo up;
    for (int press = 0; press < 9; ++press)
        up = up.keyRaised().faster();
    EXPECT_EQ(up, (KeyTempo{6, 120}));
    KeyTempo down;
    for (int press = 0; press < 9; ++press)
        down = down.keyLowered().slower();
    EXPECT_EQ(down, (KeyTempo{-6, 80}));
    // What a damaged memory might hold comes back within the bounds and on a step.
    EXPECT_EQ(KeyTempo::bounded(40, 13), (KeyTempo{6, 80}));
    EXPECT_EQ(KeyTempo::bounded(-9, 97), (KeyTempo{-6, 95}));
    EXPECT_NEAR((KeyTempo{-3, 100}).pitchFactor() * 440, 369.99, 0.01);
    EXPECT_TRUE(KeyTempo{}.original());
    EXPECT_FALSE((KeyTempo{0, 95}).original());
}

}  // namespace
