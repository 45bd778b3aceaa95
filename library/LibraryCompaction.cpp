#include "library/LibraryCompaction.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include "library/LibraryFiles.h"
#include "library/LibrarySchema.h"
#include "library/SqlConnectionScope.h"
#include "platform/LogCategories.h"

namespace reelvista::library {

namespace {

bool exec(QSqlDatabase& database, const QString& statement) {
    return QSqlQuery(database).exec(statement);
}

QString pragma(QSqlDatabase& database, const QString& name) {
    QSqlQuery query(database);
    return query.exec(QStringLiteral("PRAGMA ") + name) && query.next() ? query.value(0).toString()
                                                                        : QString();
}

// The page size changes only through a compaction outside the write-ahead log, which needs the
// file to itself; with other readers about it keeps its size.
void takeLibraryPageSize(QSqlDatabase& database) {
    if (pragma(database, QStringLiteral("page_size")).toInt() == kLibraryPageSize)
        return;
    if (pragma(database, QStringLiteral("journal_mode = DELETE")) != QLatin1String("delete"))
        return;
    exec(database, QStringLiteral("PRAGMA page_size = %1").arg(kLibraryPageSize));
}

}  // namespace

void removeCompactionLeftover(const QString& databaseFile) {
    const QString leftover = compactionTargetFor(databaseFile);
    if (QFileInfo(leftover).isFile() && !QFile::remove(leftover))
        qCWarning(lcLibrary) << "cannot remove" << leftover;
}

bool compactLibraryFile(const QString& databaseFile) {
    removeCompactionLeftover(databaseFile);
    // Opening a missing file would create an empty one.
    if (!QFileInfo(databaseFile).isFile())
        return false;
    SqlConnectionScope scope;
    QSqlDatabase& database = scope.database();
    database.setDatabaseName(databaseFile);
    // Readers never hold it up; only another writer does, which a build does not wait for long.
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
    if (!database.open())
        return false;
    takeLibraryPageSize(database);
    const bool compacted = exec(database, QStringLiteral("VACUUM"));
    // The library is read and written in write-ahead-log mode; the compaction may have left it.
    exec(database, QStringLiteral("PRAGMA journal_mode = WAL"));
    return compacted;
}

bool compactionPaysBeforeRebuild(QSqlDatabase& database) {
    bool sized = false;
    bool counted = false;
    bool freeCounted = false;
    const int pageSize = pragma(database, QStringLiteral("page_size")).toInt(&sized);
    const qint64 pages = pragma(database, QStringLiteral("page_count")).toLongLong(&counted);
    const qint64 freePages =
        pragma(database, QStringLiteral("freelist_count")).toLongLong(&freeCounted);
    if (!sized || !counted || !freeCounted)
        return false;
    return pageSize != kLibraryPageSize || freePages > pages - freePages;
}

}  // namespace reelvista::library
