// The zipped-song reader on any archive bytes: a song is one ".cdg" entry and a sound entry of
// its name with a known suffix, each within the bound; a refusal says which and why.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "playback/karaoke/SoundFile.h"
#include "playback/karaoke/ZippedSong.h"

using reelvista::fuzz::printable;
using reelvista::karaoke::soundSuffixes;
using reelvista::karaoke::ZippedSong;
using reelvista::karaoke::ZipRefusal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ZippedSong::Failure failure;
    const std::optional<ZippedSong> song = ZippedSong::fromBytes(bytes, &failure);
    if (!song) {
        FUZZ_CHECK(failure.refusal != ZipRefusal::None && !failure.reason.isEmpty(),
                   "refused without a reason");
        return 0;
    }
    FUZZ_CHECK(failure.refusal == ZipRefusal::None, "played and refused");
    FUZZ_CHECK(song->graphicsName.endsWith(QLatin1String(".cdg"), Qt::CaseInsensitive),
               "graphics %s", printable(song->graphicsName).constData());
    FUZZ_CHECK(soundSuffixes().contains(song->soundSuffix), "sound suffix %s",
               printable(song->soundSuffix).constData());
    FUZZ_CHECK(song->soundName.endsWith(song->soundSuffix, Qt::CaseInsensitive), "sound %s",
               printable(song->soundName).constData());
    FUZZ_CHECK(song->graphics.size() <= ZippedSong::kMaxEntryBytes &&
                   song->sound.size() <= ZippedSong::kMaxEntryBytes,
               "entries of %lld and %lld bytes", qint64(song->graphics.size()),
               qint64(song->sound.size()));
    return 0;
}
