#pragma once

#include <QSqlQuery>
#include <QString>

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

// The rows of one folder (its genre or artist row and its movie rows) written in one
// transaction. Rows already added stay when the transaction is left early: a failing insert
// ends a build, but what was written is kept.
class FolderTransaction {
  public:
    // Throws LibraryError.
    explicit FolderTransaction(LibraryConnection& connection);
    ~FolderTransaction();

    FolderTransaction(const FolderTransaction&) = delete;
    FolderTransaction& operator=(const FolderTransaction&) = delete;

    // Throws LibraryError.
    void commit();

  private:
    LibraryConnection& connection_;
    bool open_ = true;
};

// The builder's statements for filling the library, prepared once on the open connection.
// It must not outlive that opening of the connection.
class LibraryWriter {
  public:
    // Throws LibraryError when a statement cannot be prepared (a table is missing, say).
    explicit LibraryWriter(LibraryConnection& connection);

    FolderTransaction beginFolder() { return FolderTransaction(connection_); }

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
    struct Owner {
        int swanId = 0;
        std::optional<int> yyId;
        friend bool operator==(const Owner&, const Owner&) = default;
    };

    std::optional<int> firstIdNamed(QSqlQuery& lookup, const QString& name);

    LibraryConnection& connection_;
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
