#include "library/LibraryWriter.h"

#include <QSqlError>

#include "library/LibraryConnection.h"
#include "library/LibraryError.h"
#include "library/LibraryStatements.h"

namespace reelvista::library {

namespace {

const QString kStatementFailed = QStringLiteral("数据库语句失败");

QSqlQuery prepared(LibraryConnection& connection, QLatin1String statement) {
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throwSqlError(query.lastError(), kStatementFailed);
    return query;
}

}  // namespace

void emptyLibrary(LibraryConnection& connection) {
    QSqlQuery query(connection.database());
    for (const QLatin1String statement :
         {statements::kEmptyMovies, statements::kEmptyArtists, statements::kEmptyGenres}) {
        if (!query.exec(statement))
            throwSqlError(query.lastError(), kStatementFailed);
    }
}

FolderTransaction::FolderTransaction(LibraryConnection& connection) : connection_(connection) {
    if (!connection_.database().transaction())
        throwSqlError(connection_.database().lastError(), kStatementFailed);
}

FolderTransaction::~FolderTransaction() {
    if (open_)
        connection_.database().commit();
}

void FolderTransaction::commit() {
    open_ = false;
    if (!connection_.database().commit())
        throwSqlError(connection_.database().lastError(), kStatementFailed);
}

LibraryWriter::LibraryWriter(LibraryConnection& connection)
    : connection_(connection),
      genreByName_(prepared(connection, statements::kGenreByName)),
      addGenre_(prepared(connection, statements::kAddGenre)),
      artistByName_(prepared(connection, statements::kArtistByName)),
      addArtist_(prepared(connection, statements::kAddArtist)),
      addMovie_(prepared(connection, statements::kAppendMovie)) {}

std::optional<int> LibraryWriter::firstIdNamed(QSqlQuery& lookup, const QString& name) {
    lookup.bindValue(0, name);
    if (!lookup.exec())
        throwSqlError(lookup.lastError(), kStatementFailed);
    std::optional<int> id;
    if (lookup.next())
        id = lookup.value(0).toInt();
    lookup.finish();
    return id;
}

int LibraryWriter::findOrAddGenre(const QString& name) {
    if (const auto id = firstIdNamed(genreByName_, name))
        return *id;
    addGenre_.bindValue(0, name);
    // A refused insert is not an error: the genre then goes by the fall-back identity.
    if (!addGenre_.exec())
        return kFallbackGenreId;
    ++addedGenres_;
    // No row had the name before, so the new row is the first of that name.
    return addGenre_.lastInsertId().toInt();
}

int LibraryWriter::findOrAddArtist(const QString& name, int genreId) {
    if (const auto id = firstIdNamed(artistByName_, name))
        return *id;
    addArtist_.bindValue(0, name);
    addArtist_.bindValue(1, genreId);
    if (!addArtist_.exec())
        return kFallbackArtistId;
    ++addedArtists_;
    return addArtist_.lastInsertId().toInt();
}

void LibraryWriter::addMovie(const MovieRow& row) {
    addMovie_.bindValue(0, row.filePath);
    addMovie_.bindValue(1, row.songName);
    // A bound value stays bound for the next run, and binding costs about as much as the
    // insert: the owner changes once per folder.
    const Owner owner{row.swanId, row.yyId};
    if (owner != boundOwner_) {
        addMovie_.bindValue(2, row.swanId);
        addMovie_.bindValue(3, row.yyId ? QVariant(*row.yyId) : QVariant());
        boundOwner_ = owner;
    }
    addMovie_.bindValue(4, row.serial);
    if (!addMovie_.exec())
        throwSqlError(addMovie_.lastError(), kStatementFailed);
}

}  // namespace reelvista::library
