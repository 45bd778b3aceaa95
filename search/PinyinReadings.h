#pragma once

#include <QStringList>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace reelvista::search {

// Looks up the Mandarin readings of Han characters in the compiled-in table. A character is
// found by its entry, an index that stays valid for the whole run.
class PinyinReadings {
  public:
    static const PinyinReadings& instance();

    // The entry of a character, or −1 when it has no reading.
    int entryOf(char32_t character) const;
    std::span<const std::uint16_t> syllablesOf(int entry) const;
    std::string_view syllable(std::uint16_t id) const { return syllables_[id]; }
    // The letters its readings start with, as bits: a is bit 0 … z bit 25.
    std::uint32_t initialsOf(int entry) const { return initials_[std::size_t(entry)]; }

    // Every reading of a character, for people and tests: 长 gives chang and zhang.
    QStringList readingsOf(char32_t character) const;

    static std::uint32_t letterBit(char letter) { return 1u << (letter - 'a'); }

  private:
    PinyinReadings();

    std::vector<std::int32_t> bmpEntries_;
    std::vector<std::string_view> syllables_;
    std::vector<std::uint32_t> initials_;
};

}  // namespace reelvista::search
