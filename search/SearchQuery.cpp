/*
 * Turns typed text into the words the matcher looks for: the text is folded first, then cut in a
 * single pass that drops repeats, and each word is paired with its letters for pinyin. The joined
 * forms are taken while the words still stand in typed order, so the sort by length has to come
 * last.
 */
#include "search/SearchQuery.h"

#include <QSet>

#include <algorithm>

#include "search/TextFolder.h"

namespace reelvista::search {

namespace {

bool separates(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSpace() ||
           c.category() == QChar::Other_Control;
}

// One character outside a–z and 0–9 empties the result for the whole word: "liu2" gives "liu2",
// "liu-de" gives nothing. Upper case needs no branch, since the word is already folded.
QByteArray lettersOf(const QString& word) {
    QByteArray letters;
    letters.reserve(word.size());
    for (QChar c : word) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')))
            return {};
        letters.append(char(u));
    }
    return letters;
}

}  // namespace

SearchQuery parseQuery(QStringView text, const TextFolder& folder) {
    SearchQuery query;
    const QString folded = folder.fold(text);
    QStringList typed;
    QSet<QString> seen;
    qsizetype start = -1;
    // One step past the last character, so that a word ending the text is closed by the same
    // branch as one before a blank.
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool atEnd = i == folded.size();
        if (!atEnd && !separates(folded[i])) {
            if (start < 0)
                start = i;
            continue;
        }
        if (start >= 0) {
            const QString word = folded.mid(start, i - start);
            if (!seen.contains(word)) {
                seen.insert(word);
                typed << word;
            }
            start = -1;
        }
    }
    query.whole = typed.join(QLatin1Char(' '));
    bool allLetters = true;
    for (const QString& word : typed) {
        QueryWord parsed{word, lettersOf(word)};
        allLetters = allLetters && !parsed.letters.isEmpty();
        query.joinedLetters += parsed.letters;
        query.words.push_back(std::move(parsed));
    }
    // A partial spelling would rank titles by only some of the words.
    if (!allLetters)
        query.joinedLetters.clear();
    std::stable_sort(
        query.words.begin(), query.words.end(),
        [](const QueryWord& a, const QueryWord& b) { return a.text.size() > b.text.size(); });
    return query;
}

}  // namespace reelvista::search
