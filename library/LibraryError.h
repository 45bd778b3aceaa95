#pragma once

#include <QString>

#include <stdexcept>

class QSqlError;

namespace reelvista::library {

// A refused statement or connection. Carries the database's own error text, which is what
// the user is shown.
class LibraryError : public std::runtime_error {
  public:
    explicit LibraryError(const QString& text);

    const QString& text() const { return text_; }

  private:
    QString text_;
};

// Throws the error of a failed Qt SQL operation: a sentence that says what is wrong with the
// file when the database's code tells (damaged, locked, read-only, disk full), then the
// database's own text, or a text of our own when the driver gave none.
[[noreturn]] void throwSqlError(const QSqlError& error, const QString& whatFailed);

}  // namespace reelvista::library
