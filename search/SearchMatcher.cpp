#include "search/SearchMatcher.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "search/PinyinReadings.h"
#include "search/SearchIndex.h"
#include "search/SearchQuery.h"

namespace reelvista::search {

namespace {

// The longest syllable: zhuang, chuang, shuang.
constexpr qsizetype kLongestSyllable = 6;

enum class Spelling {
    Any,       // each character by a full reading or its initial, the last by a reading's start
    Full,      // each character by a full reading, the last by a reading's start
    Complete,  // each character by a full reading, to the last character of the text
    Initials,  // each character by its initial
};

std::uint32_t bitOf(char letter) {
    return letter <= '9' ? SearchIndex::kDigitBit : PinyinReadings::letterBit(letter);
}

// Whether the letters spell the units from a given unit on. States already found to fail are
// remembered, so that a text of characters with many short readings cannot make the walk
// take exponential time.
class Speller {
  public:
    Speller(std::span<const std::uint32_t> units, const QByteArray& letters, Spelling spelling)
        : units_(units),
          letters_(letters.constData()),
          length_(letters.size()),
          spelling_(spelling) {
        const std::size_t words = ((units_.size() + 1) * std::size_t(length_ + 1) + 63) / 64;
        if (words <= local_.size()) {
            failed_ = local_.data();
        } else {
            heap_.assign(words, 0);
            failed_ = heap_.data();
        }
    }

    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    bool from(std::size_t unit) { return spells(unit, 0); }

  private:
    bool spells(std::size_t unit, qsizetype at) {
        if (at == length_)
            return spelling_ != Spelling::Complete || unit == units_.size();
        if (unit == units_.size())
            return false;
        const std::size_t state = unit * std::size_t(length_ + 1) + std::size_t(at);
        if (failed_[state / 64] & (1ull << (state % 64)))
            return false;
        if (step(unit, at))
            return true;
        failed_[state / 64] |= 1ull << (state % 64);
        return false;
    }

    bool step(std::size_t unit, qsizetype at) {
        const std::uint32_t code = units_[unit];
        const char next = letters_[at];
        if (code & SearchIndex::kLiteral)
            return char(code & 0x7F) == next && spells(unit + 1, at + 1);
        const PinyinReadings& readings = PinyinReadings::instance();
        const int entry = int(code);
        if (!(readings.initialsOf(entry) & bitOf(next)))
            return false;
        if (spelling_ == Spelling::Initials)
            return spells(unit + 1, at + 1);
        const qsizetype left = length_ - at;
        for (std::uint16_t id : readings.syllablesOf(entry)) {
            const std::string_view syllable = readings.syllable(id);
            if (syllable.front() != next)
                continue;
            const auto size = qsizetype(syllable.size());
            if (left >= size) {
                if (std::memcmp(letters_ + at, syllable.data(), std::size_t(size)) == 0 &&
                    spells(unit + 1, at + size))
                    return true;
            } else if (spelling_ != Spelling::Complete &&
                       std::memcmp(letters_ + at, syllable.data(), std::size_t(left)) == 0) {
                return true;  // the last character, still being typed
            }
            if (spelling_ == Spelling::Any && size > 1 && spells(unit + 1, at + 1))
                return true;
        }
        return false;
    }

