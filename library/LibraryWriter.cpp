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
    // Overwriting every freed page with zeros (the system library's default) would write the
    // whole old library once more, just before the compaction drops the free pages anyway.
    for (const QLatin1String statement :
         {QLatin1String("PRAGMA secure_delete = FAST"), statements::kEmptyMovies,
          statements::kEmptyArtists, statements::kEmptyGenres}) {
        if (!query.exec(statement))
            throwSqlError(query.lastError(), kStatementFailed);
    }
}

FolderTransaction::FolderTransaction(LibraryWriter& writer) : writer_(writer) {
    writer_.beginTransaction();
}

FolderTransaction::~FolderTransaction() {
    if (open_)
        writer_.commitOpenTransaction();
}

void FolderTransaction::commit() {
    open_ = false;
    writer_.endFolder();
}

LibraryWriter::LibraryWriter(LibraryConnection& connection, std::chrono::milliseconds commitSpan)
    : connection_(connection),
      commitSpan_(commitSpan),
      genreByName_(prepared(connection, statements::kGenreByName)),
      addGenre_(prepared(connection, statements::kAddGenre)),
      artistByName_(prepared(connection, statements::kArtistByName)),
      addArtist_(prepared(connection, statements::kAddArtist)),
      addMovie_(prepared(connection, statements::kAppendMovie)) {}

LibraryWriter::~LibraryWriter() {
    commitOpenTransaction();
}

void LibraryWriter::beginTransaction() {
    if (transactionStart_)
        return;
    if (!connection_.database().transaction())
        throwSqlError(connection_.database().lastError(), kStatementFailed);
    transactionStart_ = std::chrono::steady_clock::now();
}

void LibraryWriter::endFolder() {
    if (transactionStart_ && std::chrono::steady_clock::now() - *transactionStart_ >= commitSpan_)
        finish();
}

void LibraryWriter::finish() {
    if (!commitOpenTransaction())
        throwSqlError(connection_.database().lastError(), kStatementFailed);
}

bool LibraryWriter::commitOpenTransaction() {
    if (!transactionStart_)
        return true;
    transactionStart_.reset();
    return connection_.database().commit();
}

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
