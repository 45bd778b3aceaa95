/*
 * Pairs a karaoke file with its sound by listing the folder once and trying the suffixes in order
 * of preference. The suffix outranks the letter case: for "song.cdg", a "SONG.MP3" wins over an
 * exact "song.ogg".
 */
#include "playback/karaoke/SoundFile.h"

#include <QDir>
#include <QFileInfo>

namespace reelvista::karaoke {

const QStringList& soundSuffixes() {
    static const QStringList suffixes = {QStringLiteral("mp3"), QStringLiteral("ogg"),
                                         QStringLiteral("flac"), QStringLiteral("wav"),
                                         QStringLiteral("m4a")};
    return suffixes;
}

QString soundFileBeside(const QString& path) {
    const QFileInfo info(path);
    const QDir folder = info.dir();
    // Just the last suffix is cut, so "a.b.cdg" looks for "a.b.mp3".
    const QString base = info.completeBaseName();
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& suffix : soundSuffixes()) {
        const QString wanted = base + QLatin1Char('.') + suffix;
        QString found;
        for (const QString& name : names) {
            if (name.compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            // An exact name replaces a match found earlier; otherwise the first in name order
            // stays.
            if (name == wanted || found.isEmpty())
                found = name;
        }
        if (!found.isEmpty())
            return folder.filePath(found);
    }
    return {};
}

}  // namespace reelvista::karaoke
