/*
 * Remembers the folder last used in an open dialog, in memory for this run and in an INI file for
 * later ones. Reading tries the memory first and then the file, while remembering sets both. The
 * settings folder must end with a separator, because the file name is simply appended.
 */
#include "platform/DialogFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include "platform/IniFile.h"

namespace reelvista::platform {

namespace {

const QString kSettingsFile = QStringLiteral("Reelvista.ini");
const QString kSection = QStringLiteral("Dialogs");
const QString kKey = QStringLiteral("LastFolder");

// What this run chose for each settings folder, also when it could not be written.
QString& chosenThisRun(const QString& settingsFolder) {
    static QHash<QString, QString> folders;
    return folders[settingsFolder];
}

}  // namespace

QString lastDialogFolder(const QString& settingsFolder) {
    QString folder = chosenThisRun(settingsFolder);
    if (folder.isEmpty()) {
        IniFile ini;
        if (ini.load(settingsFolder + kSettingsFile))
            folder = ini.value(kSection, kKey).value_or(QString());
    }
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QDir::homePath();
    return folder;
}

bool rememberDialogFolder(const QString& settingsFolder, const QString& chosen) {
    const QFileInfo info(chosen);
    // A path that is not an existing folder is treated as a file, so its parent is kept.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    chosenThisRun(settingsFolder) = folder;
    IniFile ini;
    const QString file = settingsFolder + kSettingsFile;
    ini.load(file);  // a missing file is made
    // An unchanged folder spares the write.
    if (ini.value(kSection, kKey) == folder)
        return true;
    ini.setValue(kSection, kKey, folder);
    return ini.save(file);
}

}  // namespace reelvista::platform
