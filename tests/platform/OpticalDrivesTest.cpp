// The optical drives of the disc menu and the file that starts a disc.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/OpticalDrives.h"

using namespace reelvista::platform;

namespace {

// The drives come back by number, not by text order, which would put sr10 between sr1 and sr2. The
// names sda and loop0 drop out, and so does the mount of /dev/sda1.
TEST(OpticalDrives, OnlyOpticalDrivesInNumberOrderWithTheirMountedDiscs) {
    const QList<OpticalDrive> drives = opticalDrivesFrom(
        {"sda", "sr10", "sr2", "loop0", "sr0", "sr1", "sr3"},
        {{"/dev/sr2", "/media/film", "Die Another Day"}, {"/dev/sda1", "/", "root"}});
    QStringList names;
    for (const OpticalDrive& drive : drives)
        names << drive.name;
    EXPECT_EQ(names, (QStringList{"sr0", "sr1", "sr2", "sr3", "sr10"}));
    // Index 2 is sr2, whose device path /dev/sr2 matches the one optical entry in the mount list,
    // so both the label and the root come from that entry.
    EXPECT_EQ(discCaption(drives.at(2)), QStringLiteral("Die Another Day (sr2)"));
    EXPECT_EQ(drives.at(2).root, QStringLiteral("/media/film"));
    // A drive without a disc: no label, no place to look.
    EXPECT_EQ(discCaption(drives.at(0)), QStringLiteral(" (sr0)"));
    EXPECT_TRUE(drives.at(0).root.isEmpty());
    EXPECT_TRUE(opticalDrivesFrom({"sda", "nvme0n1"}, {}).isEmpty());
}

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The first folder holds both start files, which shows that the DVD file wins over the playlist;
// the second shows the playlist as the fallback.
TEST(OpticalDrives, ADiscStartsWithItsDvdElseItsBluRayPlaylist) {
    QTemporaryDir both, bluRay, neither;
    touch(both.filePath("VIDEO_TS/VIDEO_TS.IFO"));
    touch(both.filePath("BDMV/PLAYLIST/00000.MPLS"));
    touch(bluRay.filePath("BDMV/PLAYLIST/00000.MPLS"));
    QDir().mkpath(neither.filePath("VIDEO_TS/VIDEO_TS.IFO"));  // a folder, not the file
    EXPECT_EQ(discStartFile(both.path()), both.filePath("VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_EQ(discStartFile(bluRay.path()), bluRay.filePath("BDMV/PLAYLIST/00000.MPLS"));
    EXPECT_TRUE(discStartFile(neither.path()).isEmpty());
    // An empty root, as a drive without a disc has, must give no file.
    EXPECT_TRUE(discStartFile(QString()).isEmpty());
}

}  // namespace
