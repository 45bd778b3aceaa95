#pragma once

#include <QString>

#include "library/LibraryConnection.h"
#include "library/LibraryLock.h"
#include "library/LibraryWorker.h"

// The data module: where the library is, the lock that keeps the tree load and the build apart,
// and the worker thread on which both read and write the database. It is created once at
// start and lives for the whole run.
class TDM {
  public:
    TDM() = default;

    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Points the connection at the library file "MovieDataBaseEN.db" in the program folder
    // (ending with the path separator).
    void setConnectionText(const QString& programFolder);
    // Points the connection at the library's file or server.
    void setLibraryLocation(const reelvista::library::LibraryLocation& location) {
        A22D1O1Cao1n1.setLocation(location);
    }
    const reelvista::library::LibraryLocation& location() const { return A22D1O1Cao1n1.location(); }
    // The library file; empty for a library on a server.
    const QString& databaseFile() const { return A22D1O1Cao1n1.databaseFile(); }

    // Where the library is. The interface thread does not open it: each job of the worker opens
    // a connection of its own to the same library, in the worker's thread.
    reelvista::library::LibraryConnection A22D1O1Cao1n1;
    reelvista::library::LibraryLock lock;
    reelvista::library::LibraryWorker worker;
};
