#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>

namespace reelvista::library {

class LibraryConnection;

// A read-only query object on the library connection: a statement is put in and opened, and
// its rows are walked forward.
class LibraryQuery {
  public:
    explicit LibraryQuery(LibraryConnection& connection) : connection_(connection) {}

    // Closes the query and runs the statement on the open connection. Throws LibraryError
    // with the database's text.
    void open(const QString& statement);
    // Moves to the next row; false after the last one. Throws LibraryError when the row cannot
    // be read.
    bool next();
    QVariant value(int field) const;
    QVariant value(const QString& field) const;
    bool isNull(int field) const;
    void close();

  private:
    LibraryConnection& connection_;
    std::optional<QSqlQuery> query_;
};

}  // namespace reelvista::library
