/*
 * Matches extensions against the excluded ones and turns the list into its one-line stored form
 * and back. Matching and storing fold case through the same ASCII-only function, so upper-casing
 * an entry for storage does not change what it matches.
 */
#include "builder/ExclusionList.h"

namespace reelvista::builder {

namespace {

char16_t asciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

bool equalsIgnoringAsciiCase(const QString& left, const QString& right) {
    if (left.size() != right.size())
        return false;
    for (qsizetype i = 0; i < left.size(); ++i) {
        if (asciiUpper(left[i].unicode()) != asciiUpper(right[i].unicode()))
            return false;
    }
    return true;
}

}  // namespace

bool ExclusionList::IsFilteredExt(const QString& extension) const {
    for (const QString& entry : entries_) {
        if (equalsIgnoringAsciiCase(entry, extension))
            return true;
    }
    return false;
}

QString asciiUpper(const QString& text) {
    QString upper = text;
    for (QChar& c : upper)
        c = QChar(asciiUpper(c.unicode()));
    return upper;
}

// The list " .mkv", ".ts" becomes ".MKV|.TS|"; the bar ends each entry, the last one too, and
// decoding relies on that.
QString encodeExclusionValue(const QStringList& entries) {
    QString value;
    for (const QString& entry : entries)
        value += asciiUpper(entry.trimmed()) + QLatin1Char('|');
    return value;
}

// From ".AVI|.TS|" both entries are read, as ".TS|" still has four characters after the first
// round. From ".AVI|.A|" only ".AVI" is read, as ".A|" has three.
QStringList decodeExclusionValue(const QString& value) {
    QStringList entries;
    QString rest = value.trimmed();
    // Reading stops once three characters or fewer remain, so a short last entry stays behind.
    while (rest.size() > 3) {
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        if (bar < 0)
            break;
        // An empty entry would leave out every file without an extension.
        if (bar > 0)
            entries.append(rest.left(bar));
        rest = rest.mid(bar + 1);
    }
    return entries;
}

}  // namespace reelvista::builder
