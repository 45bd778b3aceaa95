#pragma once

#include <QString>
#include <QStringList>

namespace reelvista::mediainfo {

// What the media properties window shows of a played item.
struct MediaProperties {
    // The file examined; empty when a karaoke file's MP3 file is missing.
    QString file;
    // False when there was no file to read: only `file` is set.
    bool examined = false;
    QString format;       // container format
    QString size;         // file size
    QString length;       // duration
    QString videoSize;    // "width x height" of the video
    QString author;       // the video stream's author
    QStringList streams;  // the video line, then one line per audio stream
    QString report;       // the library's text report
};

// Reads the properties of the played item's file (the substitutions of examinedFileFor
// apply). A file the library does not recognise gives empty values and a video line without
// values.
MediaProperties readMediaProperties(const QString& playedPath);

}  // namespace reelvista::mediainfo
