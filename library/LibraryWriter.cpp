#include "library/LibraryWriter.h"

#include <QSqlError>

#include "library/LibraryConnection.h"
#include "library/LibraryError.h"
#include "library/LibraryStatements.h"

namespace reelvista::library {

namespace {

const QString kStatementFailed = QStringLiteral("数据库语句失败");
// Movie rows sent to a server in one statement.
constexpr qsizetype kServerBatch = 2000;

QSqlQuery prepared(LibraryConnection& connection, const QString& statement) {
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throwSqlError(query.lastError(), kStatementFailed, connection.database());
    return query;
}

QString onTable(QLatin1String statement, QLatin1String table) {
    return QString(statement).arg(table);
}

// A server's array of texts, each element quoted.
QString textArray(const QStringList& values) {
    QString array = QStringLiteral("{");
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            array += QLatin1Char(',');
        QString value = values[i];
        value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        value.replace(QLatin1Char('"'), QLatin1String("\\\""));
        array += QLatin1Char('"') + value + QLatin1Char('"');
    }
    return array + QLatin1Char('}');
}

// A server's array of integers; an empty element is a null.
QString integerArray(const QStringList& values) {
    QString array = QStringLiteral("{");
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            array += QLatin1Char(',');
        array += values[i].isEmpty() ? QStringLiteral("NULL") : values[i];
    }
    return array + QLatin1Char('}');
}

}  // namespace

void LibraryWriter::NameBatch::clear() {
    ids.clear();
    names.clear();
    genreIds.clear();
}

void LibraryWriter::MovieBatch::clear() {
    paths.clear();
    titles.clear();
    swanIds.clear();
    yyIds.clear();
    serials.clear();
}

LibraryWriter::LibraryWriter(LibraryConnection& connection, const LibraryTables& tables,
                             Tables kind)
    : connection_(connection),
      tables_(tables),
      server_(connection.isServer()),
      ownIdentities_(server_ && kind == Tables::OwnNew) {
    if (ownIdentities_) {
        addGenre_ = prepared(connection, onTable(statements::kServerAppendGenresTo, tables.genre));
        addArtist_ =
            prepared(connection, onTable(statements::kServerAppendArtistsTo, tables.artist));
        addMovie_ = prepared(connection, onTable(statements::kServerAppendMoviesTo, tables.movie));
        return;
    }
    if (server_) {
        genreByName_ =
            prepared(connection, onTable(statements::kServerFindOrAddGenreIn, tables.genre));
        artistByName_ =
            prepared(connection, onTable(statements::kServerFindOrAddArtistIn, tables.artist));
        addMovie_ = prepared(connection, onTable(statements::kServerAppendMoviesTo, tables.movie));
        return;
    }
    genreByName_ = prepared(connection, onTable(statements::kGenreByNameIn, tables.genre));
    addGenre_ = prepared(connection, onTable(statements::kAddGenreTo, tables.genre));
    artistByName_ = prepared(connection, onTable(statements::kArtistByNameIn, tables.artist));
    addArtist_ = prepared(connection, onTable(statements::kAddArtistTo, tables.artist));
    addMovie_ = prepared(connection, onTable(statements::kAppendMovieTo, tables.movie));
}

std::optional<int> LibraryWriter::firstIdNamed(QSqlQuery& lookup, const QString& name) {
    lookup.bindValue(0, name);
    if (!lookup.exec())
        throwSqlError(lookup.lastError(), kStatementFailed, connection_.database());
    std::optional<int> id;
    if (lookup.next())
        id = lookup.value(0).toInt();
    lookup.finish();
    return id;
}

// One trip that finds the row of the name, or adds it: the identity, and whether it is new. A
// refused row ends the server's transaction, so it is an error there, not a fall-back.
LibraryWriter::Found LibraryWriter::serverFindOrAdd(QSqlQuery& statement,
                                                    const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        statement.bindValue(i, values[i]);
    if (!statement.exec() || !statement.next())
        throwSqlError(statement.lastError(), kStatementFailed, connection_.database());
    const Found found{statement.value(0).toInt(), statement.value(1).toBool()};
    statement.finish();
    return found;
}

