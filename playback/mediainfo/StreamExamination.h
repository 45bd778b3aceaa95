#pragma once

#include <QString>

#include <array>

namespace reelvista::mediainfo {

// The sound items: six per menu, tags 1 to 6.
inline constexpr int kSoundItemCount = 6;

// What examining a played item's file tells the sound menus.
struct StreamExamination {
    // False when the file (or a karaoke file's MP3 file) does not exist: the menus keep their
    // captions and the multi-stream flag stays as it is.
    bool examined = false;
    // The file was examined.
    QString file;
    // Play through the stream-selecting demultiplexer; never clears the flag once set.
    bool multiStream = false;
    // The number of audio streams the library counts.
    int audioCount = 0;
    // The caption of the items with tag i + 1; empty for the items without a stream.
    std::array<QString, kSoundItemCount> captions;
};

// Examines the played item's file (the substitutions of examinedFileFor apply).
StreamExamination examineStreams(const QString& playedPath);

// The multi-stream rule: the container format (the general "Format/String") is AVI, MPEG-2,
// MPEG-4, Matroska or MPEG-TS, or MPEG-PS with at least two audio streams; or the first video
// stream's codec text begins with "MPEG-2". Texts are compared trimmed and in upper case.
bool isMultiStream(const QString& format, int audioCount, const QString& videoCodec);

// Whether choosing item 1, 2 or 3 on a multi-stream file makes the items with this tag
// visible, given the demultiplexer's stream list count (the video stream and the audio
// streams). Items 1 to 3 are always visible; items 4 to 6 are never hidden by a choice.
bool soundItemShownAfterChoice(int tag, unsigned streamListCount);

}  // namespace reelvista::mediainfo
