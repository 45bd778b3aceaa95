#pragma once

#include <QSqlDatabase>
#include <QString>

namespace reelvista::library {

// One Qt SQL connection registered under a name of its own for the lifetime of this object.
// Qt keeps connections in a process-wide registry; the destructor closes the connection and
// removes the entry once no handle of it is left.
class SqlConnectionScope {
  public:
    explicit SqlConnectionScope(const QString& driver = QStringLiteral("QSQLITE"));
    ~SqlConnectionScope();

    SqlConnectionScope(const SqlConnectionScope&) = delete;
    SqlConnectionScope& operator=(const SqlConnectionScope&) = delete;

    QSqlDatabase& database() { return database_; }
    const QSqlDatabase& database() const { return database_; }
    const QString& name() const { return name_; }

  private:
    QString name_;
    QSqlDatabase database_;
};

}  // namespace reelvista::library
