#include "library/LibraryTreeReader.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <numeric>
#include <vector>

#include "library/LibraryError.h"
#include "library/LibraryStatements.h"
#include "platform/LogCategories.h"
#include "platform/Rounding.h"

namespace reelvista::library {

namespace {

const QString kStatementFailed = QStringLiteral("数据库语句失败");

// The load's statements run inside one read transaction, so the count and the rows of all of
// them come from the same state of the library, also while a build puts a new library in its
// place. Leaving closes them, ends the transaction and closes the connection.
class ReadScope {
  public:
    ReadScope(LibraryConnection& connection, std::initializer_list<LibraryQuery*> queries)
        : connection_(connection), queries_(queries) {
        connection_.openForReading();
        QSqlDatabase& database = connection_.database();
        if (!database.transaction()) {
            const QSqlError error = database.lastError();
            connection_.close();
            throwSqlError(error, kStatementFailed, database);
        }
        if (connection_.isServer())
            beginServerRead(database);
    }
    ~ReadScope() {
        for (LibraryQuery* query : queries_)
            query->close();
        connection_.database().rollback();
        connection_.close();
    }

    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

  private:
    // The server's reading sees one state of the library from its first statement on. A build
    // puts its new tables in place of the old ones under a lock that waits for the readers of
    // the old ones; the lock is taken before that first statement, so that a reader waiting
    // for a build's switch sees the new tables whole, not the new tables' names with the state
    // of the moment before.
    void beginServerRead(QSqlDatabase& database) {
        QSqlQuery query(database);
        for (const QString& statement :
             {QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"),
              QStringLiteral("LOCK TABLE Genre, Artist, Movie IN ACCESS SHARE MODE")}) {
            if (!query.exec(statement)) {
                const QSqlError error = query.lastError();
                database.rollback();
                connection_.close();
                throwSqlError(error, kStatementFailed, database);
            }
        }
    }

    LibraryConnection& connection_;
    QList<LibraryQuery*> queries_;
};

// The movies of one artist or genre as a server sends them, put in the order of their serial
// numbers when they came otherwise; movies of the same number keep the order they came in.
class OwnedMovies {
  public:
    void add(qint64 serial, TreeMovie movie) {
        sorted_ = sorted_ && (serials_.isEmpty() || serials_.last() <= serial);
        serials_.append(serial);
        movies_.append(std::move(movie));
    }

    QList<TreeMovie> take() {
        if (sorted_)
            return std::move(movies_);
        std::vector<qsizetype> order(std::size_t(movies_.size()));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [this](qsizetype a, qsizetype b) { return serials_[a] < serials_[b]; });
        QList<TreeMovie> sorted;
        sorted.reserve(movies_.size());
        for (const qsizetype i : order)
            sorted.append(std::move(movies_[i]));
        return sorted;
    }

  private:
    QList<qint64> serials_;
    QList<TreeMovie> movies_;
    bool sorted_ = true;
};

}  // namespace

qsizetype TreeGenre::movieCount() const {
    qsizetype count = movies.size();
    for (const TreeArtist& artist : artists)
        count += artist.movies.size();
    return count;
}

int loadPercent(qint64 loaded, qint64 total) {
    return total > 0 ? int(platform::roundHalfEven(100LL * loaded, total)) : 0;
}

// The rows of one tree statement, read one row ahead at most, and only when asked: a row is
// read by available() and handed on by take().
class LibraryTreeReader::Rows {
  public:
    explicit Rows(LibraryQuery& query) : query_(query) {}

    bool available() {
        if (!read_) {
            present_ = query_.next();
            read_ = true;
        }
        return present_;
    }
    void take() { read_ = false; }

    // Whether the next row belongs to the genre (its identity in field 0).
    bool availableFor(qint64 genreId) { return available() && id(0) == genreId; }
    qint64 id(int field) const { return query_.value(field).toLongLong(); }
    bool isNull(int field) const { return query_.isNull(field); }
    QString text(int field) const { return query_.value(field).toString(); }
    TreeMovie movie(int titleField) const { return {text(titleField), text(titleField + 1)}; }

  private:
    LibraryQuery& query_;
    bool read_ = false;
    bool present_ = false;
};

LibraryTreeReader::LibraryTreeReader(const QString& databaseFile, Hooks hooks)
    : LibraryTreeReader(LibraryLocation::file(databaseFile), std::move(hooks)) {}

LibraryTreeReader::LibraryTreeReader(const LibraryLocation& location, Hooks hooks)
    : hooks_(std::move(hooks)) {
    A22D1O1Cao1n1.setLocation(location);
}

