#include "library/LibraryQuery.h"

#include <QSqlError>

#include "library/LibraryConnection.h"
#include "library/LibraryError.h"

namespace reelvista::library {

void LibraryQuery::open(const QString& statement) {
    close();
    if (!connection_.isOpen())
        throw LibraryError(QStringLiteral("数据库没有打开"));
    QSqlQuery& query = query_.emplace(connection_.database());
    // A server's client reads a forward-only query's rows as they come, and drops them when the
    // next query on the connection starts: the tree reads several side by side, so a server's
    // rows are taken in whole.
    query.setForwardOnly(!connection_.isServer());
    if (!query.exec(statement)) {
        const QSqlError error = query.lastError();
        close();
        throwSqlError(error, QStringLiteral("数据库语句失败"), connection_.database());
    }
}

bool LibraryQuery::next() {
    if (!query_)
        return false;
    if (query_->next())
        return true;
    // A row that fails to be read also ends the rows; only the error tells the two apart.
    if (query_->lastError().type() != QSqlError::NoError) {
        const QSqlError error = query_->lastError();
        close();
        throwSqlError(error, QStringLiteral("数据库语句失败"), connection_.database());
    }
    return false;
}

QVariant LibraryQuery::value(int field) const {
    return query_ ? query_->value(field) : QVariant();
}

QVariant LibraryQuery::value(const QString& field) const {
    return query_ ? query_->value(field) : QVariant();
}

bool LibraryQuery::isNull(int field) const {
    return !query_ || query_->isNull(field);
}

void LibraryQuery::close() {
    query_.reset();
}

}  // namespace reelvista::library
