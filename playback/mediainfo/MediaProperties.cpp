/*
 * Turns the path of a played item into the texts of the media properties window. The path is first
 * resolved to the file to examine. One library handle is then opened on that file, or on bytes in
 * memory, and the report and the general, video and audio values are read from it. Until a file is
 * ready, the early returns leave the streams and the other texts empty.
 */
#include "playback/mediainfo/MediaProperties.h"

#include "playback/mediainfo/ExaminedFile.h"
#include "playback/mediainfo/MediaInfoFile.h"
#include "playback/mediainfo/StreamTexts.h"

namespace reelvista::mediainfo {

MediaProperties readMediaProperties(const QString& playedPath) {
    MediaProperties properties;
    const ExaminedFile examined = examinedFileFor(playedPath);
    if (examined.state == ExaminedState::SoundMissing)
        return properties;
    // Set before the state test, so a missing file is still named; a song without its sound has
    // already left with an empty name.
    properties.file = examined.path;
    if (examined.state != ExaminedState::Ready)
        return properties;
    properties.examined = true;

    MediaInfoFile file;
    if (examined.inMemory()) {
        file.openBytes(examined.bytes, examined.entry);
        properties.file = QStringLiteral("%1 中的 %2").arg(examined.path, examined.entry);
    } else {
        file.open(examined.path);
    }
    const auto general = [&](const char* parameter) {
        return file.get(StreamKind::General, 0, QLatin1String(parameter));
    };
    properties.report = file.report();
    if (!examined.songEntries.isEmpty()) {
        // What the archive holds, before the report on its sound.
        properties.report.prepend(QStringLiteral("压缩包中的歌曲文件：\n  %1\n\n")
                                      .arg(examined.songEntries.join(QStringLiteral("\n  "))));
    }
    properties.format = general("Format/String");
    properties.size = general("FileSize/String4");
    properties.length = general("PlayTime/String1");
    const int audioCount = countFromText(general("AudioCount"));

    const VideoStreamText video = readVideoStream(file);
    properties.author = file.get(StreamKind::Video, 0, QStringLiteral("Author"));
    properties.videoSize = video.width + QStringLiteral(" x ") + video.height;
    properties.streams.append(videoLine(video));
    // Two audio streams give the lines of indexes 0 and 1, after the video line.
    for (int i = 0; i < audioCount; ++i)
        properties.streams.append(audioLine(i, readAudioStream(file, i)));
    return properties;
}

}  // namespace reelvista::mediainfo