void LibraryTreeReader::read() {
    qCInfo(lcLibrary).noquote() << "tree load: reading" << A22D1O1Cao1n1.location().text();
    int genres = 0;
    qsizetype movies = 0;
    const ReadScope scope(A22D1O1Cao1n1, {&ADOGenre, &ADOArtist, &ADOMovie, &ADOArtistlessMovie});
    const bool server = A22D1O1Cao1n1.isServer();
    // Every statement runs before anything is handed on: a server's rows are then all here,
    // and a server lost in the middle of the reading costs nothing that was shown.
    ADOGenre.open(statements::kMovieCount);
    int total = 1;
    if (ADOGenre.next())
        total = ADOGenre.value(0).toInt();
    ADOGenre.open(statements::kGenresInDisplayOrder);
    if (server) {
        readServerRows(total);
        return;
    }
    ADOMovie.open(statements::kArtistMoviesInTreeOrder);
    ADOArtist.open(statements::kArtistNamesInTreeOrder);
    ADOArtistlessMovie.open(statements::kArtistlessMoviesInTreeOrder);
    if (hooks_.counted)
        hooks_.counted(total);
    Rows artistMovies(ADOMovie);
    Rows artistNames(ADOArtist);
    Rows artistlessMovies(ADOArtistlessMovie);
    while (ADOGenre.next()) {
        if (hooks_.cancelled && hooks_.cancelled())
            return;
        const qint64 genreId = ADOGenre.value(0).toLongLong();
        TreeGenre genre{ADOGenre.value(1).toString(), {}, {}};
        try {
            readGenre(genre, genreId, artistMovies, artistNames, artistlessMovies);
        } catch (const LibraryError&) {
            if (hooks_.genreRead)
                hooks_.genreRead(std::move(genre));
            throw;
        }
        ++genres;
        movies += genre.movieCount();
        if (hooks_.genreRead)
            hooks_.genreRead(std::move(genre));
    }
    qCInfo(lcLibrary) << "tree load: read" << genres << "genres," << movies << "movies";
}

// The server's rows come whole with each statement; the movies are put under their artists and
// genres here, each owner's in the order in which the builder added them. A server's table
// order is not that order: a later statement may fill room left in an earlier page.
void LibraryTreeReader::readServerRows(int total) {
    ADOArtist.open(statements::kServerArtistsInTreeOrder);
    ADOMovie.open(statements::kServerMoviesInTableOrder);
    QHash<qint64, OwnedMovies> artistMovies;
    QHash<qint64, OwnedMovies> artistlessMovies;
    while (ADOMovie.next()) {
        const qint64 artistId = ADOMovie.value(0).toLongLong();
        OwnedMovies* owner = nullptr;
        if (artistId != 0)
            owner = &artistMovies[artistId];
        else if (!ADOMovie.isNull(1))
            owner = &artistlessMovies[ADOMovie.value(1).toLongLong()];
        if (owner)
            owner->add(ADOMovie.value(4).toLongLong(),
                       {ADOMovie.value(2).toString(), ADOMovie.value(3).toString()});
    }
    ADOMovie.close();
    if (hooks_.counted)
        hooks_.counted(total);

    int genres = 0;
    qsizetype movies = 0;
    // The artists come by genre identity, as the genres do: those of no genre are passed over.
    bool artistAhead = ADOArtist.next();
    while (ADOGenre.next()) {
        if (hooks_.cancelled && hooks_.cancelled())
            return;
        const qint64 genreId = ADOGenre.value(0).toLongLong();
        TreeGenre genre{ADOGenre.value(1).toString(), {}, {}};
        while (artistAhead && ADOArtist.value(0).toLongLong() <= genreId) {
            if (ADOArtist.value(0).toLongLong() == genreId && !ADOArtist.isNull(0))
                genre.artists.append({ADOArtist.value(2).toString(),
                                      artistMovies.take(ADOArtist.value(1).toLongLong()).take()});
            artistAhead = ADOArtist.next();
        }
        genre.movies = artistlessMovies.take(genreId).take();
        ++genres;
        movies += genre.movieCount();
        if (hooks_.genreRead)
            hooks_.genreRead(std::move(genre));
    }
    qCInfo(lcLibrary) << "tree load: read" << genres << "genres," << movies << "movies";
}

void LibraryTreeReader::readGenre(TreeGenre& genre, qint64 genreId, Rows& artistMovies,
                                  Rows& artistNames, Rows& artistlessMovies) {
    // A genre without artists, or without movies of its own, has exactly one row of nulls
    // there: nothing is read past it, so a failing row of a later genre shows in that genre.
    while (artistMovies.availableFor(genreId)) {
        if (artistMovies.isNull(1)) {
            artistMovies.take();
            break;
        }
        const qint64 artistId = artistMovies.id(1);
        genre.artists.append({artistName(artistNames, artistId), {}});
        QList<TreeMovie>& movies = genre.artists.last().movies;
        do {
            if (!artistMovies.isNull(2))
                movies.append(artistMovies.movie(3));
            artistMovies.take();
        } while (artistMovies.availableFor(genreId) && artistMovies.id(1) == artistId);
    }

    while (artistlessMovies.availableFor(genreId)) {
        const bool none = artistlessMovies.isNull(1);
        if (!none)
            genre.movies.append(artistlessMovies.movie(2));
        artistlessMovies.take();
        if (none)
            break;
    }
}

QString LibraryTreeReader::artistName(Rows& artistNames, qint64 artistId) {
    while (artistNames.available()) {
        const qint64 id = artistNames.id(0);
        const QString name = artistNames.text(1);
        artistNames.take();
        if (id == artistId)
            return name;
    }
    return QString();
}

}  // namespace reelvista::library
