#pragma once

#include <QList>
#include <QString>

namespace reelvista::library {

// What the tree shows of the library, read as plain data so that it can be read on one thread
// and turned into nodes on another.
struct TreeMovie {
    QString title;
    QString path;
};

struct TreeArtist {
    QString name;
    QList<TreeMovie> movies;
};

// A genre with its artists (each with its movies) and then its movies without an artist.
struct TreeGenre {
    QString name;
    QList<TreeArtist> artists;
    QList<TreeMovie> movies;

    qsizetype movieCount() const;
};

// The progress bar's value after `loaded` of `total` movies, halves rounded to even.
int loadPercent(qint64 loaded, qint64 total);

}  // namespace reelvista::library
