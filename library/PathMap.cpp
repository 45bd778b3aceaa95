/*
 * Rewrites the start of a path by rules written as "stored=>local", separated by semicolons.
 * parse() turns the text into sorted entries and sets aside the parts it cannot use, without
 * stopping. apply() takes the first entry that matches, so it depends on that sorting to prefer
 * the most specific folder, and returns a path that nothing matches unchanged.
 */
#include "library/PathMap.h"

#include <algorithm>

namespace reelvista::library {

namespace {

const QLatin1String kArrow{"=>"};

// A prefix without its trailing separators, except the root itself.
QString withoutTrailingSeparators(QString prefix) {
    while (prefix.size() > 1 && prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    return prefix;
}

// The match must end at a folder boundary: "/data/mov" covers "/data/mov/a" but not
// "/data/movies".
bool startsWithFolder(const QString& path, const QString& prefix) {
    if (!path.startsWith(prefix))
        return false;
    return path.size() == prefix.size() || prefix.endsWith(QLatin1Char('/')) ||
           path.at(prefix.size()) == QLatin1Char('/');
}

}  // namespace

PathMap PathMap::parse(const QString& text) {
    PathMap map;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty())
            continue;
        const qsizetype arrow = part.indexOf(kArrow);
        const QString stored =
            arrow < 0 ? QString() : withoutTrailingSeparators(part.left(arrow).trimmed());
        const QString local =
            arrow < 0 ? QString() : withoutTrailingSeparators(part.mid(arrow + 2).trimmed());
        if (stored.isEmpty() || local.isEmpty()) {
            map.problems_ << part.trimmed();
            continue;
        }
        map.entries_.append({stored, local});
    }
    // The longest prefix is tried first; of two equal ones the first written wins.
    std::stable_sort(map.entries_.begin(), map.entries_.end(), [](const Entry& a, const Entry& b) {
        return a.stored.size() > b.stored.size();
    });
    return map;
}

QString PathMap::apply(const QString& path) const {
    for (const Entry& entry : entries_) {
        if (!startsWithFolder(path, entry.stored))
            continue;
        QString rest = path.mid(entry.stored.size());
        // After trimming, only the root still ends in a separator, so the joint needs care when
        // one side is the root. With "/=>/mnt", "/a" leaves "a" and needs a slash to give
        // "/mnt/a"; with "/mnt=>/", "/mnt/a" leaves "/a" and drops one to give "/a".
        if (entry.stored.endsWith(QLatin1Char('/')) && !entry.local.endsWith(QLatin1Char('/')) &&
            !rest.isEmpty())
            rest.prepend(QLatin1Char('/'));
        else if (!entry.stored.endsWith(QLatin1Char('/')) &&
                 entry.local.endsWith(QLatin1Char('/')) && rest.startsWith(QLatin1Char('/')))
            rest.remove(0, 1);
        return entry.local + rest;
    }
    return path;
}

}  // namespace reelvista::library
