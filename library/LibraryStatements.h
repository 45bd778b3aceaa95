#pragma once

#include <QLatin1String>
#include <QString>

// The library's statements by role. Names are always bound parameters ("?"); the tree's
// statements take their identity as an integer, appended as decimal text.
namespace reelvista::library::statements {

// Emptying the library, run in this order.
inline constexpr QLatin1String kEmptyMovies{"DELETE FROM Movie"};
inline constexpr QLatin1String kEmptyArtists{"DELETE FROM Artist"};
inline constexpr QLatin1String kEmptyGenres{"DELETE FROM Genre"};

// The genre named exactly so (binary comparison), the first one in table order. It is both
// the existence test and the identity scan: the name index finds the row that a pass over
// all genres would stop at.
inline constexpr QLatin1String kGenreByName{
    "SELECT YYID FROM Genre WHERE name = ? ORDER BY YYID LIMIT 1"};
inline constexpr QLatin1String kAddGenre{"INSERT INTO Genre (name) VALUES (?)"};

// The artist named exactly so, whatever its genre, the first one in table order.
inline constexpr QLatin1String kArtistByName{
    "SELECT SwanID FROM Artist WHERE name = ? ORDER BY SwanID LIMIT 1"};
inline constexpr QLatin1String kAddArtist{"INSERT INTO Artist (name, YYID) VALUES (?, ?)"};

// Appends one movie row; the genre identity is bound as null for a movie below an artist.
inline constexpr QLatin1String kAppendMovie{
    "INSERT INTO Movie (FilePath, SongName, SwanID, YYID, Serial) VALUES (?, ?, ?, ?, ?)"};

// The rows that the builder window's grid lists.
inline constexpr QLatin1String kBuilderGrid{
    "SELECT Serial, SongName, FilePath FROM Movie ORDER BY Serial"};

// The tree's statements.
inline constexpr QLatin1String kMovieCount{"SELECT COUNT(*) FROM Movie"};
inline constexpr QLatin1String kGenresInDisplayOrder{"SELECT YYID, name FROM Genre ORDER BY YYID"};
QString artistsOfGenre(int genreId);
// The two movie statements give the title and the path, at these positions.
inline constexpr int kMovieTitleField = 0;
inline constexpr int kMoviePathField = 1;
QString moviesOfArtist(int artistId);
QString artistlessMoviesOfGenre(int genreId);

}  // namespace reelvista::library::statements
