#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

namespace reelvista::search {

class TextFolder;

// One word of a query, folded, and its letters when it can be pinyin (ASCII letters and
// digits only).
struct QueryWord {
    QString text;
    QByteArray letters;
};

// A query as typed, parsed: its words folded like the titles, split at blanks and control
// characters. Any text is a query; nothing in it has a meaning of its own.
struct SearchQuery {
    // The words in the order typed, each once, joined by one blank.
    QString whole;
    // The words' letters run together, when every word can be pinyin ("liu de hua").
    QByteArray joinedLetters;
    // Each word once, longest first: the longest usually rules out most.
    std::vector<QueryWord> words;

    bool empty() const { return words.empty(); }
};

SearchQuery parseQuery(QStringView text, const TextFolder& folder);

}  // namespace reelvista::search
