#pragma once

#include <QString>

namespace reelvista::playback {

// The kinds of play-list item; the path decides (mediaKindOf).
enum class MediaKind {
    File,             // any media file the framework opens
    Dvd,              // a DVD folder or disc, by its "VIDEO_TS.IFO"
    BlurayPlaylist,   // a Blu-ray playlist, "BDMV/PLAYLIST/00000.MPLS"
    KaraokeGraphics,  // ".CDG" graphics beside their sound file
    KaraokeZip,       // ".ZIP" holding CD+G graphics and their sound
    KaraokeLyrics,    // ".LRC" lyrics beside their sound file
    KaraokeMidi,      // ".KAR", ".MID", ".MIDI": a MIDI song, synthesised, with its lyrics
};

// Which file tells the sound menus and the properties window what an item holds.
enum class ExaminedFile {
    Itself,
    SoundBeside,       // the sound file of the same name (".MP3", ".OGG", … in that order)
    FirstVideoObject,  // "VTS_01_1.VOB" beside the "VIDEO_TS.IFO"
    ZippedSound,       // the sound entry inside a zipped song
};

// What a kind of item allows, known from its path before it is rendered.
struct KindCapabilities {
    bool dvdNavigation = false;  // menus, chapters, the disc's audio and subtitle streams
    bool balancer = true;        // one stream plays through the channel balancer
    bool positionSeeks = true;   // the position bar moves the item
    bool endsEarly = false;      // the item ends 2.5 s before its media does
    bool rateChanges = true;     // the speed buttons change the rate
    ExaminedFile examined = ExaminedFile::Itself;
};

// The kind of the item at a path (the letter case of its name does not matter).
MediaKind mediaKindOf(const QString& path);
const KindCapabilities& capabilitiesOf(MediaKind kind);
inline const KindCapabilities& capabilitiesOf(const QString& path) {
    return capabilitiesOf(mediaKindOf(path));
}
// "File", "Dvd", …: for the log and the tests.
QString kindName(MediaKind kind);

}  // namespace reelvista::playback
