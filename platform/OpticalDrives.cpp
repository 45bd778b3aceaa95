/*
 * Lists optical drives by joining the block-device names under /sys/block with the mounted
 * volumes, and finds the file that starts a disc. opticalDrives() collects both lists from the
 * system, while opticalDrivesFrom() works on its arguments alone and needs no hardware. A drive
 * without a matching mount is still listed, with an empty root, for which discStartFile() returns
 * an empty path.
 */
#include "platform/OpticalDrives.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace reelvista::platform {

QList<OpticalDrive> opticalDrivesFrom(QStringList blockDevices,
                                      const QList<MountedVolume>& mounts) {
    blockDevices.removeIf(
        [](const QString& name) { return !name.startsWith(QLatin1String("sr")); });
    // sr2 before sr10.
    std::sort(blockDevices.begin(), blockDevices.end(), [](const QString& a, const QString& b) {
        // Compares the number after "sr"; plain text order would put sr10 first, because '1' sorts
        // before '2'.
        return a.mid(2).toInt() < b.mid(2).toInt();
    });
    QList<OpticalDrive> drives;
    for (const QString& name : std::as_const(blockDevices)) {
        OpticalDrive drive{name, {}, {}};
        const QString device = QStringLiteral("/dev/") + name;
        for (const MountedVolume& mount : mounts) {
            // Only an exact device path matches, and the first mount found wins if a disc is
            // mounted twice.
            if (mount.device == device) {
                drive.root = mount.root;
                drive.label = mount.label;
                break;
            }
        }
        drives << drive;
    }
    return drives;
}

QList<OpticalDrive> opticalDrives() {
    QList<MountedVolume> mounts;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            mounts << MountedVolume{QString::fromLocal8Bit(volume.device()), volume.rootPath(),
                                    volume.name()};
    return opticalDrivesFrom(
        QDir(QStringLiteral("/sys/block")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), mounts);
}

QString discCaption(const OpticalDrive& drive) {
    return drive.label + QStringLiteral(" (") + drive.name + QLatin1Char(')');
}

QString discStartFile(const QString& root) {
    // An empty path would make QDir stand for the working directory and search there.
    if (root.isEmpty())
        return {};
    const QDir disc(root);
    for (const char* start : {"VIDEO_TS/VIDEO_TS.IFO", "BDMV/PLAYLIST/00000.MPLS"}) {
        const QString path = disc.filePath(QString::fromLatin1(start));
        if (QFileInfo(path).isFile())
            return QDir::toNativeSeparators(path);
    }
    return {};
}

}  // namespace reelvista::platform
