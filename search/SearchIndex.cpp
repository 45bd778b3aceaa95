/*
 * Packs all titles, artists and genres into two long arrays that a search can run through: the
 * folded text, and units that stand for a letter, a digit or a Han character's readings. Each name
 * is kept as an IndexedText, which holds its ranges in both arrays and a bit mask of the first
 * letters it can offer. The index is filled once by build and handed out as const.
 */
#include "search/SearchIndex.h"

#include "search/CodePoints.h"
#include "search/PinyinReadings.h"
#include "search/TextFolder.h"

namespace reelvista::search {

namespace {

template <typename T>
qsizetype bytesOf(const std::vector<T>& v) {
    return qsizetype(v.capacity() * sizeof(T));
}

}  // namespace

std::shared_ptr<const SearchIndex> SearchIndex::build(const LibraryRows& rows,
                                                      const TextFolder& folder) {
    auto index = std::make_shared<SearchIndex>();
    // A title and its units take about as many places as its characters.
    qsizetype characters = 0;
    // Only an estimate to save reallocations: 800 title characters reserve 900 places of text.
    // Genre and artist names are not counted, and the arrays grow if need be.
    for (const LibraryRows::Movie& movie : rows.movies)
        characters += movie.title.size();
    index->text_.reserve(std::size_t(characters + characters / 8));
    index->units_.reserve(std::size_t(characters));
    index->titles_.reserve(rows.movies.size());
    index->movieGenres_.reserve(rows.movies.size());
    index->movieArtists_.reserve(rows.movies.size());
    // Genres, artists and movies are added in the order of the rows, so a position in the rows is
    // also the position in the index.
    for (const QString& genre : rows.genres)
        index->genres_.push_back(index->add(genre, folder));
    for (const QString& artist : rows.artists)
        index->artists_.push_back(index->add(artist, folder));
    for (const LibraryRows::Movie& movie : rows.movies) {
        index->titles_.push_back(index->add(movie.title, folder));
        // A number outside the lists is stored as −1, so a stored number is either −1 or a valid
        // position.
        const bool knownGenre = movie.genre >= 0 && movie.genre < rows.genres.size();
        const bool knownArtist = movie.artist >= 0 && movie.artist < rows.artists.size();
        index->movieGenres_.push_back(knownGenre ? movie.genre : -1);
        index->movieArtists_.push_back(knownArtist ? movie.artist : -1);
    }
    index->genreNames_ = rows.genres;
    index->artistNames_ = rows.artists;
    index->text_.shrink_to_fit();
    index->units_.shrink_to_fit();
    return index;
}

// Appends one name to the shared arrays. The ranges are positions, not pointers, because the
// arrays may still move as they grow. If the folded text is 长a1, it gets three units, and its mask
// has the bits of c, z and a and the digit bit.
IndexedText SearchIndex::add(const QString& text, const TextFolder& folder) {
    const PinyinReadings& readings = PinyinReadings::instance();
    const QString folded = folder.fold(text);
    IndexedText field;
    field.textStart = std::uint32_t(text_.size());
    field.textLength = std::uint32_t(folded.size());
    field.unitStart = std::uint32_t(units_.size());
    text_.insert(text_.end(), folded.utf16(), folded.utf16() + folded.size());
    forEachCodePoint(folded, [&](char32_t c, qsizetype) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            // The flag tells a plain character from a table entry with the same number.
            units_.push_back(kLiteral | c);
            // Digits sort before letters, so one comparison separates them here. All ten digits
            // share a single bit.
            field.initials |= c <= '9' ? kDigitBit : PinyinReadings::letterBit(char(c));
        } else if (c >= 0x2E80) {
            const int entry = readings.entryOf(c);
            // Characters without a reading get no unit, nor do spaces and punctuation; they are
            // found in the text only.
            if (entry >= 0) {
                units_.push_back(std::uint32_t(entry));
                field.initials |= readings.initialsOf(entry);
            }
        }
    });
    field.unitLength = std::uint32_t(units_.size()) - field.unitStart;
    return field;
}

// Counts reserved capacity, not just what is used. For the names it counts the QString objects but
// not their characters.
qsizetype SearchIndex::memoryBytes() const {
    return qsizetype(sizeof(*this)) + bytesOf(text_) + bytesOf(units_) + bytesOf(titles_) +
           bytesOf(artists_) + bytesOf(genres_) + bytesOf(movieGenres_) + bytesOf(movieArtists_) +
           (genreNames_.size() + artistNames_.size()) * qsizetype(sizeof(QString));
}

}  // namespace reelvista::search
