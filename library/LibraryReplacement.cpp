#include "library/LibraryReplacement.h"

#include <QSqlError>
#include <QSqlQuery>

#include "library/LibraryConnection.h"
#include "library/LibraryError.h"
#include "library/LibrarySchema.h"
#include "platform/LogCategories.h"

namespace reelvista::library {

namespace {

const QString kReplaceFailed = QStringLiteral("无法建立新的电影数据库");
// How long the switch waits for readers of the old tables on a server before it gives up.
const QString kSwitchWait = QStringLiteral("60s");

}  // namespace

LibraryReplacement::LibraryReplacement(LibraryConnection& connection) : connection_(connection) {
    QSqlDatabase& database = connection_.database();
    const bool server = connection_.isServer();
    // Zeroing every page the old tables free, the system library's default, would write the
    // whole old library once more.
    if (!server)
        exec(QStringLiteral("PRAGMA secure_delete = FAST"));
    // A file's transaction takes the write lock at once, so that another writer is found now.
    exec(server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    open_ = true;
    // The new rows count only once the new tables are in place; that last commit is flushed.
    if (server)
        exec(QStringLiteral("SET LOCAL synchronous_commit = on"));
    // The new tables' names belong to builds only.
    for (const QLatin1String table : {kBuildTables.movie, kBuildTables.artist, kBuildTables.genre})
        exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    for (const QString& statement : tableStatements(database, kBuildTables))
        exec(statement);
}

LibraryReplacement::~LibraryReplacement() {
    if (!open_)
        return;
    if (connection_.isOpen() && !QSqlQuery(connection_.database()).exec(QStringLiteral("ROLLBACK")))
        qCWarning(lcLibrary) << "the build's transaction could not be rolled back";
}

void LibraryReplacement::commit() {
    QSqlDatabase& database = connection_.database();
    // A server's readers hold the old tables while they read them; the switch waits for them,
    // and the readers that come after wait for the switch.
    if (connection_.isServer()) {
        exec(QStringLiteral("SET LOCAL lock_timeout = '%1'").arg(kSwitchWait));
        exec(QStringLiteral("LOCK TABLE %1, %2, %3 IN ACCESS EXCLUSIVE MODE")
                 .arg(kLibraryTables.genre, kLibraryTables.artist, kLibraryTables.movie));
    }
    for (const QLatin1String table :
         {kLibraryTables.movie, kLibraryTables.artist, kLibraryTables.genre})
        exec(QStringLiteral("DROP TABLE %1").arg(table));
    for (const QLatin1String table : {kBuildTables.genre, kBuildTables.artist})
        exec(QStringLiteral("DROP INDEX %1ByName").arg(table));
    const std::pair<QLatin1String, QLatin1String> renames[] = {
        {kBuildTables.genre, kLibraryTables.genre},
        {kBuildTables.artist, kLibraryTables.artist},
        {kBuildTables.movie, kLibraryTables.movie}};
    for (const auto& [from, to] : renames)
        exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to));
    // The indexes are made once, over all the rows: faster than keeping them up row by row.
    QStringList indexes = tableStatements(database, kLibraryTables).mid(3);
    indexes += indexStatements(database, kLibraryTables);
    for (const QString& statement : indexes)
        exec(statement);
    exec(QStringLiteral("COMMIT"));
    open_ = false;
}

void LibraryReplacement::exec(const QString& statement) {
    QSqlQuery query(connection_.database());
    if (!query.exec(statement))
        throwSqlError(query.lastError(), kReplaceFailed, connection_.database());
}

}  // namespace reelvista::library
