#pragma once

#include <QString>

namespace reelvista::mediainfo {

// What happened when the file to examine was looked for.
enum class ExaminedState {
    Ready,         // the file exists and can be examined
    SoundMissing,  // a karaoke text or graphics file whose MP3 file is missing
    FileMissing,   // no file of that name (a folder does not count)
};

struct ExaminedFile {
    QString path;  // the file to examine; for SoundMissing the MP3 file looked for
    ExaminedState state = ExaminedState::FileMissing;
};

// The file whose media describe a played item, as its kind says: the MP3 file of a karaoke
// text or graphics file, "VTS_01_1.VOB" (the first title set's first video object) for a DVD
// folder's "VIDEO_TS.IFO", otherwise the file itself. Names that the rule makes are also found
// when the disk spells them in another letter case.
ExaminedFile examinedFileFor(const QString& playedPath);

}  // namespace reelvista::mediainfo
