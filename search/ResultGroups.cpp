/*
 * Turns the ranked hits into a tree of genres, artists and movies in one pass. Groups are only
 * ever appended, at their first hit, so they keep the order of the hits.
 */
#include "search/ResultGroups.h"

#include <unordered_map>

#include "search/SearchIndex.h"

namespace reelvista::search {

std::vector<ResultGenre> groupByGenreAndArtist(const SearchIndex& index,
                                               const std::vector<SearchHit>& hits) {
    std::vector<ResultGenre> genres;
    std::unordered_map<int, std::size_t> genreAt;
    // Where each artist's group stands: its genre's place and its own.
    std::unordered_map<int, std::pair<std::size_t, std::size_t>> artistAt;
    for (const SearchHit& hit : hits) {
        const int genre = index.genreOf(hit.movie);
        const int artist = index.artistOf(hit.movie);
        auto [g, newGenre] = genreAt.try_emplace(genre, genres.size());
        if (newGenre)
            genres.push_back({genre, {}});
        // Taken only after a new genre is appended, as appending may move the genres in memory.
        // The maps hold positions for the same reason.
        std::vector<ResultGroup>& groups = genres[g->second].groups;
        if (artist < 0) {
            groups.push_back({-1, {hit.movie}});
            continue;
        }
        // Does nothing for a known artist. For a new one it records the place that the push right
        // after fills.
        auto [a, newArtist] = artistAt.try_emplace(artist, g->second, groups.size());
        if (newArtist)
            groups.push_back({artist, {}});
        genres[a->second.first].groups[a->second.second].movies.push_back(hit.movie);
    }
    return genres;
}

}  // namespace reelvista::search
