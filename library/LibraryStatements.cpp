/*
 * Builds the reads for a single genre or artist, with the integer identity written into the text
 * as digits; no row order is requested.
 */
#include "library/LibraryStatements.h"

namespace reelvista::library::statements {

QString artistsOfGenre(int genreId) {
    return QStringLiteral("SELECT SwanID, name FROM Artist WHERE YYID = ") +
           QString::number(genreId);
}

QString moviesOfArtist(int artistId) {
    return QStringLiteral("SELECT SongName, FilePath FROM Movie WHERE SwanID = ") +
           QString::number(artistId);
}

// SwanID 0 marks a movie without an artist, so YYID then names its genre.
QString artistlessMoviesOfGenre(int genreId) {
    return QStringLiteral("SELECT SongName, FilePath FROM Movie WHERE SwanID = 0 AND (YYID = ") +
           QString::number(genreId) + QLatin1Char(')');
}

}  // namespace reelvista::library::statements
