/*
 * Keeps the exclusion list as a single value in the settings file, leaving its text form to the
 * encode and decode functions. Storing loads an existing file first, sets the one key and saves.
 */
#include "builder/BuilderSettings.h"

#include <QFileInfo>

#include "builder/ExclusionList.h"
#include "platform/IniFile.h"

namespace reelvista::builder {

using platform::IniFile;

QString builderSettingsFile(const QString& programFolder) {
    return programFolder + kBuilderSettingsFileName;
}

std::optional<QStringList> loadExclusionList(const QString& settingsFile) {
    IniFile ini;
    if (!QFileInfo(settingsFile).isFile() || !ini.load(settingsFile))
        return std::nullopt;
    // A missing key becomes an empty string, which decodes to no entries; only a missing or
    // unreadable file gives nullopt.
    return decodeExclusionValue(ini.value(kExclusionSection, kExclusionKey).value_or(QString()));
}

bool storeExclusionList(const QString& settingsFile, const QStringList& entries) {
    IniFile ini;
    // The first save creates the file; one that is there but unreadable is left alone.
    if (QFileInfo::exists(settingsFile) && !ini.load(settingsFile))
        return false;
    ini.setValue(kExclusionSection, kExclusionKey, encodeExclusionValue(entries));
    return ini.save(settingsFile);
}

}  // namespace reelvista::builder
