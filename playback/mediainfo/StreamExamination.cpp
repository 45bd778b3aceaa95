/*
 * Decides what the sound menus offer for a played item. The examined file's container, audio count
 * and video codec go through the multi-stream rule, and the captions are made from its audio
 * streams. When the file is not ready, the result keeps its defaults. The item visibility rule
 * stands apart and works from the demultiplexer's count alone.
 */
#include "playback/mediainfo/StreamExamination.h"

#include "playback/core/MediaKind.h"
#include "playback/mediainfo/ExaminedFile.h"
#include "playback/mediainfo/MediaInfoFile.h"
#include "playback/mediainfo/StreamTexts.h"

namespace reelvista::mediainfo {

namespace {

// The enum playback::ExaminedFile is not the struct of the same name in this namespace, hence the
// qualified names.
bool playsThroughBalancer(const QString& playedPath) {
    const playback::ExaminedFile examined = playback::capabilitiesOf(playedPath).examined;
    return examined == playback::ExaminedFile::SoundBeside ||
           examined == playback::ExaminedFile::ZippedSound;
}

}  // namespace

StreamExamination examineStreams(const QString& playedPath) {
    StreamExamination result;
    const ExaminedFile examined = examinedFileFor(playedPath);
    if (examined.state != ExaminedState::Ready)
        return result;
    result.examined = true;
    result.file = examined.path;

    MediaInfoFile file;
    if (examined.inMemory())
        file.openBytes(examined.bytes, examined.entry);
    else
        file.open(examined.path);
    const QString format = file.get(StreamKind::General, 0, QStringLiteral("Format/String"));
    result.audioCount =
        countFromText(file.get(StreamKind::General, 0, QStringLiteral("AudioCount")));
    const QString videoCodec = file.get(StreamKind::Video, 0, QStringLiteral("Codec/String"));
    // A karaoke song's sound is one stream whose channels the user picks, whatever its
    // container.
    result.multiStream =
        !playsThroughBalancer(playedPath) && isMultiStream(format, result.audioCount, videoCodec);
    // With eight audio streams six captions are filled, while audioCount stays 8.
    for (int i = 0; i < result.audioCount && i < kSoundItemCount; ++i)
        result.captions[static_cast<std::size_t>(i)] = streamCaption(i, readAudioStream(file, i));
    return result;
}

bool isMultiStream(const QString& format, int audioCount, const QString& videoCodec) {
    const QString container = format.trimmed().toUpper();
    const bool multiStreamContainer =
        container == QLatin1String("AVI") || container == QLatin1String("MPEG-2") ||
        container == QLatin1String("MPEG-4") || container == QLatin1String("MATROSKA") ||
        container == QLatin1String("MPEG-TS") ||
        (container == QLatin1String("MPEG-PS") && audioCount >= 2);
    // The first six letters are enough: "MPEG-2 Video" passes whatever the container.
    return multiStreamContainer ||
           videoCodec.trimmed().toUpper().left(6) == QLatin1String("MPEG-2");
}

bool soundItemShownAfterChoice(int tag, unsigned streamListCount) {
    if (tag >= 1 && tag <= 3)
        return true;
    // The count includes the video stream: item 4 needs five lists, the video and four audio
    // streams, and 5 > 4 holds.
    return tag >= 4 && tag <= kSoundItemCount && streamListCount > static_cast<unsigned>(tag);
}

}  // namespace reelvista::mediainfo
