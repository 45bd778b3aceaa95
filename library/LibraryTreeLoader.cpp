#include "library/LibraryTreeLoader.h"

#include <QSqlError>
#include <QStandardItemModel>

#include <memory>

#include "library/LibraryError.h"
#include "library/LibraryStatements.h"
#include "library/TDM.h"
#include "platform/Rounding.h"

namespace reelvista::library {

namespace {

// The load's statements run inside one read transaction, so the count and the rows of all of
// them come from the same state of the library. Leaving closes them and ends the transaction.
class LoadScope {
  public:
    explicit LoadScope(TDM& dm) : dm_(dm) {
        QSqlDatabase& database = dm_.A22D1O1Cao1n1.database();
        if (!dm_.A22D1O1Cao1n1.isOpen())
            throw LibraryError(QStringLiteral("数据库没有打开"));
        if (!database.transaction())
            throwSqlError(database.lastError(), QStringLiteral("数据库语句失败"));
    }
    ~LoadScope() {
        dm_.ADOGenre.close();
        dm_.ADOArtist.close();
        dm_.ADOMovie.close();
        dm_.ADOArtistlessMovie.close();
        dm_.A22D1O1Cao1n1.database().rollback();
    }

    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

  private:
    TDM& dm_;
};

}  // namespace

// The rows of one tree statement, read one row ahead at most, and only when asked: a row is
// read by available() and handed on by take().
class LibraryTreeLoader::Rows {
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

  private:
    LibraryQuery& query_;
    bool read_ = false;
    bool present_ = false;
};

// Nodes collected for one parent and given to it in one step, also when a failure ends the
// load early: what was loaded stays in the tree.
class LibraryTreeLoader::ChildNodes {
  public:
    explicit ChildNodes(QStandardItem& parent) : parent_(parent) {}
    ~ChildNodes() {
        if (!nodes_.isEmpty())
            parent_.appendRows(nodes_);
    }

    ChildNodes(const ChildNodes&) = delete;
    ChildNodes& operator=(const ChildNodes&) = delete;

    void add(QStandardItem* node) { nodes_.append(node); }

  private:
    QStandardItem& parent_;
    QList<QStandardItem*> nodes_;
};

LibraryTreeLoader::LibraryTreeLoader(TDM& dm, QStandardItemModel& tree, QStringList& paths,
                                     QStringList& titles, LibraryTreeIcons icons, Hooks hooks)
    : dm_(dm),
      tree_(tree),
      paths_(paths),
      titles_(titles),
      icons_(std::move(icons)),
      hooks_(std::move(hooks)) {}

int LibraryTreeLoader::percent(int loaded, int total) {
    return total > 0 ? platform::roundHalfEven(100LL * loaded, total) : 0;
}

void LibraryTreeLoader::load() {
    loaded_ = 0;
    total_ = 1;
    shownPercent_ = 0;
    paths_.clear();
    titles_.clear();
    tree_.clear();

    const LoadScope scope(dm_);
    dm_.ADOGenre.open(statements::kMovieCount);
    if (dm_.ADOGenre.next())
        total_ = dm_.ADOGenre.value(0).toInt();
    if (total_ > 0) {
        paths_.reserve(total_);
        titles_.reserve(total_);
    }

    dm_.ADOGenre.open(statements::kGenresInDisplayOrder);
    dm_.ADOMovie.open(statements::kArtistMoviesInTreeOrder);
    dm_.ADOArtist.open(statements::kArtistNamesInTreeOrder);
    dm_.ADOArtistlessMovie.open(statements::kArtistlessMoviesInTreeOrder);
    Rows artistMovies(dm_.ADOMovie);
    Rows artistNames(dm_.ADOArtist);
    Rows artistlessMovies(dm_.ADOArtistlessMovie);
    while (dm_.ADOGenre.next()) {
        const qint64 genreId = dm_.ADOGenre.value(0).toLongLong();
        auto genre =
            std::make_unique<LibraryTreeNode>(dm_.ADOGenre.value(1).toString(), icons_.genre, -1);
        try {
            loadGenre(*genre, genreId, artistMovies, artistNames, artistlessMovies);
        } catch (const LibraryError&) {
            tree_.appendRow(genre.release());
            throw;
        }
        tree_.appendRow(genre.release());
        if (hooks_.genreAdded)
            hooks_.genreAdded();
    }
}

void LibraryTreeLoader::loadGenre(QStandardItem& genre, qint64 genreId, Rows& artistMovies,
                                  Rows& artistNames, Rows& artistlessMovies) {
    // A genre without artists, or without movies of its own, has exactly one row of nulls
    // there: nothing is read past it, so a failing row of a later genre shows in that genre.
    while (artistMovies.availableFor(genreId)) {
        if (artistMovies.isNull(1)) {
            artistMovies.take();
            break;
        }
        const qint64 artistId = artistMovies.id(1);
        auto* artist = new LibraryTreeNode(artistName(artistNames, artistId), icons_.artist, -1);
        genre.appendRow(artist);
        ChildNodes movies(*artist);
        do {
            if (!artistMovies.isNull(2))
                addMovie(movies, artistMovies, 3);
            artistMovies.take();
        } while (artistMovies.availableFor(genreId) && artistMovies.id(1) == artistId);
    }

    ChildNodes movies(genre);
    while (artistlessMovies.availableFor(genreId)) {
        const bool none = artistlessMovies.isNull(1);
        if (!none)
            addMovie(movies, artistlessMovies, 2);
        artistlessMovies.take();
        if (none)
            break;
    }
}

QString LibraryTreeLoader::artistName(Rows& artistNames, qint64 artistId) {
    while (artistNames.available()) {
        const qint64 id = artistNames.id(0);
        const QString name = artistNames.text(1);
        artistNames.take();
        if (id == artistId)
            return name;
    }
    return QString();
}

void LibraryTreeLoader::addMovie(ChildNodes& nodes, const Rows& row, int titleField) {
    QString title = row.text(titleField);
    paths_.append(row.text(titleField + 1));
    nodes.add(new LibraryTreeNode(title, icons_.movie, loaded_));
    titles_.append(std::move(title));
    ++loaded_;
    const int value = percent(loaded_, total_);
    if (value != shownPercent_ && hooks_.progress) {
        shownPercent_ = value;
        hooks_.progress(value);
    }
}

}  // namespace reelvista::library
