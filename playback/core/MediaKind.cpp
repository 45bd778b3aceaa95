#include "playback/core/MediaKind.h"

#include <QFileInfo>

#include <iterator>

namespace reelvista::playback {

namespace {

struct KindLine {
    MediaKind kind;
    const char* name;
    const char* extension;  // upper case; empty: any path the lines above did not take
    KindCapabilities capabilities;
};

// One line per kind, tried from the top.
constexpr KindLine kKinds[] = {
    {MediaKind::Dvd,
     "Dvd",
     "IFO",
     {.dvdNavigation = true,
      .balancer = false,
      .rateChanges = false,
      .examined = ExaminedFile::FirstVideoObject}},
    {MediaKind::BlurayPlaylist, "BlurayPlaylist", "MPLS", {.rateChanges = false}},
    {MediaKind::KaraokeGraphics,
     "KaraokeGraphics",
     "CDG",
     {.balancer = false,
      .positionSeeks = false,
      .endsEarly = true,
      .examined = ExaminedFile::SoundBeside}},
    {MediaKind::KaraokeLyrics,
     "KaraokeLyrics",
     "LRC",
     {.balancer = false,
      .positionSeeks = false,
      .endsEarly = true,
      .examined = ExaminedFile::SoundBeside}},
    {MediaKind::KaraokeMidi,
     "KaraokeMidi",
     "KAR",
     {.balancer = false, .positionSeeks = false, .examined = ExaminedFile::SoundBeside}},
    {MediaKind::File, "File", "", {}},
};

const KindLine& lineOf(MediaKind kind) {
    for (const KindLine& line : kKinds)
        if (line.kind == kind)
            return line;
    return *std::prev(std::end(kKinds));
}

}  // namespace

MediaKind mediaKindOf(const QString& path) {
    const QString extension = QFileInfo(path).suffix().toUpper();
    for (const KindLine& line : kKinds)
        if (*line.extension == '\0' || extension == QLatin1String(line.extension))
            return line.kind;
    return MediaKind::File;
}

const KindCapabilities& capabilitiesOf(MediaKind kind) {
    return lineOf(kind).capabilities;
}

QString kindName(MediaKind kind) {
    return QString::fromLatin1(lineOf(kind).name);
}

}  // namespace reelvista::playback
