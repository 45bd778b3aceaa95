#include "platform/XdgFolders.h"

#include <QDir>

namespace reelvista::platform {

namespace {

QString userFolder(const char* variable, const QString& belowHome) {
    const QString fromEnvironment = qEnvironmentVariable(variable);
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return QDir::cleanPath(fromEnvironment);
    // Without $HOME Qt answers the file system's root, which is nobody's own folder.
    const QString home = QDir::homePath();
    if (QDir(home).isRoot())
        return QString();
    return QDir::cleanPath(home + QLatin1Char('/') + belowHome);
}

}  // namespace

QString userConfigFolder() {
    return userFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString userDataFolder() {
    return userFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

}  // namespace reelvista::platform
