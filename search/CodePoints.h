#pragma once

#include <QStringView>

namespace reelvista::search {

// Calls visit(code point, index of its first unit) for each code point of a text; a lone
// surrogate comes as itself.
template <typename Visit>
void forEachCodePoint(QStringView text, const Visit& visit) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            visit(QChar::surrogateToUcs4(unit, text[i + 1].unicode()), i);
            ++i;
        } else {
            visit(char32_t(unit), i);
        }
    }
}

}  // namespace reelvista::search
