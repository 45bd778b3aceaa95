#include "library/LibraryError.h"

#include <QSqlError>

namespace reelvista::library {

LibraryError::LibraryError(const QString& text)
    : std::runtime_error(text.toStdString()), text_(text) {}

void throwSqlError(const QSqlError& error, const QString& whatFailed) {
    const QString text = error.text().trimmed();
    throw LibraryError(text.isEmpty() ? whatFailed : text);
}

}  // namespace reelvista::library