// A name of the writer's own new tables: the identity it was given, or the next one. The first
// row of a name is the only one, so it is also the first in table order.
int LibraryWriter::addOwnName(QHash<QString, int>& ids, NameBatch& batch, const QString& name,
                              std::optional<int> genreId) {
    if (const auto found = ids.constFind(name); found != ids.cend())
        return *found;
    const int id = int(ids.size()) + 1;
    ids.insert(name, id);
    batch.ids << QString::number(id);
    batch.names << name;
    if (genreId)
        batch.genreIds << QString::number(*genreId);
    return id;
}

int LibraryWriter::findOrAddGenre(const QString& name) {
    if (ownIdentities_) {
        const qsizetype before = genreIds_.size();
        const int id = addOwnName(genreIds_, genres_, name, std::nullopt);
        addedGenres_ += int(genreIds_.size() - before);
        return id;
    }
    if (server_) {
        const Found found = serverFindOrAdd(genreByName_, {name, name});
        addedGenres_ += found.added ? 1 : 0;
        return found.id;
    }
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
    if (ownIdentities_) {
        const qsizetype before = artistIds_.size();
        const int id = addOwnName(artistIds_, artists_, name, genreId);
        addedArtists_ += int(artistIds_.size() - before);
        return id;
    }
    if (server_) {
        const Found found = serverFindOrAdd(artistByName_, {name, name, genreId});
        addedArtists_ += found.added ? 1 : 0;
        return found.id;
    }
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
    if (server_) {
        batch_.paths << row.filePath;
        batch_.titles << row.songName;
        batch_.swanIds << QString::number(row.swanId);
        batch_.yyIds << (row.yyId ? QString::number(*row.yyId) : QString());
        batch_.serials << QString::number(row.serial);
        if (batch_.size() >= kServerBatch)
            sendBatches();
        return;
    }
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
        throwSqlError(addMovie_.lastError(), kStatementFailed, connection_.database());
}

void LibraryWriter::flush() {
    if (!server_)
        return;
    sendBatches();
    // Rows added later without an identity of their own take the next free one.
    const std::pair<QLatin1String, QLatin1String> identities[] = {
        {tables_.genre, QLatin1String("yyid")}, {tables_.artist, QLatin1String("swanid")}};
    const qsizetype counts[] = {genreIds_.size(), artistIds_.size()};
    for (int i = 0; i < 2; ++i) {
        if (counts[i] == 0)
            continue;
        QSqlQuery goOn = prepared(connection_, QString(statements::kServerGoOnAfterIdentity)
                                                   .arg(identities[i].first, identities[i].second));
        goOn.bindValue(0, int(counts[i]));
        exec(goOn);
    }
}

// The genres and artists go before the movies that name them, though nothing in the tables
// asks for it.
void LibraryWriter::sendBatches() {
    if (genres_.size() > 0) {
        addGenre_.bindValue(0, integerArray(genres_.ids));
        addGenre_.bindValue(1, textArray(genres_.names));
        genres_.clear();
        exec(addGenre_);
    }
    if (artists_.size() > 0) {
        addArtist_.bindValue(0, integerArray(artists_.ids));
        addArtist_.bindValue(1, textArray(artists_.names));
        addArtist_.bindValue(2, integerArray(artists_.genreIds));
        artists_.clear();
        exec(addArtist_);
    }
    if (batch_.size() == 0)
        return;
    addMovie_.bindValue(0, textArray(batch_.paths));
    addMovie_.bindValue(1, textArray(batch_.titles));
    addMovie_.bindValue(2, integerArray(batch_.swanIds));
    addMovie_.bindValue(3, integerArray(batch_.yyIds));
    addMovie_.bindValue(4, integerArray(batch_.serials));
    batch_.clear();
    exec(addMovie_);
}

void LibraryWriter::exec(QSqlQuery& statement) {
    if (!statement.exec())
        throwSqlError(statement.lastError(), kStatementFailed, connection_.database());
    statement.finish();
}

}  // namespace reelvista::library
