#pragma once

#include <QString>
#include <QStringList>

namespace reelvista::karaoke {

// The suffixes of the sound file that goes with a karaoke file, in the order they are looked
// for.
const QStringList& soundSuffixes();

// The sound file beside a ".cdg" or ".lrc" file: in the same folder, of the same base name,
// with the first of the sound suffixes found, in any letter case (a name of exactly that case
// first). Empty when there is none.
QString soundFileBeside(const QString& path);

}  // namespace reelvista::karaoke
