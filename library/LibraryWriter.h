#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

#include "library/LibrarySchema.h"
#include "library/MovieRow.h"

namespace reelvista::library {

class LibraryConnection;

// The identities that a movie gets when its genre or artist row could not be added.
inline constexpr int kFallbackGenreId = 1;
inline constexpr int kFallbackArtistId = 0;

// The builder's statements for filling a set of library tables, prepared once on the open
// connection; it must not outlive that opening of the connection. It writes in whatever
// transaction the connection is in. On a server, where every statement is a trip over the
// network, movie rows are sent a few thousand at a time: flush() sends those still held.
class LibraryWriter {
  public:
    enum class Tables {
        // Tables that may hold rows already, and that others may write.
        Shared,
        // Tables made empty for this writer, which alone fills them (a build's new tables). On
        // a server the identities are then given here, and the genre and artist rows travel
        // with the movies' instead of one trip over the network each.
        OwnNew,
    };

    // Throws LibraryError when a statement cannot be prepared (a table is missing, say).
    explicit LibraryWriter(LibraryConnection& connection,
                           const LibraryTables& tables = kLibraryTables,
                           Tables kind = Tables::Shared);

    LibraryWriter(const LibraryWriter&) = delete;
    LibraryWriter& operator=(const LibraryWriter&) = delete;

    // The genre's identity, adding a row for the name when there is none; kFallbackGenreId
    // when the row could not be added. Throws LibraryError when the lookup fails.
    int findOrAddGenre(const QString& name);
    // The artist's identity, adding a row linked to the genre when there is none of that name
    // in any genre; kFallbackArtistId when the row could not be added.
    int findOrAddArtist(const QString& name, int genreId);
    // Throws LibraryError when the row is refused (on a server: when a batch is refused).
    void addMovie(const MovieRow& row);
    // Sends the rows still held. Throws LibraryError.
    void flush();

    int addedGenres() const { return addedGenres_; }
    int addedArtists() const { return addedArtists_; }

  private:
    struct Owner {
        int swanId = 0;
        std::optional<int> yyId;
        friend bool operator==(const Owner&, const Owner&) = default;
    };

    // The movies held for the server, one list per field.
    struct MovieBatch {
        QStringList paths;
        QStringList titles;
        QStringList swanIds;
        QStringList yyIds;
        QStringList serials;
        qsizetype size() const { return paths.size(); }
        void clear();
    };

    // The genres or artists held for the server: identity, name, and the genre of an artist.
    struct NameBatch {
        QStringList ids;
        QStringList names;
        QStringList genreIds;
        qsizetype size() const { return ids.size(); }
        void clear();
    };

    struct Found {
        int id = 0;
        bool added = false;
    };

    std::optional<int> firstIdNamed(QSqlQuery& lookup, const QString& name);
    Found serverFindOrAdd(QSqlQuery& statement, const QVariantList& values);
    int addOwnName(QHash<QString, int>& ids, NameBatch& batch, const QString& name,
                   std::optional<int> genreId);
    void sendBatches();
    void exec(QSqlQuery& statement);

    LibraryConnection& connection_;
    LibraryTables tables_;
    bool server_;
    // The server's new tables get their identities from here.
    bool ownIdentities_;
    QHash<QString, int> genreIds_;
    QHash<QString, int> artistIds_;
    NameBatch genres_;
    NameBatch artists_;
    QSqlQuery genreByName_;
    QSqlQuery addGenre_;
    QSqlQuery artistByName_;
    QSqlQuery addArtist_;
    QSqlQuery addMovie_;
    std::optional<Owner> boundOwner_;
    MovieBatch batch_;
    int addedGenres_ = 0;
    int addedArtists_ = 0;
};

}  // namespace reelvista::library
