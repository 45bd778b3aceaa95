#include "library/SqlConnectionScope.h"

#include <atomic>

namespace reelvista::library {

namespace {

QString uniqueConnectionName() {
    static std::atomic<int> next{0};
    return QStringLiteral("reelvista-library-%1").arg(next++);
}

}  // namespace

SqlConnectionScope::SqlConnectionScope(const QString& driver)
    : name_(uniqueConnectionName()), database_(QSqlDatabase::addDatabase(driver, name_)) {}

SqlConnectionScope::~SqlConnectionScope() {
    database_.close();
    // removeDatabase() refuses to drop a connection while a handle to it is alive.
    database_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

}  // namespace reelvista::library
