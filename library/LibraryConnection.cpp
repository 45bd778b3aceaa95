#include "library/LibraryConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include "library/LibraryError.h"
#include "library/LibrarySchema.h"

namespace reelvista::library {

namespace {

// With a write-ahead log a commit appends only the pages it changed, and the disk is flushed
// only when the log is copied back into the file; a crash still leaves a consistent library.
// Copying back every 10,000 pages instead of every 1,000 keeps the flushes few when the disk is
// busy.
void applyConnectionSettings(QSqlDatabase& database, bool fresh) {
    QSqlQuery query(database);
    QStringList pragmas = {QStringLiteral("PRAGMA journal_mode = WAL"),
                           QStringLiteral("PRAGMA synchronous = NORMAL"),
                           QStringLiteral("PRAGMA wal_autocheckpoint = 10000")};
    // The page size can only be chosen before the first table exists.
    if (fresh)
        pragmas.prepend(QStringLiteral("PRAGMA page_size = %1").arg(kLibraryPageSize));
    for (const QString& pragma : pragmas) {
        if (!query.exec(pragma))
            throwSqlError(query.lastError(), QStringLiteral("无法打开数据库"));
    }
}

}  // namespace

void LibraryConnection::setDatabaseFile(const QString& path) {
    close();
    databaseFile_ = path;
}

void LibraryConnection::open() {
    if (isOpen())
        return;
    // The SQLite driver would open a private temporary database for an empty name.
    if (databaseFile_.isEmpty())
        throw LibraryError(QStringLiteral("没有指定数据库文件"));

    QSqlDatabase& database = scope_.database();
    const bool fresh = !QFileInfo::exists(databaseFile_);
    database.setDatabaseName(databaseFile_);
    if (!database.open()) {
        const QSqlError error = database.lastError();
        database.close();
        throwSqlError(error, QStringLiteral("无法打开数据库"));
    }
    try {
        applyConnectionSettings(database, fresh);
        if (fresh)
            createLibrarySchema(database);
    } catch (const LibraryError&) {
        database.close();
        // A file we created but could not fill would be taken for a library next time.
        if (fresh)
            QFile::remove(databaseFile_);
        throw;
    }
}

void LibraryConnection::openForReading() {
    try {
        open();
        return;
    } catch (const LibraryError&) {
        const QFileInfo file(databaseFile_);
        // A write-ahead-log library needs its shared-memory file beside it to be read, which a
        // folder that cannot be written cannot hold.
        if (!file.isFile() || QFileInfo(file.path()).isWritable())
            throw;
    }
    QSqlDatabase& database = scope_.database();
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    database.setDatabaseName(QUrl::fromLocalFile(databaseFile_).toString(QUrl::FullyEncoded) +
                             QStringLiteral("?immutable=1"));
    const bool opened = database.open();
    const QSqlError error = database.lastError();
    database.setConnectOptions();
    database.setDatabaseName(databaseFile_);
    if (!opened) {
        database.close();
        throwSqlError(error, QStringLiteral("无法打开数据库"));
    }
}

void LibraryConnection::close() {
    scope_.database().close();
}

bool LibraryConnection::isOpen() const {
    return scope_.database().isOpen();
}

}  // namespace reelvista::library
