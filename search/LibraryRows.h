#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace reelvista::search {

// What the search looks through: every movie of the library in tree order (its position is
// its movie index), with the genre and artist it belongs to.
struct LibraryRows {
    struct Movie {
        QString title;
        int genre = -1;
        // −1 for a movie of the genre itself, without an artist.
        int artist = -1;
    };

    QStringList genres;
    QStringList artists;
    std::vector<Movie> movies;
};

}  // namespace reelvista::search
