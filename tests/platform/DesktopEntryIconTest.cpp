// The desktop entry that the file associations write for an installed program shows the
// program's own icon and starts the installed executable.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/DesktopAssociations.h"
#include "tests/platform/ScopedEnvironment.h"

namespace reelvista::platform {
namespace {

QStringList entryLines(const DesktopAssociations& associations) {
    QFile file(associations.desktopEntryFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

TEST(DesktopEntryIconTest, AnInstalledProgramsEntryShowsItsIconAndStartsIt) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    DesktopAssociations associations("/usr/bin/reelvista", root.filePath("config"),
                                     root.filePath("data"));
    associations.setToolRunner([](const QString&, const QStringList&) {});
    associations.setIcon(kInstalledIcon);
    associations.associationsChanged({".MKV"});
    const QStringList lines = entryLines(associations);
    EXPECT_TRUE(lines.contains("Icon=reelvista")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Exec=\"/usr/bin/reelvista\" %F"));
}

TEST(DesktopEntryIconTest, AProgramInItsBuildFolderWritesNoEntryOfItsOwn) {
    EXPECT_TRUE(desktopEntryText("/home/ann/build/bin/reelvista", {"video/mpeg"})
                    .contains("\nIcon=video-x-generic\n"));
    // The test program runs from its build folder: an entry pointing into it would outlive
    // the build.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    test::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", QFile::encodeName(root.filePath("data")));
    environment.set("XDG_CONFIG_HOME", QFile::encodeName(root.filePath("config")));
    DesktopAssociations associations = DesktopAssociations::forCurrentUser();
    associations.setToolRunner([](const QString&, const QStringList&) {});
    EXPECT_NE(associations.entryChoice(), DesktopAssociations::EntryChoice::WriteOwnEntry);
    associations.associationsChanged({".MKV"});
    EXPECT_FALSE(QFile::exists(associations.desktopEntryFile()));
}

}  // namespace
}  // namespace reelvista::platform
