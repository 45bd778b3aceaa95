#pragma once

#include <QSqlDatabase>
#include <QString>

#include <memory>

#include "library/LibraryLocation.h"
#include "library/SqlConnectionScope.h"

namespace reelvista::library {

// The library database connection, to the local file or to a PostgreSQL server. It is opened
// for a piece of work and closed after it, so that the library is not held while it is idle.
class LibraryConnection {
  public:
    LibraryConnection();
    ~LibraryConnection();

    // Closes the connection and points it at another database file.
    void setDatabaseFile(const QString& path);
    // Closes the connection and points it at the library's file or server.
    void setLocation(const LibraryLocation& location);
    const LibraryLocation& location() const { return location_; }
    // The library file; empty for a library on a server.
    const QString& databaseFile() const { return location_.filePath; }
    bool isServer() const { return location_.isServer(); }

    // Opens the library; a missing file is created with the empty library, and a server's
    // database gets the library's tables on first use. Opening an open connection does
    // nothing. Throws LibraryError with the database's text; a server that cannot be reached
    // is told apart (LibraryError::Reason::ServerAway).
    void open();
    // Opens the library for reading only. A library file that lies where nothing can be written
    // (a read-only disk or folder) is still read: it is opened as a file that cannot change.
    // Throws LibraryError.
    void openForReading();
    void close();
    bool isOpen() const;

    QSqlDatabase& database() { return scope_->database(); }

  private:
    void openFile();
    void openServer();

    std::unique_ptr<SqlConnectionScope> scope_;
    LibraryLocation location_;
};

}  // namespace reelvista::library
