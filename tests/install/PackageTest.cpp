// The Debian package that CPack makes of the build: its files and its dependency line.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/install/InstalledPrefix.h"

namespace reelvista::test {
namespace {

// Packs the build once for the whole suite, since running CPack for each test would be slow. The
// suite set-up leaves the path of the package in package_, and the tests read that file through
// dpkg-deb without changing it, so they can run in any order.
class DebianPackage : public ::testing::Test {
  protected:
    // A fatal assertion here only leaves this function, with package_ still empty; SetUp turns
    // that into a failure of each test.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(folder_->isValid());
        QString output;
        // The -B folder sends the package to the temporary directory, so the name search below
        // can't pick up one from an earlier run.
        ASSERT_TRUE(runProgram(
            QStringLiteral(REELVISTA_CPACK),
            {"-G", "DEB", "--config", QStringLiteral(REELVISTA_BUILD_DIR "/CPackConfig.cmake"),
             "-B", folder_->path()},
            &output))
            << output.toStdString();
        const QStringList packages = QDir(folder_->path()).entryList({"reelvista_*.deb"});
        ASSERT_EQ(packages.size(), 1) << output.toStdString();
        package_ = folder_->filePath(packages.front());
    }

    // Deletes the folder with the package in it when the last test has run, not at the destruction
    // of statics.
    static void TearDownTestSuite() { folder_.reset(); }

    void SetUp() override { ASSERT_FALSE(package_.isEmpty()); }

    // Returns one control field of the package. The check is an EXPECT because fatal assertions
    // need a void function. Trimming drops the newline that dpkg-deb prints, which the exact
    // comparisons would trip over.
    static QString field(const QString& name) {
        QString output;
        EXPECT_TRUE(runProgram("dpkg-deb", {"-f", package_, name}, &output))
            << output.toStdString();
        return output.trimmed();
    }

    // Static because GoogleTest makes a new fixture object for each test, while the package has to
    // outlast them all.
    static inline std::unique_ptr<QTemporaryDir> folder_;
    static inline QString package_;
};

TEST_F(DebianPackage, HoldsTheInstalledLayoutUnderUsr) {
    QString listing;
    ASSERT_TRUE(runProgram("dpkg-deb", {"-c", package_}, &listing)) << listing.toStdString();
    // A listing line ends with the path, after a space. Searching with that space and the newline
    // matches whole paths: "./usr/bin/reelvista" can't be satisfied by
    // "./usr/bin/reelvista-build".
    for (const QString& file :
         {QStringLiteral("./usr/bin/reelvista"), QStringLiteral("./usr/bin/reelvista-build"),
          QStringLiteral("./usr/lib/x86_64-linux-gnu/gstreamer-1.0/libgstbalancer.so"),
          QStringLiteral("./usr/share/reelvista/Index.htm"),
          QStringLiteral("./usr/share/applications/reelvista.desktop"),
          QStringLiteral("./usr/share/metainfo/io.reelvista.Reelvista.metainfo.xml"),
          QStringLiteral("./usr/share/icons/hicolor/scalable/apps/reelvista.svg"),
          QStringLiteral("./usr/share/icons/hicolor/48x48/apps/reelvista.png"),
          QStringLiteral("./usr/share/icons/hicolor/256x256/apps/reelvista.png")})
        EXPECT_TRUE(listing.contains(QLatin1Char(' ') + file + QLatin1Char('\n')))
            << file.toStdString() << "\n"
            << listing.toStdString();
    EXPECT_FALSE(listing.contains("MovieDataBaseEN.db"));
    EXPECT_FALSE(listing.contains("./usr/local/"));
}

TEST_F(DebianPackage, DependsOnRuntimePackagesOnly) {
    EXPECT_EQ(field("Package"), "reelvista");
    EXPECT_EQ(field("Architecture"), "amd64");
    const QString depends = field("Depends");
    // Alternatives count as entries of their own: "a (>= 1), b | c" gives "a (>= 1)", "b" and "c".
    const QStringList names = depends.split(QRegularExpression("\\s*[,|]\\s*"));
    for (QString name : names) {
        // Cuts the version condition off, so "a-dev (>= 1)" is tested as "a-dev".
        name = name.section(QLatin1Char(' '), 0, 0);
        EXPECT_FALSE(name.endsWith("-dev")) << name.toStdString();
    }
    // Compares whole names, so "libqt6sql6-sqlite" alone doesn't count as "libqt6sql6".
    const auto has = [&](const QString& name) {
        return std::any_of(names.cbegin(), names.cend(), [&](const QString& entry) {
            return entry.section(QLatin1Char(' '), 0, 0) == name;
        });
    };
    // Linked, found by dpkg-shlibdeps, and loaded at run time.
    for (const char* name :
         {"libqt6widgets6", "libqt6sql6", "libgstreamer1.0-0", "libgstreamer-plugins-base1.0-0",
          "libmediainfo0v5", "libdvdread8", "libbluray2", "libqt6sql6-sqlite", "libqt6sql6-psql",
          "qt6-wayland", "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good",
          "gstreamer1.0-plugins-bad", "gstreamer1.0-plugins-ugly", "gstreamer1.0-libav",
          "gstreamer1.0-x", "gstreamer1.0-gl", "fonts-noto-cjk", "qt6-translations-l10n"})
        EXPECT_TRUE(has(QLatin1String(name))) << name << " in " << depends.toStdString();
    // A file name with emoji shows them instead of boxes.
    EXPECT_TRUE(field("Recommends").contains("fonts-noto-color-emoji"))
        << field("Recommends").toStdString();
}

// The package and the about window name one version.
TEST_F(DebianPackage, CarriesTheVersionTheAboutWindowShows) {
    EXPECT_EQ(field("Version"), REELVISTA_VERSION);
}

}  // namespace
}  // namespace reelvista::test
