#include "playback/core/MediaKind.h"

#include <QFileInfo>

#include <array>
#include <iterator>

namespace reelvista::playback {

namespace {

struct KindLine {
    MediaKind kind;
    const char* name;
    // Upper case; none: any path the lines above did not take.
    std::array<const char*, 3> extensions;
    KindCapabilities capabilities;
};

// One line per kind, tried from the top.
constexpr KindLine kKinds[] = {
    {MediaKind::Dvd,
     "Dvd",
     {"IFO"},
     {.dvdNavigation = true,
      .balancer = false,
      .rateChanges = false,
      .examined = ExaminedFile::FirstVideoObject}},
    {MediaKind::BlurayPlaylist, "BlurayPlaylist", {"MPLS"}, {.rateChanges = false}},
    // The karaoke songs play their sound in the graph like any file: through the balancer,
    // sought, at the speed steps, to the end of their sound.
    {MediaKind::KaraokeGraphics,
     "KaraokeGraphics",
     {"CDG"},
     {.examined = ExaminedFile::SoundBeside}},
    {MediaKind::KaraokeZip, "KaraokeZip", {"ZIP"}, {.examined = ExaminedFile::ZippedSound}},
    {MediaKind::KaraokeLyrics, "KaraokeLyrics", {"LRC"}, {.examined = ExaminedFile::SoundBeside}},
    {MediaKind::KaraokeMidi, "KaraokeMidi", {"KAR", "MID", "MIDI"}, {}},
    {MediaKind::File, "File", {}, {}},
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
    for (const KindLine& line : kKinds) {
        if (!line.extensions.front())
            return line.kind;
        for (const char* wanted : line.extensions)
            if (wanted && extension == QLatin1String(wanted))
                return line.kind;
    }
    return MediaKind::File;
}

const KindCapabilities& capabilitiesOf(MediaKind kind) {
    return lineOf(kind).capabilities;
}

QString kindName(MediaKind kind) {
    return QString::fromLatin1(lineOf(kind).name);
}

}  // namespace reelvista::playback
