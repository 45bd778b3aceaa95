// Captions of DVD audio streams and the names of their formats and languages.
#include <gtest/gtest.h>

#include "playback/dvd/StreamCaptions.h"

using namespace reelvista::playback;
using namespace reelvista::playback::dvd;

namespace {

TEST(StreamCaptions, FormatNamesByCodeWithOtherForTheRest) {
    // Each name stands at the index of its code; codes 8 and 9, past the last named format, and
    // the negative one all give Other.
    const QStringList names = {"AC3",  "MPEG1", "MPEG1_DRC", "MPEG2", "MPEG2_DRC",
                               "LPCM", "DTS",   "SDDS",      "Other", "Other"};
    for (int code = 0; code < names.size(); ++code)
        EXPECT_EQ(audioFormatName(code), names.at(code)) << code;
    EXPECT_EQ(audioFormatName(-1), "Other");
}

// A disc's code is first turned into the numbering of the names above: disc code 4 is LPCM, which
// stands at index 5 there. Disc code 5 has no named format and ends as Other.
TEST(StreamCaptions, DiscFormatCodesMapOntoTheNamedOnes) {
    EXPECT_EQ(audioFormatName(audioFormatCode(0)), "AC3");
    EXPECT_EQ(audioFormatName(audioFormatCode(2)), "MPEG1");
    EXPECT_EQ(audioFormatName(audioFormatCode(3)), "MPEG2");
    EXPECT_EQ(audioFormatName(audioFormatCode(4)), "LPCM");
    EXPECT_EQ(audioFormatName(audioFormatCode(6)), "DTS");
    EXPECT_EQ(audioFormatName(audioFormatCode(5)), "Other");
}

// The case of the code doesn't matter, and an empty or malformed one gives Unknown instead of an
// empty name.
TEST(StreamCaptions, LanguageNamesFromTheirCodes) {
    EXPECT_EQ(languageName("en"), "English");
    EXPECT_EQ(languageName("FR"), "French");
    EXPECT_EQ(languageName("zh"), "Chinese");
    EXPECT_EQ(languageName(""), "Unknown");
    EXPECT_EQ(languageName("q!"), "Unknown");
    EXPECT_LE(languageName("en").size(), 49);
}

TEST(StreamCaptions, AudioCaptionNamesLanguageFormatRateAndChannels) {
    EXPECT_EQ(audioCaption(DvdStreamInfo{"en", 0, 48000, 6}),
              QStringLiteral("English, AC3 48000Hz 6 Channels"));
    EXPECT_EQ(audioCaption(DvdStreamInfo{"", 8, 96000, 2}),
              QStringLiteral("Unknown, Other 96000Hz 2 Channels"));
}

}  // namespace
