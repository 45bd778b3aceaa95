#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace reelvista::platform {

// An optical drive and, when a disc is mounted, where and under which label.
struct OpticalDrive {
    QString name;  // "sr0"
    QString root;  // mount point; empty without a mounted disc
    QString label;
};

struct MountedVolume {
    QString device;  // "/dev/sr0"
    QString root;
    QString label;
};

// The optical drives of the machine in name order, from the block devices and the mounts.
QList<OpticalDrive> opticalDrives();
QList<OpticalDrive> opticalDrivesFrom(QStringList blockDevices, const QList<MountedVolume>& mounts);

// "Label (sr0)"; " (sr0)" without a label or a disc.
QString discCaption(const OpticalDrive& drive);

// The file that starts a disc: its DVD video manager, else its first Blu-ray playlist;
// empty when the folder holds neither.
QString discStartFile(const QString& root);

}  // namespace reelvista::platform
