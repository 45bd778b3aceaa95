/*
 * Decides whether an open database can serve as the library, and creates or stamps its tables when
 * it can. ensureLibrarySchema reads the state without a lock and, if there is something to write,
 * reads it again inside a write transaction before acting on it. Each write goes through
 * inWriteTransaction, so tables, indexes and version number appear together or not at all. The SQL
 * text builders take the table names as an argument, so the library's tables and a build's get the
 * same layout.
 */
#include "library/LibrarySchema.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include "library/LibraryError.h"

namespace reelvista::library {

namespace {

const QString kCannotCreate = QStringLiteral("无法建立数据库");
// Serialises the first use of a server library by several programs at once.
constexpr qint64 kSchemaLockKey = 0x5265656c76697331;  // "Reelvis1"

// Names are compared in lower case because PostgreSQL folds unquoted identifiers: the table
// created as Genre is listed there as genre, while SQLite keeps the capitals.
QString lower(QLatin1String name) {
    return QString(name).toLower();
}

// What the database holds before this program touches it.
struct SchemaState {
    bool hasLibrary = false;  // the three tables
    bool hasVersion = false;  // a version number was written
    int version = -1;         // -1: no library at all
    QStringList otherTables;  // tables of something else
};

void exec(QSqlDatabase& database, const QString& statement) {
    QSqlQuery query(database);
    if (!query.exec(statement))
        throwSqlError(query.lastError(), kCannotCreate, database);
}

// Gives the first field of each row as text. A statement without rows gives an empty list, on
// which value(0).toInt() is 0, so readState needs no separate test for a missing number.
QStringList column(QSqlDatabase& database, const QString& statement) {
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(statement))
        throwSqlError(query.lastError(), QStringLiteral("无法读取数据库"), database);
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

SchemaState readState(QSqlDatabase& database) {
    const bool server = isServer(database);
    // Views count as tables here, so a database holding just a view is not taken for an empty one.
    // The ESCAPE makes the underscore literal; without the filter, the sqlite_sequence table that
    // AUTOINCREMENT brings along would be listed as something foreign.
    const QStringList tables = column(
        database, server ? QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = "
                                          "(SELECT oid FROM pg_namespace WHERE nspname = "
                                          "current_schema()) AND relkind IN ('r', 'p', 'v', 'm', "
                                          "'f')")
                         : QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', "
                                          "'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    QSet<QString> names;
    for (const QString& table : tables)
        names.insert(table.toLower());
    const QSet<QString> library{lower(kLibraryTables.genre), lower(kLibraryTables.artist),
                                lower(kLibraryTables.movie)};
    // A build's tables and the version table are the program's own, so finding them does not make
    // the database someone else's.
    const QSet<QString> ours =
        library + QSet<QString>{QStringLiteral("reelvistalibrary"), lower(kBuildTables.genre),
                                lower(kBuildTables.artist), lower(kBuildTables.movie)};
    SchemaState state;
    // True when all three names are present; one or two of them do not make a library.
    state.hasLibrary = names.contains(library);
    for (const QString& table : tables)
        if (!ours.contains(table.toLower()))
            state.otherTables << table;
    int version = 0;
    if (server) {
        if (names.contains(QStringLiteral("reelvistalibrary"))) {
            const QStringList stored =
                column(database,
                       QStringLiteral("SELECT value FROM ReelvistaLibrary WHERE name = 'version'"));
            state.hasVersion = !stored.isEmpty();
            version = stored.value(0).toInt();
        }
    } else {
        version = column(database, QStringLiteral("PRAGMA user_version")).value(0).toInt();
        // SQLite reports user version 0 for a file where none was set, so 0 cannot count as a
        // written number.
        state.hasVersion = version > 0;
    }
    // Three tables without a number give 0, an empty database gives -1, and a number without the
    // tables keeps its value, for checkUsable to refuse.
    state.version = state.hasLibrary || state.hasVersion ? version : -1;
    return state;
}

// Refuses a database that this program must not change.
void checkUsable(const SchemaState& state) {
    // This test comes first so that a newer library, whose tables may differ, is reported as newer
    // and not as foreign or damaged.
    if (state.version > kLibrarySchemaVersion)
        throw LibraryError(QStringLiteral("这个电影数据库的版本是 %1，本程序只认识到版本 %2，"
                                          "请更新 Reelvista。")
                               .arg(state.version)
                               .arg(kLibrarySchemaVersion));
    if (!state.hasLibrary && !state.otherTables.isEmpty())
        throw LibraryError(QStringLiteral("这个数据库里有别的表（%1），不是电影数据库，"
                                          "Reelvista 不会改动它。请换一个空的数据库。")
                               .arg(state.otherTables.mid(0, 5).join(QStringLiteral("、"))));
    if (!state.hasLibrary && state.hasVersion)
        throw LibraryError(QStringLiteral("电影数据库的表不全，数据库已损坏。"));
}

void writeVersion(QSqlDatabase& database) {
    if (isServer(database)) {
        exec(database, QStringLiteral("CREATE TABLE IF NOT EXISTS ReelvistaLibrary "
                                      "(name text PRIMARY KEY, value text)"));
        // Deleting before inserting leaves exactly one version row, whether or not there was one;
        // name is the primary key, so a second insert alone would fail.
        exec(database, QStringLiteral("DELETE FROM ReelvistaLibrary WHERE name = 'version'"));
        exec(database, QStringLiteral("INSERT INTO ReelvistaLibrary (name, value) VALUES "
                                      "('version', '%1')")
                           .arg(kLibrarySchemaVersion));
    } else {
        exec(database, QStringLiteral("PRAGMA user_version = %1").arg(kLibrarySchemaVersion));
    }
}

void createTables(QSqlDatabase& database) {
    QStringList statements = tableStatements(database, kLibraryTables);
    statements += indexStatements(database, kLibraryTables);
    for (const QString& statement : statements)
        exec(database, statement);
    writeVersion(database);
}

// Runs the work in one write transaction that no other program's first use can interleave.
template <typename Work>
void inWriteTransaction(QSqlDatabase& database, Work work) {
    const bool server = isServer(database);
    // IMMEDIATE takes SQLite's write lock at once, so what the work reads cannot be changed by
    // another writer before it writes.
    exec(database, server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    try {
        // PostgreSQL holds this lock until the transaction ends, by commit or rollback, so there
        // is no unlock call. It must come before the work, whose reading of the state then follows
        // any earlier holder's commit.
        if (server)
            exec(database, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLockKey));
        work();
        exec(database, QStringLiteral("COMMIT"));
    } catch (const LibraryError&) {
        // The result is ignored so that the caller gets the error that stopped the work, not one
        // from the rollback.
        QSqlQuery(database).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

}  // namespace

bool isServer(const QSqlDatabase& database) {
    return database.driverName() == QLatin1String("QPSQL");
}

QStringList tableStatements(const QSqlDatabase& database, const LibraryTables& tables) {
    // BY DEFAULT lets a server build insert identities it chose itself, as kServerAppendGenresTo
    // does; ALWAYS would reject them.
    const QString identity =
        isServer(database) ? QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                           : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    const QString text = isServer(database) ? QStringLiteral("text") : QStringLiteral("TEXT");
    const QString integer =
        isServer(database) ? QStringLiteral("integer") : QStringLiteral("INTEGER");
    // The name indexes serve the builder's by-name lookups.
    return {
        QStringLiteral("CREATE TABLE %1 (YYID %2, name %3)").arg(tables.genre, identity, text),
        QStringLiteral("CREATE TABLE %1 (SwanID %2, name %3, YYID %4)")
            .arg(tables.artist, identity, text, integer),
        QStringLiteral("CREATE TABLE %1 (FilePath %2, SongName %2, SwanID %3, YYID %3, Serial %3)")
            .arg(tables.movie, text, integer),
        QStringLiteral("CREATE INDEX %1ByName ON %1 (name)").arg(tables.genre),
        QStringLiteral("CREATE INDEX %1ByName ON %1 (name)").arg(tables.artist),
    };
}

// SQLite ends each index entry with the rowid, which for Artist is SwanID. The index on YYID
// therefore also yields artists by identity within a genre, the order the tree's statements ask
// for.
QStringList indexStatements(const QSqlDatabase&, const LibraryTables& tables) {
    // The tree's per-genre and per-artist reads.
    return {
        QStringLiteral("CREATE INDEX %1ByGenre ON %1 (YYID)").arg(tables.artist),
        QStringLiteral("CREATE INDEX %1ByOwner ON %1 (SwanID, YYID)").arg(tables.movie),
    };
}

// Does not look at what the database holds: an existing Genre table makes the first statement
// fail, and the transaction is rolled back.
void createLibrarySchema(QSqlDatabase& database) {
    inWriteTransaction(database, [&] { createTables(database); });
}

void ensureLibrarySchema(QSqlDatabase& database, bool mayWrite) {
    const SchemaState state = readState(database);
    // The usual case ends here, without taking a write lock.
    if (state.version == kLibrarySchemaVersion)
        return;
    checkUsable(state);
    // A caller that may not write gets a normal return even for an empty database, so returning
    // does not prove that the tables exist.
    if (!mayWrite)
        return;
    inWriteTransaction(database, [&] {
        // Another program may have been first.
        const SchemaState now = readState(database);
        // Leaves just the lambda; the transaction is still committed, with nothing written.
        if (now.version == kLibrarySchemaVersion)
            return;
        checkUsable(now);
        if (now.hasLibrary)
            writeVersion(database);  // the layout of version 0 is that of version 1
        else
            createTables(database);
    });
}

}  // namespace reelvista::library
