#pragma once

#include <cstdint>

// The Mandarin readings of the Han characters, generated at build time from Debian's Unihan
// file (search/generator). Character i is kCodePoints[i] (sorted); its readings are the
// syllables kReadingSyllables[kReadingStart[i]] … kReadingSyllables[kReadingStart[i + 1] − 1],
// each an index into kSyllables (toneless, lower case, ü spelled both v and u).
namespace reelvista::search::pinyin_table {

extern const char* const kSyllables[];
extern const int kSyllableCount;
extern const char32_t kCodePoints[];
extern const int kCharacterCount;
extern const std::uint32_t kReadingStart[];
extern const std::uint16_t kReadingSyllables[];

}  // namespace reelvista::search::pinyin_table
