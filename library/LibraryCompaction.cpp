#include "library/LibraryCompaction.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>

#include "library/LibraryFiles.h"
#include "library/LibrarySchema.h"
#include "library/SqlConnectionScope.h"

namespace reelvista::library {

namespace {

bool removeLeftover(const QString& target) {
    const QFileInfo leftover(target);
    if (!leftover.exists() && !leftover.isSymLink())
        return true;
    return QFile::remove(target);
}

bool exec(QSqlDatabase& database, const QString& statement) {
    return QSqlQuery(database).exec(statement);
}

// The copy is only read back by the copy over the database, which flushes what it writes to
// the disk: the copy itself needs no flushes of its own. It takes the library's page size
// (older files may have others) and is left in write-ahead-log mode, the mode the library is
// opened in, so the first opening after the compaction need not switch it with a flushed
// journal of its own.
bool writeCompactedCopy(const QString& databaseFile, const QString& target) {
    {
        SqlConnectionScope scope;
        QSqlDatabase& database = scope.database();
        database.setDatabaseName(databaseFile);
        if (!database.open() || !exec(database, QStringLiteral("PRAGMA synchronous = OFF")) ||
            !exec(database, QStringLiteral("PRAGMA page_size = %1").arg(kLibraryPageSize)))
            return false;
        QSqlQuery query(database);
        if (!query.prepare(QStringLiteral("VACUUM INTO ?")))
            return false;
        query.addBindValue(target);
        if (!query.exec())
            return false;
    }
    SqlConnectionScope scope;
    QSqlDatabase& copy = scope.database();
    copy.setDatabaseName(target);
    return copy.open() && exec(copy, QStringLiteral("PRAGMA synchronous = OFF")) &&
           exec(copy, QStringLiteral("PRAGMA journal_mode = WAL"));
}

// Replaces the database in one step: a reader never sees a half-copied file, and a failed
// copy leaves the old file in place.
bool copyOver(const QString& source, const QString& destination) {
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    QSaveFile output(destination);
    // Unbuffered, a write that fails says so itself, and commit() keeps the old file.
    if (!output.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    constexpr qint64 kChunk = 1 << 20;
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(kChunk);
        if (chunk.isEmpty() || output.write(chunk) != chunk.size())
            return false;
    }
    return output.commit();
}

}  // namespace

bool compactLibraryFile(const QString& databaseFile) {
    const QString target = compactionTargetFor(databaseFile);
    if (!removeLeftover(target))
        return false;
    // Opening a missing file would create an empty one.
    if (!QFileInfo(databaseFile).isFile())
        return false;
    const bool compacted =
        writeCompactedCopy(databaseFile, target) && copyOver(target, databaseFile);
    // The copy has served its purpose, or failed; either way it is not left beside the library.
    QFile::remove(target);
    return compacted;
}

}  // namespace reelvista::library
