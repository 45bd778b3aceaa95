/*
 * Takes titles, extensions and DVD files out of file names; only dvdStartFileIn() looks at the
 * disk.
 */
#include "builder/MovieNames.h"

#include <QFileInfo>

#include "builder/FolderListing.h"

namespace reelvista::builder {

QString extensionOf(const QString& fileName) {
    // Only the last dot counts: "a.b.mkv" gives ".mkv" here and "a.b" in titleOf().
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot);
}

QString titleOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString titleOfMarker(const QString& markerName) {
    // A name of five characters, "_.DVD", gives an empty title; a shorter one would not have
    // enough to cut.
    return markerName.size() < 5 ? QString() : markerName.mid(1).chopped(4);
}

QStringList markersAmong(const QStringList& fileNames) {
    QStringList markers;
    for (const QString& name : fileNames) {
        if (matchesMask(name, kMarkerMask))
            markers.append(name);
    }
    return markers;
}

std::optional<QString> dvdStartFileIn(const QString& folder, const QStringList& fileNames) {
    std::optional<QString> found;
    for (const QString& name : fileNames) {
        if (name.compare(kDvdStartFile, Qt::CaseInsensitive) != 0)
            continue;
        // The listing counts every entry that is no folder; the player needs a real file.
        if (!QFileInfo(folder + QLatin1Char('/') + name).isFile())
            continue;
        // The exact spelling ends the search; otherwise the first other spelling is kept while the
        // remaining names are tried.
        if (name == kDvdStartFile)
            return name;
        if (!found)
            found = name;
    }
    return found;
}

}  // namespace reelvista::builder
