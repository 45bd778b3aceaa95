/*
 * Reads and writes the key names of the key-map file, pairing each array entry with the row of
 * remoteKeyRows at the same index. Writing loads the existing file first, sets the named values
 * and then saves, so that lines it does not own are carried along.
 */
#include "keys/RemoteKeyIni.h"

#include <QDir>
#include <QFileInfo>

#include "platform/IniFile.h"

namespace reelvista::keys {

namespace {

const QString kFileName = QStringLiteral("remote control key.ini");
const QString kSection = QStringLiteral("RemoteKey");

QString withoutLineBreaks(QString name) {
    name.remove(QLatin1Char('\r'));
    name.remove(QLatin1Char('\n'));
    return name;
}

}  // namespace

// The two parts are joined as they are, so the folder must end with its separator.
QString RemoteKeyIni::path(const QString& programFolder) {
    return programFolder + kFileName;
}

std::optional<RemoteKeyNames> RemoteKeyIni::read(const QString& programFolder) {
    const QString file = path(programFolder);
    // Tested before loading, so that a caller can tell a missing file from one that merely lacks
    // values.
    if (!QFileInfo::exists(file))
        return std::nullopt;
    platform::IniFile ini;
    ini.load(file);
    RemoteKeyNames names;
    for (std::size_t i = 0; i < kKeyFunctionCount; ++i) {
        const RemoteKeyRow& row = remoteKeyRows()[i];
        names[i] = ini.value(kSection, QLatin1String(row.valueName))
                       .value_or(QLatin1String(row.defaultName));
    }
    return names;
}

// These differ from the defaults in two rows: the list keys are "[" and "]" here, not "t" and "n".
RemoteKeyNames RemoteKeyIni::missingFileNames() {
    RemoteKeyNames names;
    for (std::size_t i = 0; i < kKeyFunctionCount; ++i)
        names[i] = QLatin1String(remoteKeyRows()[i].missingFileName);
    return names;
}

bool RemoteKeyIni::write(const QString& programFolder, const RemoteKeyNames& names,
                         QString* error) {
    const QString file = path(programFolder);
    platform::IniFile ini;
    // A file that is there but cannot be read is not replaced: its other lines would be lost.
    if (QFileInfo::exists(file) && !ini.load(file)) {
        if (error)
            *error = QStringLiteral("无法读取文件“%1”。").arg(QDir::toNativeSeparators(file));
        return false;
    }
    for (std::size_t i = 0; i < kKeyFunctionCount; ++i)
        ini.setValue(kSection, QLatin1String(remoteKeyRows()[i].valueName),
                     withoutLineBreaks(names[i]));
    QString reason;
    if (!ini.save(file, &reason)) {
        if (error)
            *error =
                QStringLiteral("无法保存文件“%1”：%2").arg(QDir::toNativeSeparators(file), reason);
        // Both arguments went in with a single call, so a "%2" inside the path is not taken for a
        // place marker.
        return false;
    }
    return true;
}

}  // namespace reelvista::keys
