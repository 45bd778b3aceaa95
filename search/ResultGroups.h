#pragma once

#include <vector>

#include "search/SearchMatcher.h"

namespace reelvista::search {

class SearchIndex;

// The movies found, under their genre and artist as the tree shows them. A genre comes where
// its best movie ranks, and so does an artist within its genre; a movie without an artist
// stands alone under its genre, where it ranks.
struct ResultGroup {
    // −1 for a movie standing alone under its genre.
    int artist = -1;
    std::vector<int> movies;
};

struct ResultGenre {
    int genre = -1;
    std::vector<ResultGroup> groups;
};

std::vector<ResultGenre> groupByGenreAndArtist(const SearchIndex& index,
                                               const std::vector<SearchHit>& hits);

}  // namespace reelvista::search
