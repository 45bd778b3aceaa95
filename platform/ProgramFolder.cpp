/*
 * Returns the executable's folder with a closing separator; the check keeps a root folder from
 * getting two.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace reelvista::platform {

QString programFolder() {
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

}  // namespace reelvista::platform
