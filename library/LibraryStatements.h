#pragma once

#include <QLatin1String>
#include <QString>

// The library's statements by role. Names are always bound parameters ("?").
namespace reelvista::library::statements {

// Appends one movie row to the library; the genre identity is bound as null for a movie below an
// artist.
inline constexpr QLatin1String kAppendMovie{
    "INSERT INTO Movie (FilePath, SongName, SwanID, YYID, Serial) VALUES (?, ?, ?, ?, ?)"};

// The rows that the builder window's grid lists.
inline constexpr QLatin1String kBuilderGrid{
    "SELECT Serial, SongName, FilePath FROM Movie ORDER BY Serial"};

// The tree's statements. They read the whole library in tree order, one pass each, without a
// sort: every genre in display order gives at least one row of the artist and the artist-less
// statements (a row of nulls when it has none), so the rows of the three can be taken side by
// side, genre by genre. Within a genre, artists come by identity and each artist's movies in
// table order, as the owner index gives them.
inline constexpr QLatin1String kMovieCount{"SELECT COUNT(*) FROM Movie"};
inline constexpr QLatin1String kGenresInDisplayOrder{"SELECT YYID, name FROM Genre ORDER BY YYID"};
// Every artist of every genre with its movies: genre, artist (null for a genre without
// artists), movie row identity (null for an artist without movies), title, path.
inline constexpr QLatin1String kArtistMoviesInTreeOrder{
    "SELECT g.YYID, a.SwanID, m.rowid, m.SongName, m.FilePath FROM Genre g "
    "LEFT JOIN Artist a ON a.YYID = g.YYID LEFT JOIN Movie m ON m.SwanID = a.SwanID "
    "ORDER BY g.YYID, a.SwanID, m.YYID, m.rowid"};
// The names of the artists in the order of the statement above (which leaves them out to keep
// its rows short); artists of no genre come in between and are passed over.
inline constexpr QLatin1String kArtistNamesInTreeOrder{
    "SELECT SwanID, name FROM Artist ORDER BY YYID, SwanID"};
// The movies of every genre that belong to no artist: genre, movie row identity (null for a
// genre without such movies), title, path.
inline constexpr QLatin1String kArtistlessMoviesInTreeOrder{
    "SELECT g.YYID, m.rowid, m.SongName, m.FilePath FROM Genre g "
    "LEFT JOIN Movie m ON m.SwanID = 0 AND m.YYID = g.YYID ORDER BY g.YYID, m.rowid"};

// A library on a PostgreSQL server is read without joins or a sort of the movies, which would
// cost the server more than sending the rows: the artists in tree order (genre, identity), and
// the movies as they lie, which the reader puts under their artists or genres in the order of
// their serial numbers itself.
inline constexpr QLatin1String kServerArtistsInTreeOrder{
    "SELECT YYID, SwanID, name FROM Artist ORDER BY YYID, SwanID"};
inline constexpr QLatin1String kServerMoviesInTableOrder{
    "SELECT SwanID, YYID, SongName, FilePath, Serial FROM Movie"};

// The build's statements on the tables it fills, "%1" being the genre, artist or movie table.
// The genre named exactly so (binary comparison), the first one in table order. It is both the
// existence test and the identity scan: the name index finds the row that a pass over all
// genres would stop at.
inline constexpr QLatin1String kGenreByNameIn{
    "SELECT YYID FROM %1 WHERE name = ? ORDER BY YYID LIMIT 1"};
inline constexpr QLatin1String kAddGenreTo{"INSERT INTO %1 (name) VALUES (?)"};
// The artist named exactly so, whatever its genre, the first one in table order.
inline constexpr QLatin1String kArtistByNameIn{
    "SELECT SwanID FROM %1 WHERE name = ? ORDER BY SwanID LIMIT 1"};
inline constexpr QLatin1String kAddArtistTo{"INSERT INTO %1 (name, YYID) VALUES (?, ?)"};
inline constexpr QLatin1String kAppendMovieTo{
    "INSERT INTO %1 (FilePath, SongName, SwanID, YYID, Serial) VALUES (?, ?, ?, ?, ?)"};

// On a server each statement is a trip over the network: a genre or an artist is found or added
// in one (its identity, and whether it is new), and movies go in by the thousand, each field as
// an array.
inline constexpr QLatin1String kServerFindOrAddGenreIn{
    "WITH found AS (SELECT YYID FROM %1 WHERE name = ? ORDER BY YYID LIMIT 1), "
    "added AS (INSERT INTO %1 (name) SELECT ? WHERE NOT EXISTS (SELECT 1 FROM found) "
    "RETURNING YYID) SELECT YYID, false FROM found UNION ALL SELECT YYID, true FROM added"};
inline constexpr QLatin1String kServerFindOrAddArtistIn{
    "WITH found AS (SELECT SwanID FROM %1 WHERE name = ? ORDER BY SwanID LIMIT 1), "
    "added AS (INSERT INTO %1 (name, YYID) SELECT ?, ?::integer WHERE NOT EXISTS "
    "(SELECT 1 FROM found) RETURNING SwanID) SELECT SwanID, false FROM found UNION ALL "
    "SELECT SwanID, true FROM added"};
// A build's new tables on a server take their genre and artist rows by the thousand too, with
// the identities the build gave them; the identity's sequence then goes on after the last.
inline constexpr QLatin1String kServerAppendGenresTo{
    "INSERT INTO %1 (YYID, name) SELECT * FROM unnest(?::integer[], ?::text[])"};
inline constexpr QLatin1String kServerAppendArtistsTo{
    "INSERT INTO %1 (SwanID, name, YYID) SELECT * FROM "
    "unnest(?::integer[], ?::text[], ?::integer[])"};
inline constexpr QLatin1String kServerGoOnAfterIdentity{
    "SELECT setval(pg_get_serial_sequence('%1', '%2'), ?)"};
inline constexpr QLatin1String kServerAppendMoviesTo{
    "INSERT INTO %1 (FilePath, SongName, SwanID, YYID, Serial) SELECT * FROM "
    "unnest(?::text[], ?::text[], ?::integer[], ?::integer[], ?::integer[])"};

}  // namespace reelvista::library::statements
