// `cmake --install` into a temporary prefix: every file in its place, and each one usable by
// the tool that reads it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "tests/install/InstalledPrefix.h"

namespace reelvista::test {
namespace {

// The tests share one installed tree, made once per program, so they should read it and leave it
// unchanged.
class InstallTree : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running. With an empty prefix,
    // path("bin/reelvista") would become "/bin/reelvista" and the checks would look at the
    // system's own files.
    void SetUp() override {
        prefix_ = installedPrefix();
        ASSERT_FALSE(prefix_.isEmpty()) << installLog().toStdString();
    }

    QString path(const QString& relative) const { return prefix_ + QLatin1Char('/') + relative; }

    QString prefix_;
};

TEST_F(InstallTree, HoldsEveryFileInItsPlace) {
    // Paths are relative to the prefix. The plugin folder comes from the build, so the list
    // follows the configured location.
    const QStringList files = {
        "bin/reelvista",
        "bin/reelvista-build",
        QStringLiteral(REELVISTA_GST_PLUGIN_DIR) + "/libgstbalancer.so",
        "share/reelvista/Index.htm",
        "share/applications/reelvista.desktop",
        "share/metainfo/io.reelvista.Reelvista.metainfo.xml",
        "share/icons/hicolor/scalable/apps/reelvista.svg",
    };
    for (const QString& file : files)
        EXPECT_TRUE(QFileInfo(path(file)).isFile()) << file.toStdString();
    EXPECT_TRUE(QFileInfo(path("bin/reelvista")).isExecutable());
    EXPECT_TRUE(QFileInfo(path("bin/reelvista-build")).isExecutable());
}

TEST_F(InstallTree, TheHelpPagesFindTheirPictures) {
    const QDir sources(QStringLiteral(REELVISTA_SOURCE_DIR "/resources/help"));
    // The names are read from the source folder, so a new picture is covered without a change
    // here.
    const QStringList pictures =
        QDir(sources.filePath("help-images")).entryList(QDir::Files, QDir::Name);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(pictures.isEmpty());
    for (const QString& picture : pictures)
        EXPECT_TRUE(QFileInfo(path("share/reelvista/help-images/" + picture)).isFile())
            << picture.toStdString();
}

TEST_F(InstallTree, NoWritableFileIsInstalled) {
    // Each user's library and settings are made in that user's folders.
    for (const char* file :
         {"MovieDataBaseEN.db", "AutoBuild.ini", "remote control key.ini", "Reelvista.ini"}) {
        EXPECT_FALSE(QFileInfo::exists(path("bin/") + file)) << file;
        EXPECT_FALSE(QFileInfo::exists(path("share/reelvista/") + file)) << file;
    }
}

TEST_F(InstallTree, TheIconComesInEverySizeTheMenusAskFor) {
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // arg() replaces both places marked %1, so 48 gives
        // share/icons/hicolor/48x48/apps/reelvista.png.
        const QString file =
            path(QStringLiteral("share/icons/hicolor/%1x%1/apps/reelvista.png").arg(size));
        const QImage icon(file);
        ASSERT_FALSE(icon.isNull()) << file.toStdString();
        EXPECT_EQ(icon.size(), QSize(size, size)) << file.toStdString();
        // Needed for the next check to mean something: an image without an alpha channel reports
        // its pixels as opaque.
        EXPECT_TRUE(icon.hasAlphaChannel());
        // Not blank: the reel's blue is in the middle.
        EXPECT_GT(qAlpha(icon.pixel(size / 2 - 1, size / 2 - 1)), 0) << size;
    }
}

