#pragma once

#include <QSqlDatabase>
#include <QString>

#include "library/SqlConnectionScope.h"

namespace reelvista::library {

// The library database connection. The file is opened for a piece of work and closed after
// it, so it is not held while the library is idle.
class LibraryConnection {
  public:
    LibraryConnection() = default;

    // Closes the connection and points it at another database file.
    void setDatabaseFile(const QString& path);
    const QString& databaseFile() const { return databaseFile_; }

    // Opens the database file; a missing file is created with the empty library. Opening an
    // open connection does nothing. Throws LibraryError with the database's text.
    void open();
    // Opens the database file for reading only. A library that lies where nothing can be
    // written (a read-only disk or folder) is still read: it is opened as a file that cannot
    // change. Throws LibraryError.
    void openForReading();
    void close();
    bool isOpen() const;

    QSqlDatabase& database() { return scope_.database(); }

  private:
    SqlConnectionScope scope_;
    QString databaseFile_;
};

}  // namespace reelvista::library
