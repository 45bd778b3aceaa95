/*
 * Turns a media kind into a new source object by looking it up in a constant table that pairs each
 * kind with a function constructing one class. The table is searched from the top and the first
 * match wins, so supporting another kind takes a row and the include of its class.
 */
#include "playback/MediaSources.h"

#include <utility>

#include "playback/CdgSource.h"
#include "playback/FileSource.h"
#include "playback/LrcSource.h"
#include "playback/MidiSource.h"
#include "playback/ZippedSongSource.h"
#include "playback/dvd/BluraySource.h"
#include "playback/dvd/DvdSource.h"

namespace reelvista::playback {

namespace {

using Maker = std::unique_ptr<MediaSource> (*)(const SourceContext&);

template <typename Source>
std::unique_ptr<MediaSource> make(const SourceContext& context) {
    return std::make_unique<Source>(context);
}

// The class of each kind, one line per kind.
constexpr std::pair<MediaKind, Maker> kSources[] = {
    {MediaKind::File, make<FileSource>},
    {MediaKind::Dvd, make<dvd::DvdSource>},
    {MediaKind::BlurayPlaylist, make<dvd::BluraySource>},
    {MediaKind::KaraokeGraphics, make<CdgSource>},
    {MediaKind::KaraokeZip, make<ZippedSongSource>},
    {MediaKind::KaraokeLyrics, make<LrcSource>},
    {MediaKind::KaraokeMidi, make<MidiSource>},
};

}  // namespace

std::unique_ptr<MediaSource> makeMediaSource(MediaKind kind, const SourceContext& context) {
    for (const auto& [sourceKind, maker] : kSources)
        if (sourceKind == kind)
            return maker(context);
    // A kind without a row is treated as a plain file, so callers never get a null source.
    return make<FileSource>(context);
}

}  // namespace reelvista::playback
