/*
 * Turns the compiled-in reading tables into quick lookups from a character to its entry, and from
 * an entry to its syllables and their first letters. The one instance is built on first use and
 * never changes afterwards. Callers go through entryOf first and must not pass its −1 on to the
 * other lookups, which check nothing.
 */
#include "search/PinyinReadings.h"

#include <algorithm>

#include "search/PinyinTable.h"

namespace reelvista::search {

namespace table = pinyin_table;

namespace {

constexpr char32_t kBmpEnd = 0x10000;

}  // namespace

const PinyinReadings& PinyinReadings::instance() {
    static const PinyinReadings readings;
    return readings;
}

// The syllables are filled in before the second loop, which reads their first letters. They are
// views of the compiled-in strings, so nothing is copied.
PinyinReadings::PinyinReadings() : bmpEntries_(kBmpEnd, -1) {
    syllables_.reserve(std::size_t(table::kSyllableCount));
    for (int i = 0; i < table::kSyllableCount; ++i)
        syllables_.emplace_back(table::kSyllables[i]);
    initials_.resize(std::size_t(table::kCharacterCount));
    for (int entry = 0; entry < table::kCharacterCount; ++entry) {
        const char32_t code = table::kCodePoints[entry];
        if (code < kBmpEnd)
            bmpEntries_[code] = entry;
        // For 长, read chang and zhang, bits 2 and 25 are set.
        std::uint32_t initials = 0;
        for (std::uint16_t id : syllablesOf(entry))
            initials |= letterBit(syllables_[id].front());
        initials_[std::size_t(entry)] = initials;
    }
}

int PinyinReadings::entryOf(char32_t character) const {
    if (character < kBmpEnd)
        return bmpEntries_[character];
    const char32_t* begin = table::kCodePoints;
    const char32_t* end = table::kCodePoints + table::kCharacterCount;
    // Finds the first code point not below the character, which may be a different one, hence the
    // comparison.
    const char32_t* found = std::lower_bound(begin, end, character);
    return found != end && *found == character ? int(found - begin) : -1;
}

std::span<const std::uint16_t> PinyinReadings::syllablesOf(int entry) const {
    const std::uint32_t start = table::kReadingStart[entry];
    // An entry's readings end where the next entry's start, so the start table needs one element
    // more than there are characters.
    const std::uint32_t end = table::kReadingStart[entry + 1];
    return {table::kReadingSyllables + start, end - start};
}

QStringList PinyinReadings::readingsOf(char32_t character) const {
    QStringList out;
    const int entry = entryOf(character);
    if (entry < 0)
        return out;
    for (std::uint16_t id : syllablesOf(entry))
        out << QString::fromLatin1(syllable(id).data(), qsizetype(syllable(id).size()));
    return out;
}

}  // namespace reelvista::search
