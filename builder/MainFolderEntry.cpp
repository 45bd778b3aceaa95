/*
 * Turns a chosen path into a list entry; the root "/" shrinks to an empty text and gives nothing.
 */
#include "builder/MainFolderEntry.h"

#include <QDir>

namespace reelvista::builder {

std::optional<QString> mainFolderEntry(const QString& chosenPath) {
    QString entry = chosenPath;
    if (entry.endsWith(QDir::separator()))
        entry.chop(1);
    if (entry.trimmed().isEmpty())
        return std::nullopt;
    return entry;
}

}  // namespace reelvista::builder
