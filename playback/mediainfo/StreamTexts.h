#pragma once

#include <QString>

namespace reelvista::mediainfo {

class MediaInfoFile;

// The values of one audio stream, as the library gives them.
struct AudioStreamText {
    QString codec;         // "Codec/String"
    QString samplingRate;  // "SamplingRate", in hertz
    QString channels;      // "Channels"
    QString bitRate;       // "BitRate/String"
    QString language;      // "Language/String"
};

// The values of the first video stream, as the library gives them.
struct VideoStreamText {
    QString codec;        // "Codec/String"
    QString width;        // "Width"
    QString height;       // "Height"
    QString aspectRatio;  // "AspectRatio/String"
    QString frameRate;    // "FrameRate/String"
    QString bitRate;      // "BitRate/String"
};

AudioStreamText readAudioStream(const MediaInfoFile& file, int index);
VideoStreamText readVideoStream(const MediaInfoFile& file);

// The sound item's caption of the audio stream with the 0-based index:
// "#1: AC-3 48000Hz 6ch 448 kb/s [English]", the language part only when it is not blank.
QString streamCaption(int index, const AudioStreamText& stream);

// The properties window's line of an audio stream: "Audio #1: " and the rest as the caption.
QString audioLine(int index, const AudioStreamText& stream);

// The properties window's line of the video stream:
// "Video: MPEG-2 Video 720x576 (16:9) 25.000 FPS  6 000 kb/s".
QString videoLine(const VideoStreamText& stream);

}  // namespace reelvista::mediainfo
