// Writes the table of Mandarin readings that the search compiles in, from the Unihan file of
// Debian's unicode-data package:
//
//   reelvista-pinyin-table Unihan_Readings.txt PinyinTable.cpp
//
// Every reading of every character is kept, from all the Mandarin fields (kHanyuPinyin,
// kXHC1983, kTGHZ2013, kMandarin, kHanyuPinlu), without tones; a reading with ü is kept
// spelled with v and with u. Only the standard library is used: the program runs during the
// build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::set<std::string> kMandarinFields{"kHanyuPinyin", "kXHC1983", "kTGHZ2013", "kMandarin",
                                            "kHanyuPinlu"};

std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int length = 1;
        char32_t code = byte;
        if (byte >= 0xF0) {
            length = 4;
            code = byte & 0x07;
        } else if (byte >= 0xE0) {
            length = 3;
            code = byte & 0x0F;
        } else if (byte >= 0xC0) {
            length = 2;
            code = byte & 0x1F;
        }
        for (int k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(code);
        i += length;
    }
    return out;
}

// The letter a toned letter is written with; 'V' stands for ü; 0 for a letter not known.
char baseLetter(char32_t c) {
    if (c >= 'a' && c <= 'z')
        return char(c);
    if (c >= 'A' && c <= 'Z')
        return char(c - 'A' + 'a');
    struct Toned {
        char32_t code;
        char letter;
    };
    static const Toned toned[] = {
        {0x0101, 'a'}, {0x00E1, 'a'}, {0x01CE, 'a'}, {0x00E0, 'a'}, {0x0113, 'e'}, {0x00E9, 'e'},
        {0x011B, 'e'}, {0x00E8, 'e'}, {0x00EA, 'e'}, {0x1EBF, 'e'}, {0x1EC1, 'e'}, {0x012B, 'i'},
        {0x00ED, 'i'}, {0x01D0, 'i'}, {0x00EC, 'i'}, {0x014D, 'o'}, {0x00F3, 'o'}, {0x01D2, 'o'},
        {0x00F2, 'o'}, {0x016B, 'u'}, {0x00FA, 'u'}, {0x01D4, 'u'}, {0x00F9, 'u'}, {0x01D6, 'V'},
        {0x01D8, 'V'}, {0x01DA, 'V'}, {0x01DC, 'V'}, {0x00FC, 'V'}, {0x0144, 'n'}, {0x0148, 'n'},
        {0x01F9, 'n'}, {0x1E3F, 'm'},
    };
    for (const Toned& t : toned)
        if (t.code == c)
            return t.letter;
    return 0;
}

bool isCombiningMark(char32_t c) {
    return c >= 0x0300 && c <= 0x036F;
}

// The toneless spellings of one reading: one, or two when it has ü (v and u). Empty when the
// reading holds a letter that is not pinyin.
std::vector<std::string> spellings(const std::string& reading) {
    std::string spelled;
    for (char32_t c : decodeUtf8(reading)) {
        if (isCombiningMark(c))
            continue;
        const char letter = baseLetter(c);
        if (!letter)
            return {};
        spelled.push_back(letter);
    }
    if (spelled.empty())
        return {};
    if (spelled.find('V') == std::string::npos)
        return {spelled};
    std::string withV = spelled;
    std::string withU = spelled;
    std::replace(withV.begin(), withV.end(), 'V', 'v');
    std::replace(withU.begin(), withU.end(), 'V', 'u');
    return {withV, withU};
}

// The readings of one field's value: "10019.020:tiàn", "0683.040:lè 1430.060:yuè",
// "74801.010,74801.020:qì,qiè", "lè(283) yuè(54)", "zhǎng".
std::vector<std::string> readingsOf(const std::string& value) {
    std::vector<std::string> out;
    std::istringstream words(value);
    std::string word;
    while (words >> word) {
        const std::size_t colon = word.find(':');
        if (colon != std::string::npos)
            word = word.substr(colon + 1);
        const std::size_t count = word.find('(');
        if (count != std::string::npos)
            word = word.substr(0, count);
        std::istringstream parts(word);
        std::string part;
        while (std::getline(parts, part, ','))
            if (!part.empty())
                out.push_back(part);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " Unihan_Readings.txt PinyinTable.cpp\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[0] << ": cannot read " << argv[1] << "\n";
        return 1;
    }
    std::map<char32_t, std::set<std::string>> readings;
    std::size_t skipped = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos || line.compare(0, 2, "U+") != 0)
            continue;
        if (!kMandarinFields.count(line.substr(tab1 + 1, tab2 - tab1 - 1)))
            continue;
        const auto code = char32_t(std::stoul(line.substr(2, tab1 - 2), nullptr, 16));
        for (const std::string& reading : readingsOf(line.substr(tab2 + 1))) {
            const std::vector<std::string> spelled = spellings(reading);
            if (spelled.empty())
                ++skipped;
            for (const std::string& s : spelled)
                readings[code].insert(s);
        }
    }
    if (readings.size() < 20000) {
        std::cerr << argv[0] << ": only " << readings.size() << " characters read from " << argv[1]
                  << "\n";
        return 1;
    }

    std::map<std::string, int> syllableIds;
    for (const auto& [code, set] : readings)
        for (const std::string& s : set)
            syllableIds.emplace(s, 0);
    int next = 0;
    for (auto& [syllable, id] : syllableIds)
        id = next++;

    std::ofstream out(argv[2]);
    out << "// Generated from Unihan_Readings.txt by reelvista-pinyin-table; do not edit.\n"
           "#include \"search/PinyinTable.h\"\n\n"
           "namespace reelvista::search::pinyin_table {\n\n";
    out << "const char* const kSyllables[] = {\n";
    for (const auto& [syllable, id] : syllableIds)
        out << "    \"" << syllable << "\",\n";
    out << "};\nconst int kSyllableCount = " << syllableIds.size() << ";\n\n";
    out << "const char32_t kCodePoints[] = {\n";
    int column = 0;
    for (const auto& [code, set] : readings) {
        out << (column == 0 ? "    " : " ") << "0x" << std::hex << std::uppercase
            << std::uint32_t(code) << std::dec << ",";
        if (++column == 10) {
            out << "\n";
            column = 0;
        }
    }
    out << "\n};\nconst int kCharacterCount = " << readings.size() << ";\n\n";
    out << "const std::uint32_t kReadingStart[] = {\n    0,";
    std::uint32_t start = 0;
    column = 1;
    for (const auto& [code, set] : readings) {
        start += std::uint32_t(set.size());
        out << " " << start << ",";
        if (++column == 12) {
            out << "\n   ";
            column = 0;
        }
    }
    out << "\n};\n\nconst std::uint16_t kReadingSyllables[] = {\n   ";
    column = 0;
    for (const auto& [code, set] : readings) {
        for (const std::string& s : set) {
            out << " " << syllableIds.at(s) << ",";
            if (++column == 16) {
                out << "\n   ";
                column = 0;
            }
        }
    }
    out << "\n};\n\n}  // namespace reelvista::search::pinyin_table\n";
    if (!out) {
        std::cerr << argv[0] << ": cannot write " << argv[2] << "\n";
        return 1;
    }
    std::cout << "pinyin table: " << readings.size() << " characters, " << syllableIds.size()
              << " syllables, " << start << " readings";
    if (skipped)
        std::cout << ", " << skipped << " readings not in pinyin letters left out";
    std::cout << "\n";
    return 0;
}
