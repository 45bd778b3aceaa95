#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "playback/core/DvdNavigation.h"

namespace reelvista::playback::dvd {

// What the IFO files of a DVD folder say about its titles and their streams, read once
// with libdvdread.
class DvdVolume {
  public:
    // Null when the folder holds no DVD whose video manager can be read.
    static std::optional<DvdVolume> read(const QString& folder);

    // The title set that holds a title (numbered from 1), or 0.
    int titleSetOf(int title) const { return titleSets_.value(title); }
    QList<DvdStreamInfo> audioStreams(int titleSet) const { return sets_.value(titleSet).audio; }
    QList<DvdStreamInfo> subtitleStreams(int titleSet) const {
        return sets_.value(titleSet).subtitles;
    }

  private:
    struct TitleSet {
        QList<DvdStreamInfo> audio;
        QList<DvdStreamInfo> subtitles;
    };
    QHash<int, int> titleSets_;
    QHash<int, TitleSet> sets_;
};

// The folder to give the DVD reader for a path: the folder of a VIDEO_TS.IFO file, or the
// path itself when it is a folder.
QString dvdFolderOf(const QString& path);

}  // namespace reelvista::playback::dvd
