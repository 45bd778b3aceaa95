/*
 * Works out which file, or which bytes, stand for a played path when its media details are
 * examined. The kind of the path selects the route: the sound beside it, the sound inside a zip, a
 * DVD's first video object or the path itself. Each route ends in a path with a state, and just
 * the zip route also carries bytes in memory.
 */
#include "playback/mediainfo/ExaminedFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "playback/core/MediaKind.h"
#include "playback/karaoke/SoundFile.h"
#include "playback/karaoke/ZippedSong.h"

namespace reelvista::mediainfo {

namespace {

const QString kSoundExtension = QStringLiteral(".MP3");
// Compared with an upper-case copy of the name, so it has to stay in upper case.
const QString kDvdStartFile = QStringLiteral("VIDEO_TS.IFO");
const QString kFirstVideoObject = QStringLiteral("VTS_01_1.VOB");

bool isFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The path up to and with its last separator.
QString folderPart(const QString& path) {
    // Cut from the text as given, so a relative path stays relative: "disc/VIDEO_TS.IFO" gives
    // "disc/", and a bare name gives nothing.
    return path.left(path.size() - QFileInfo(path).fileName().size());
}

// The path itself when such a file exists, else a file of the same folder whose name differs
// only in letter case, else the path unchanged.
QString existingSpelling(const QString& path) {
    if (isFile(path))
        return path;
    const QFileInfo info(path);
    QDirIterator entries(info.path(), QDir::Files | QDir::Hidden | QDir::System);
    QString found;
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        // The iterator promises no order, so the smallest of several matching names is taken to
        // give the same answer each time.
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0 &&
            (found.isEmpty() || name < found))
            found = name;
    }
    return found.isEmpty() ? path : folderPart(path) + found;
}

ExaminedFile examined(const QString& path, ExaminedState state) {
    ExaminedFile file;
    file.path = path;
    file.state = state;
    return file;
}

}  // namespace

ExaminedFile examinedFileFor(const QString& playedPath) {
    QString path = playedPath;
    switch (playback::capabilitiesOf(playedPath).examined) {
        case playback::ExaminedFile::SoundBeside:
            path = karaoke::soundFileBeside(playedPath);
            // With no sound found, the result still names the file to look for: "song.cdg" loses
            // four characters and becomes "song.MP3".
            if (!isFile(path))
                return examined(
                    existingSpelling(playedPath.left(playedPath.size() -
                                                     QFileInfo(playedPath).suffix().size() - 1) +
                                     kSoundExtension),
                    ExaminedState::SoundMissing);
            break;
        case playback::ExaminedFile::ZippedSound:
            // A missing archive leaves the switch and is reported as FileMissing at the end, not
            // as a missing sound.
            if (!isFile(path))
                break;
            if (std::optional<karaoke::ZippedSong> song = karaoke::ZippedSong::open(path)) {
                ExaminedFile sound = examined(path, ExaminedState::Ready);
                sound.entry = song->soundName;
                // The sound is moved out of the song to avoid a second copy in memory; the names
                // are still read from it below.
                sound.bytes = std::move(song->sound);
                sound.songEntries = {song->graphicsName, song->soundName};
                return sound;
            }
            // Any refusal by the archive reader ends here, as no Failure is asked for.
            return examined(path, ExaminedState::SoundMissing);
        case playback::ExaminedFile::FirstVideoObject:
            // Just the start file is exchanged: "disc/video_ts.ifo" leads to "disc/VTS_01_1.VOB"
            // in whatever case it exists. Other names are examined as they are.
            if (QFileInfo(path).fileName().toUpper() == kDvdStartFile)
                path = existingSpelling(folderPart(path) + kFirstVideoObject);
            break;
        case playback::ExaminedFile::Itself:
            break;
    }
    return examined(path, isFile(path) ? ExaminedState::Ready : ExaminedState::FileMissing);
}

}  // namespace reelvista::mediainfo
