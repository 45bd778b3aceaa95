#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "search/LibraryRows.h"

namespace reelvista::search {

class TextFolder;

// One searchable text: its folded form, and its units for pinyin: each Han character with a
// reading, and each ASCII letter or digit, in order; other characters are left out, so that a
// spelling runs over the blanks and signs between them.
struct IndexedText {
    std::uint32_t textStart = 0;
    std::uint32_t textLength = 0;
    std::uint32_t unitStart = 0;
    std::uint32_t unitLength = 0;
    // The letters a spelling of the text can start with (a is bit 0), any digit bit 26.
    std::uint32_t initials = 0;
};

// The folded titles, artists and genres of a library with their pinyin units, packed in a few
// arrays. Built once per tree load; read-only after, and so safe to read from any thread.
class SearchIndex {
  public:
    // A unit is a reading entry (PinyinReadings), or kLiteral with an ASCII letter or digit.
    static constexpr std::uint32_t kLiteral = 0x80000000u;
    static constexpr std::uint32_t kDigitBit = 1u << 26;

    static std::shared_ptr<const SearchIndex> build(const LibraryRows& rows,
                                                    const TextFolder& folder);

    int movieCount() const { return int(titles_.size()); }
    int genreOf(int movie) const { return movieGenres_[std::size_t(movie)]; }
    int artistOf(int movie) const { return movieArtists_[std::size_t(movie)]; }
    const QString& genreName(int genre) const { return genreNames_.at(genre); }
    const QString& artistName(int artist) const { return artistNames_.at(artist); }
    int genreCount() const { return int(genres_.size()); }
    int artistCount() const { return int(artists_.size()); }

    const IndexedText& title(int movie) const { return titles_[std::size_t(movie)]; }
    const IndexedText& artist(int artist) const { return artists_[std::size_t(artist)]; }
    const IndexedText& genre(int genre) const { return genres_[std::size_t(genre)]; }
    QStringView text(const IndexedText& field) const {
        return QStringView(text_.data() + field.textStart, qsizetype(field.textLength));
    }
    std::span<const std::uint32_t> units(const IndexedText& field) const {
        return {units_.data() + field.unitStart, field.unitLength};
    }

    // The bytes the index holds, names shared with the tree not counted.
    qsizetype memoryBytes() const;

  private:
    IndexedText add(const QString& text, const TextFolder& folder);

    std::vector<char16_t> text_;
    std::vector<std::uint32_t> units_;
    std::vector<IndexedText> titles_;
    std::vector<IndexedText> artists_;
    std::vector<IndexedText> genres_;
    std::vector<std::int32_t> movieGenres_;
    std::vector<std::int32_t> movieArtists_;
    QStringList genreNames_;
    QStringList artistNames_;
};

}  // namespace reelvista::search