    std::span<const std::uint32_t> units_;
    const char* letters_;
    qsizetype length_;
    Spelling spelling_;
    // Most texts and words fit the few states kept here.
    std::array<std::uint64_t, 8> local_{};
    std::vector<std::uint64_t> heap_;
    std::uint64_t* failed_;
};

bool startsWith(std::span<const std::uint32_t> units, std::size_t unit, char letter) {
    const std::uint32_t code = units[unit];
    if (code & SearchIndex::kLiteral)
        return char(code & 0x7F) == letter;
    return PinyinReadings::instance().initialsOf(int(code)) & bitOf(letter);
}

// Whether the letters spell a run of the text's characters; from its first character only when
// atStart.
bool spelled(const SearchIndex& index, const IndexedText& field, const QByteArray& letters,
             Spelling spelling, bool atStart) {
    if (letters.isEmpty() || !(field.initials & bitOf(letters.front())))
        return false;
    const std::span<const std::uint32_t> units = index.units(field);
    // Each character takes one letter at least and six at most.
    if (letters.size() > kLongestSyllable * qsizetype(units.size()))
        return false;
    Speller speller(units, letters, spelling);
    const std::size_t last = atStart ? std::min<std::size_t>(1, units.size()) : units.size();
    for (std::size_t unit = 0; unit < last; ++unit) {
        if (startsWith(units, unit, letters.front()) && speller.from(unit))
            return true;
    }
    return false;
}

bool matches(const SearchIndex& index, const IndexedText& field, const QueryWord& word) {
    if (index.text(field).contains(word.text))
        return true;
    return spelled(index, field, word.letters, Spelling::Any, false);
}

// For each word, which artists (or genres) it matches.
std::vector<std::vector<bool>> matchAll(const SearchIndex& index, const SearchQuery& query,
                                        int count,
                                        const IndexedText& (SearchIndex::*field)(int) const) {
    std::vector<std::vector<bool>> matched(query.words.size(), std::vector<bool>(count));
    for (std::size_t w = 0; w < query.words.size(); ++w)
        for (int i = 0; i < count; ++i)
            matched[w][std::size_t(i)] = matches(index, (index.*field)(i), query.words[w]);
    return matched;
}

Rank rankOf(const SearchIndex& index, int movie, const SearchQuery& query) {
    const IndexedText& title = index.title(movie);
    const QStringView text = index.text(title);
    if (text == query.whole || spelled(index, title, query.joinedLetters, Spelling::Complete, true))
        return Rank::ExactTitle;
    if (text.startsWith(query.whole) ||
        spelled(index, title, query.joinedLetters, Spelling::Full, true))
        return Rank::TitlePrefix;
    const int artist = index.artistOf(movie);
    for (const QueryWord& word : query.words) {
        if (word.letters.size() < 2)
            continue;
        if (spelled(index, title, word.letters, Spelling::Initials, false) ||
            (artist >= 0 &&
             spelled(index, index.artist(artist), word.letters, Spelling::Initials, false)))
            return Rank::Initials;
    }
    return Rank::Other;
}

}  // namespace

SearchAnswer findMovies(const SearchIndex& index, const SearchQuery& query, int limit) {
    SearchAnswer answer;
    if (query.empty() || limit < 0)
        return answer;
    const auto byArtist = matchAll(index, query, index.artistCount(), &SearchIndex::artist);
    const auto byGenre = matchAll(index, query, index.genreCount(), &SearchIndex::genre);

    std::array<std::vector<SearchHit>, 4> ranked;
    const auto wanted = std::size_t(limit);
    for (int movie = 0; movie < index.movieCount(); ++movie) {
        const int artist = index.artistOf(movie);
        const int genre = index.genreOf(movie);
        bool all = true;
        for (std::size_t w = 0; all && w < query.words.size(); ++w) {
            all = (artist >= 0 && byArtist[w][std::size_t(artist)]) ||
                  (genre >= 0 && byGenre[w][std::size_t(genre)]) ||
                  matches(index, index.title(movie), query.words[w]);
        }
        if (!all)
            continue;
        ++answer.total;
        // Once the better ranks hold enough, a movie's own rank no longer matters.
        if (ranked[0].size() >= wanted)
            continue;
        const Rank rank = rankOf(index, movie, query);
        std::vector<SearchHit>& bucket = ranked[std::size_t(rank)];
        if (bucket.size() < wanted)
            bucket.push_back({movie, rank});
    }
    for (const std::vector<SearchHit>& bucket : ranked) {
        const std::size_t room = wanted - answer.best.size();
        answer.best.insert(answer.best.end(), bucket.begin(),
                           bucket.begin() + qsizetype(std::min(room, bucket.size())));
    }
    return answer;
}

}  // namespace reelvista::search
