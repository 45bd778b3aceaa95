/*
 * Reads the stream values from an opened library handle and joins them into the lines shown to the
 * user. Reading and wording are separate steps: the readers fill plain structures and the line
 * makers need no handle. The menu caption and the properties line of an audio stream share one
 * description, so they differ in their beginning alone.
 */
#include "playback/mediainfo/StreamTexts.h"

#include "playback/mediainfo/MediaInfoFile.h"

namespace reelvista::mediainfo {

namespace {

// Everything after the stream's number.
QString audioDescription(const AudioStreamText& stream) {
    QString text = QStringLiteral(": ") + stream.codec + QLatin1Char(' ') + stream.samplingRate +
                   QStringLiteral("Hz ") + stream.channels + QStringLiteral("ch ") + stream.bitRate;
    // Trimming serves the test; the language goes in as the library gave it.
    if (!stream.language.trimmed().isEmpty())
        text += QStringLiteral(" [") + stream.language + QLatin1Char(']');
    return text;
}

}  // namespace

AudioStreamText readAudioStream(const MediaInfoFile& file, int index) {
    const auto value = [&](const char* parameter) {
        return file.get(StreamKind::Audio, index, QLatin1String(parameter));
    };
    // The values go in by position and are all texts, so an order unlike that of the structure's
    // fields would still compile.
    return {value("Codec/String"), value("SamplingRate"), value("Channels"),
            value("BitRate/String"), value("Language/String")};
}

VideoStreamText readVideoStream(const MediaInfoFile& file) {
    const auto value = [&](const char* parameter) {
        return file.get(StreamKind::Video, 0, QLatin1String(parameter));
    };
    return {value("Codec/String"),     value("Width"),
            value("Height"),           value("AspectRatio/String"),
            value("FrameRate/String"), value("BitRate/String")};
}

// Index 0 gives "#1", since users count streams from 1.
QString streamCaption(int index, const AudioStreamText& stream) {
    return QLatin1Char('#') + QString::number(index + 1) + audioDescription(stream);
}

QString audioLine(int index, const AudioStreamText& stream) {
    return QStringLiteral("Audio #") + QString::number(index + 1) + audioDescription(stream);
}

QString videoLine(const VideoStreamText& stream) {
    return QStringLiteral("Video: ") + stream.codec + QLatin1Char(' ') + stream.width +
           QLatin1Char('x') + stream.height + QStringLiteral(" (") + stream.aspectRatio +
           QStringLiteral(") ") + stream.frameRate + QStringLiteral("  ") + stream.bitRate;
}

}  // namespace reelvista::mediainfo
