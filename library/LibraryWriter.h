#pragma once

#include <QSqlQuery>
#include <QString>

#include <chrono>
#include <optional>

#include "library/MovieRow.h"

namespace reelvista::library {

class LibraryConnection;

// The identities that a movie gets when its genre or artist row could not be added.
inline constexpr int kFallbackGenreId = 1;
inline constexpr int kFallbackArtistId = 0;

// Deletes every row of Movie, Artist and Genre, in that order, on the open connection.
// Throws LibraryError.
void emptyLibrary(LibraryConnection& connection);

class LibraryWriter;

// How long a write transaction may stay open before the folder that ends next commits it.
inline constexpr std::chrono::milliseconds kCommitSpan{100};

// One folder's rows (its genre or artist row and its movie rows), always inside one write
// transaction of the writer. Consecutive folders share a transaction, which is committed at
// the end of the first folder that ends once it has been open for the writer's commit span:
// a commit per folder would cost more than the rows themselves, and a crash still loses only
// whole folders of the last moments. Leaving a folder early (a failing insert ends a build)
// commits what was written so far.
class FolderTransaction {
  public:
    // Throws LibraryError.
    explicit FolderTransaction(LibraryWriter& writer);
    ~FolderTransaction();

    FolderTransaction(const FolderTransaction&) = delete;
    FolderTransaction& operator=(const FolderTransaction&) = delete;

    // The folder is complete. Throws LibraryError when a due commit fails.
    void commit();

  private:
    LibraryWriter& writer_;
    bool open_ = true;
};

// The builder's statements for filling the library, prepared once on the open connection.
// It must not outlive that opening of the connection.
class LibraryWriter {
  public:
    // Throws LibraryError when a statement cannot be prepared (a table is missing, say).
    explicit LibraryWriter(LibraryConnection& connection,
                           std::chrono::milliseconds commitSpan = kCommitSpan);
    // Commits what is still uncommitted; finish() reports when that fails.
    ~LibraryWriter();

    LibraryWriter(const LibraryWriter&) = delete;
    LibraryWriter& operator=(const LibraryWriter&) = delete;

    FolderTransaction beginFolder() { return FolderTransaction(*this); }
    // Commits the open transaction, if any. Throws LibraryError.
    void finish();

    // The genre's identity, adding a row for the name when there is none; kFallbackGenreId
    // when the row could not be added. Throws LibraryError when the lookup fails.
    int findOrAddGenre(const QString& name);
    // The artist's identity, adding a row linked to the genre when there is none of that name
    // in any genre; kFallbackArtistId when the row could not be added.
    int findOrAddArtist(const QString& name, int genreId);
    // Throws LibraryError when the row is refused.
    void addMovie(const MovieRow& row);

    int addedGenres() const { return addedGenres_; }
    int addedArtists() const { return addedArtists_; }

  private:
    friend class FolderTransaction;

    void beginTransaction();
    void endFolder();
    bool commitOpenTransaction();

    struct Owner {
        int swanId = 0;
        std::optional<int> yyId;
        friend bool operator==(const Owner&, const Owner&) = default;
    };

    std::optional<int> firstIdNamed(QSqlQuery& lookup, const QString& name);

    LibraryConnection& connection_;
    std::chrono::milliseconds commitSpan_;
    std::optional<std::chrono::steady_clock::time_point> transactionStart_;
    QSqlQuery genreByName_;
    QSqlQuery addGenre_;
    QSqlQuery artistByName_;
    QSqlQuery addArtist_;
    QSqlQuery addMovie_;
    std::optional<Owner> boundOwner_;
    int addedGenres_ = 0;
    int addedArtists_ = 0;
};

}  // namespace reelvista::library