TEST_F(InstallTree, TheDesktopEntryIsValidAndStartsTheProgram) {
    const QString entry = path("share/applications/reelvista.desktop");
    QString output;
    EXPECT_TRUE(runProgram("desktop-file-validate", {entry}, &output)) << output.toStdString();
    // The validator can print hints and still exit with 0, so its output must be empty as well.
    EXPECT_TRUE(output.trimmed().isEmpty()) << output.toStdString();
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The line breaks on both sides make each text match a whole line; a longer Exec line with
    // more arguments would fail.
    for (const QString& line :
         {QStringLiteral("Name=Reelvista"), QStringLiteral("Exec=reelvista %F"),
          QStringLiteral("Icon=reelvista"), QStringLiteral("Categories=AudioVideo;Video;Player;")})
        EXPECT_TRUE(text.contains(QLatin1Char('\n') + line + QLatin1Char('\n')))
            << line.toStdString();
    EXPECT_TRUE(text.contains("\nName[zh_CN]="));
    // The semicolon ends the type, so a longer type that merely starts with video/mp4 does not
    // count.
    for (const char* type : {"video/mpeg;", "video/x-matroska;", "video/mp4;"})
        EXPECT_TRUE(text.contains(QLatin1String(type))) << type;
}

TEST_F(InstallTree, TheMetainfoIsValidAndNamesTheDesktopEntry) {
    const QString metainfo = path("share/metainfo/io.reelvista.Reelvista.metainfo.xml");
    QString output;
    // --no-net keeps the validator from checking web addresses, so the result does not depend on a
    // connection.
    EXPECT_TRUE(runProgram("appstreamcli", {"validate", "--no-net", metainfo}, &output))
        << output.toStdString();
    QFile file(metainfo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The id must equal the file name of the installed desktop entry.
    EXPECT_TRUE(
        file.readAll().contains("<launchable type=\"desktop-id\">reelvista.desktop</launchable>"));
}

TEST_F(InstallTree, GStreamerLoadsTheBalancerFromThePluginFolder) {
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the installed folder is searched, so the element can come from nowhere else.
    environment.insert("GST_PLUGIN_SYSTEM_PATH_1_0", "");
    environment.insert("GST_PLUGIN_SYSTEM_PATH", "");
    environment.remove("GST_PLUGIN_PATH");
    environment.remove("GST_PLUGIN_PATH_1_0");
    // A registry in the temporary folder starts empty, so plugins remembered from earlier runs are
    // not found and the user's own cache stays as it was.
    environment.insert("GST_REGISTRY_1_0", cache.filePath("registry.bin"));
#ifdef REELVISTA_PLUGIN_PRELOAD
    // LD_PRELOAD loads this library ahead of those gst-inspect-1.0 is linked with.
    environment.insert("LD_PRELOAD", REELVISTA_PLUGIN_PRELOAD);
#endif
    QString output;
    EXPECT_TRUE(runProgram("gst-inspect-1.0",
                           {"--gst-plugin-path=" + path(REELVISTA_GST_PLUGIN_DIR), "balancer"},
                           &output, environment))
        << output.toStdString();
    EXPECT_TRUE(output.contains("channel-mode")) << output.toStdString();
    // The details name the plugin's file, which shows that it was loaded from the installed
    // folder.
    EXPECT_TRUE(output.contains(path(REELVISTA_GST_PLUGIN_DIR))) << output.toStdString();
}

TEST_F(InstallTree, TheProgramRegistersItsOwnBalancerBesideTheInstalledPlugin) {
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // GStreamer finds the installed plugin, as it does once the package is installed.
    environment.insert("GST_PLUGIN_PATH_1_0", path(REELVISTA_GST_PLUGIN_DIR));
    // A new registry makes GStreamer scan the plugin folder in this run.
    environment.insert("GST_REGISTRY_1_0", cache.filePath("registry.bin"));
    QString output;
    EXPECT_TRUE(runProgram(REELVISTA_BALANCER_PROBE, {}, &output, environment))
        << output.toStdString();
    // With both balancers within reach, the one registered inside the process must be the one in
    // use.
    EXPECT_TRUE(output.contains("registered=1 from=in-process")) << output.toStdString();
    // GLib marks its critical messages with this word, so a clash that still exits with 0 fails
    // here.
    EXPECT_FALSE(output.contains("CRITICAL")) << output.toStdString();
}

}  // namespace
}  // namespace reelvista::test
