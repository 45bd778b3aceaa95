#include "library/LibrarySchema.h"

#include <QLatin1String>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "library/LibraryError.h"

namespace reelvista::library {

namespace {

// The name indexes serve the builder's by-name lookups; the movie index serves the tree's
// per-artist and per-genre reads.
constexpr QLatin1String kSchema[] = {
    QLatin1String("CREATE TABLE Genre (YYID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)"),
    QLatin1String("CREATE TABLE Artist (SwanID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
                  "YYID INTEGER)"),
    QLatin1String("CREATE TABLE Movie (FilePath TEXT, SongName TEXT, SwanID INTEGER, "
                  "YYID INTEGER, Serial INTEGER)"),
    QLatin1String("CREATE INDEX GenreByName ON Genre (name)"),
    QLatin1String("CREATE INDEX ArtistByName ON Artist (name)"),
    QLatin1String("CREATE INDEX ArtistByGenre ON Artist (YYID)"),
    QLatin1String("CREATE INDEX MovieByOwner ON Movie (SwanID, YYID)"),
};

}  // namespace

void createLibrarySchema(QSqlDatabase& database) {
    if (!database.transaction())
        throwSqlError(database.lastError(), QStringLiteral("无法建立数据库"));
    QSqlQuery query(database);
    for (const QLatin1String statement : kSchema) {
        if (!query.exec(statement)) {
            const QSqlError error = query.lastError();
            database.rollback();
            throwSqlError(error, QStringLiteral("无法建立数据库"));
        }
    }
    if (!database.commit())
        throwSqlError(database.lastError(), QStringLiteral("无法建立数据库"));
}

}  // namespace reelvista::library
