#pragma once

#include <QString>

#include "library/LibraryConnection.h"
#include "library/LibraryQuery.h"

// The data module: the library database connection and the read-only query objects of the
// library tree. It is created once at start, with the connection closed, and lives for
// the whole run.
class TDM {
  public:
    TDM() = default;

    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Closes the connection and sets its text from the program folder (ending with the path
    // separator): the library file "MovieDataBaseEN.db" in that folder.
    void setConnectionText(const QString& programFolder);

    reelvista::library::LibraryConnection A22D1O1Cao1n1;
    reelvista::library::LibraryQuery ADOGenre{A22D1O1Cao1n1};
    reelvista::library::LibraryQuery ADOArtist{A22D1O1Cao1n1};
    reelvista::library::LibraryQuery ADOMovie{A22D1O1Cao1n1};
    // The movies of the genres that belong to no artist, read beside ADOMovie.
    reelvista::library::LibraryQuery ADOArtistlessMovie{A22D1O1Cao1n1};
};
