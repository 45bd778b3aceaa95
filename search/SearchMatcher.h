#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

namespace reelvista::search {

class SearchIndex;
struct SearchQuery;

// How well a movie matches, best first.
enum class Rank : std::uint8_t {
    ExactTitle,   // the title is the query, as text or spelled in full pinyin
    TitlePrefix,  // the title starts with the query, as text or in full pinyin
    Initials,     // a word is the pinyin initials of the title or the artist
    Other,
};

struct SearchHit {
    int movie = 0;
    Rank rank = Rank::Other;

    bool operator==(const SearchHit&) const = default;
};

struct SearchAnswer {
    // How many movies match.
    qsizetype total = 0;
    // The best of them, at most the limit asked for: by rank, then in tree order.
    std::vector<SearchHit> best;
};

// The movies that every word of the query matches, in the title, the artist or the genre: as
// a folded substring, or spelled in pinyin — each character by one of its full readings or by
// its initial, the last one also by the start of a reading. An empty query matches nothing.
SearchAnswer findMovies(const SearchIndex& index, const SearchQuery& query, int limit);

}  // namespace reelvista::search
