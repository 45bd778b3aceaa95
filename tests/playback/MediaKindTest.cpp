// The one table that decides an item's kind from its path, and what each kind allows.
#include <gtest/gtest.h>

#include <ostream>

#include "playback/core/MediaKind.h"

using namespace reelvista::playback;

namespace {

// One row of the path table. The path is held as UTF-8 bytes because some names carry Chinese
// characters, so the test has to decode it with fromUtf8.
struct PathCase {
    const char* path;
    MediaKind kind;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// PathCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.path;
}

class KindOfPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(KindOfPath, IsDecidedByTheNameInAnyLetterCase) {
    // The kinds are compared through their names, so two kinds are told apart here only if
    // kindName words them differently.
    EXPECT_EQ(kindName(mediaKindOf(QString::fromUtf8(GetParam().path))), kindName(GetParam().kind));
}

// The File rows mark the edges of the match: "/k/a.mid.mkv" goes by its last suffix, "/k/a.midx"
// is not taken for ".mid", "/k/cdg" has no dot, and the folder "/m/VIDEO_TS" without an IFO inside
// it is no DVD. An empty path is a File too. The rows have no names of their own, so GoogleTest
// numbers them, and a row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Paths, KindOfPath,
    ::testing::Values(
        PathCase{"/m/Film/VIDEO_TS/VIDEO_TS.IFO", MediaKind::Dvd},
        PathCase{"/m/copy/video_ts/video_ts.ifo", MediaKind::Dvd},
        PathCase{"E:/VIDEO_TS/VTS_01_0.Ifo", MediaKind::Dvd},
        PathCase{"/media/bd/BDMV/PLAYLIST/00000.MPLS", MediaKind::BlurayPlaylist},
        PathCase{"/media/bd/bdmv/playlist/00000.mpls", MediaKind::BlurayPlaylist},
        PathCase{"/k/歌曲 一.CDG", MediaKind::KaraokeGraphics},
        PathCase{"/k/a.cdg", MediaKind::KaraokeGraphics},
        PathCase{"/k/b.LRC", MediaKind::KaraokeLyrics},
        PathCase{"/k/c.Lrc", MediaKind::KaraokeLyrics},
        PathCase{"/k/d.kar", MediaKind::KaraokeMidi}, PathCase{"/x/y.Kar", MediaKind::KaraokeMidi},
        PathCase{"/k/e.mid", MediaKind::KaraokeMidi}, PathCase{"/k/f.MIDI", MediaKind::KaraokeMidi},
        PathCase{"/k/g.zip", MediaKind::KaraokeZip}, PathCase{"/k/歌 h.ZIP", MediaKind::KaraokeZip},
        PathCase{"/k/a.mid.mkv", MediaKind::File}, PathCase{"/k/a.midx", MediaKind::File},
        PathCase{"/m/film.mkv", MediaKind::File}, PathCase{"/k/song.mp3", MediaKind::File},
        PathCase{"/k/a.cdg.mkv", MediaKind::File}, PathCase{"/k/a.CDGX", MediaKind::File},
        PathCase{"/k/cdg", MediaKind::File}, PathCase{"/m/VIDEO_TS", MediaKind::File},
        PathCase{"relative.ts", MediaKind::File}, PathCase{"", MediaKind::File}));

// Rows fill these fields by position. Five bools stand side by side, so two swapped values still
// compile and only the test tells.
struct CapabilityCase {
    MediaKind kind;
    bool dvdNavigation;
    bool balancer;
    bool positionSeeks;
    bool endsEarly;
    bool rateChanges;
    ExaminedFile examined;
};
void PrintTo(const CapabilityCase& c, std::ostream* out) {
    *out << kindName(c.kind).toStdString();
}

class KindCapabilitiesTest : public ::testing::TestWithParam<CapabilityCase> {};

// The answers come from the kind alone, with no path, pipeline or source made. Each field has its
// own EXPECT, so one mismatch does not hide the next.
TEST_P(KindCapabilitiesTest, AreKnownBeforeTheRender) {
    const CapabilityCase& c = GetParam();
    const KindCapabilities& capabilities = capabilitiesOf(c.kind);
    EXPECT_EQ(capabilities.dvdNavigation, c.dvdNavigation);
    EXPECT_EQ(capabilities.balancer, c.balancer);
    EXPECT_EQ(capabilities.positionSeeks, c.positionSeeks);
    EXPECT_EQ(capabilities.endsEarly, c.endsEarly);
    EXPECT_EQ(capabilities.rateChanges, c.rateChanges);
    EXPECT_EQ(capabilities.examined, c.examined);
}

using E = ExaminedFile;
// The DVD is the one row with navigation and without the balancer, and it shares the fixed rate
// with the Blu-ray playlist. Nothing here walks the enum, so a new kind is checked only once it
// has a row.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KindCapabilitiesTest,
    ::testing::Values(
        //             kind                       dvd    bal    seeks  early  rate   examined
        CapabilityCase{MediaKind::File, false, true, true, false, true, E::Itself},
        CapabilityCase{MediaKind::Dvd, true, false, true, false, false, E::FirstVideoObject},
        CapabilityCase{MediaKind::BlurayPlaylist, false, true, true, false, false, E::Itself},
        CapabilityCase{MediaKind::KaraokeGraphics, false, true, true, false, true, E::SoundBeside},
        CapabilityCase{MediaKind::KaraokeZip, false, true, true, false, true, E::ZippedSound},
        CapabilityCase{MediaKind::KaraokeLyrics, false, true, true, false, true, E::SoundBeside},
        CapabilityCase{MediaKind::KaraokeMidi, false, true, true, false, true, E::Itself}));

}  // namespace
