#pragma once

#include <functional>

#include "library/LibraryConnection.h"
#include "library/LibraryQuery.h"
#include "library/LibraryTreeRows.h"

namespace reelvista::library {

// Reads the whole library as the tree shows it: genres in display order, under each its
// artists with their movies, then the genre's movies without an artist. The library is read in
// one pass of a fixed number of statements, whatever the number of genres and artists, inside
// one read transaction: a build that replaces the library meanwhile is seen whole or not at all.
// It opens a connection of its own and must be used in one thread.
class LibraryTreeReader {
  public:
    struct Hooks {
        // The number of movies the library holds, before the first genre.
        std::function<void(int total)> counted;
        // Each genre once it has been read whole.
        std::function<void(TreeGenre genre)> genreRead;
        // Asked between genres; true ends the read early, without an error.
        std::function<bool()> cancelled;
    };

    LibraryTreeReader(const QString& databaseFile, Hooks hooks);
    LibraryTreeReader(const LibraryLocation& location, Hooks hooks);

    // Throws LibraryError when the database fails: the genres read until then have been handed
    // on, and the one being read is handed on with what it had.
    void read();

  private:
    class Rows;

    void readServerRows(int total);
    void readGenre(TreeGenre& genre, qint64 genreId, Rows& artistMovies, Rows& artistNames,
                   Rows& artistlessMovies);
    static QString artistName(Rows& artistNames, qint64 artistId);

    Hooks hooks_;
    LibraryConnection A22D1O1Cao1n1;
    LibraryQuery ADOGenre{A22D1O1Cao1n1};
    LibraryQuery ADOArtist{A22D1O1Cao1n1};
    LibraryQuery ADOMovie{A22D1O1Cao1n1};
    // The movies of the genres that belong to no artist, read beside ADOMovie.
    LibraryQuery ADOArtistlessMovie{A22D1O1Cao1n1};
};

}  // namespace reelvista::library
