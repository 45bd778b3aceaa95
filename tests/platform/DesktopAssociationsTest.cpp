/*
 * Runs the association writer on folders inside a temporary directory and compares the desktop
 * entry, the association list and the tool calls with exact expected text. The fixture replaces
 * the tool runner, so the calls and their order can be read from a list; one test lets the real
 * tools run and polls for their output. Tables of cases cover the choice of entry by the program's
 * location and the quoting of its path.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/DesktopAssociations.h"
#include "platform/IniFile.h"
#include "platform/PlatformError.h"
#include "tests/support/TestSupport.h"

namespace reelvista::platform {
namespace {

// In the expected files these become video/mpeg, video/x-vcd and video/x-matroska, in this order.
// Only .DAT brings in the MIME package and its database update.
const QStringList kExtensions = {".VOB", ".DAT", ".MKV"};

// A file that can't be opened reads as empty, so a missing file fails the comparison, and a
// polling loop may call this before the file exists.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parent folder must exist, since QFile creates none. The content is flushed when the QFile
// goes out of scope, so the code under test can read it right after the call.
void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// The user's folders in a temporary folder; the desktop tools are only written down.
class DesktopAssociationsTest : public ::testing::Test {
  protected:
    // The runner captures this fixture and is set in the constructor's body, when tools_ has
    // already been constructed.
    DesktopAssociationsTest() {
        associations_.setToolRunner([this](const QString& program, const QStringList& arguments) {
            tools_.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
        });
    }

    QString path(const QString& relative) const { return root_.filePath(relative); }

    // Every file below the temporary folder, relative to it.
    QStringList files() const {
        QStringList found;
        // Hidden files are listed too, so a leftover one would break the exact comparisons.
        // Folders are not, so an empty folder goes unnoticed.
        QDirIterator it(root_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(it.next().mid(root_.path().size() + 1));
        // The iterator promises no order, and the tests compare with a fixed list.
        found.sort();
        return found;
    }

    // Must stay declared before associations_, whose initializer calls path() and so reads root_.
    QTemporaryDir root_;
    // The space in the program's path makes the quotes in the expected Exec line necessary.
    DesktopAssociations associations_{"/opt/Reel vista/bin/reelvista", path("config"),
                                      path("data")};
    QStringList tools_;
};

TEST_F(DesktopAssociationsTest, AKeptCopyGetsADesktopEntryTheVideoCdTypeAndAddedAssociations) {
    associations_.associationsChanged(kExtensions);

    EXPECT_EQ(files(), (QStringList{"config/mimeapps.list", "data/applications/reelvista.desktop",
                                    "data/mime/packages/reelvista.xml"}));
    EXPECT_EQ(contentOf(path("data/applications/reelvista.desktop")),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Reelvista\n"
              "GenericName=电影播放器\n"
              "Comment=电影库与播放器\n"
              "Exec=\"/opt/Reel vista/bin/reelvista\" %F\n"
              "Icon=video-x-generic\n"
              "Terminal=false\n"
              "Categories=AudioVideo;Video;Player;\n"
              "MimeType=video/mpeg;video/x-vcd;video/x-matroska;\n");
    // The program is offered for the types, never made their default.
    EXPECT_EQ(contentOf(path("config/mimeapps.list")),
              "[Added Associations]\n"
              "video/mpeg=reelvista.desktop;\n"
              "video/x-vcd=reelvista.desktop;\n"
              "video/x-matroska=reelvista.desktop;\n");
    const QByteArray package = contentOf(path("data/mime/packages/reelvista.xml"));
    EXPECT_TRUE(package.contains("<mime-type type=\"video/x-vcd\">"));
    EXPECT_TRUE(package.contains("value=\"CDXA\""));
    // Only by content: other programs' .dat files keep their types.
    EXPECT_FALSE(package.contains("<glob"));
    // The order counts as well: the MIME database is updated before the desktop database.
    EXPECT_EQ(tools_, (QStringList{"update-mime-database " + path("data/mime"),
                                   "update-desktop-database " + path("data/applications")}));
}

// An existing list is edited, not replaced. The entry moves from second to first place for
// video/x-matroska, and video/mpeg is added at the end of that section, while the comment and the
// default applications stay as they were.
TEST_F(DesktopAssociationsTest, TheUsersOtherChoicesStay) {
    ASSERT_TRUE(QDir().mkpath(path("config")));
    write(path("config/mimeapps.list"),
          "# mine\n"
          "[Added Associations]\n"
          "video/x-matroska=mpv.desktop;reelvista.desktop;\n"
          "[Default Applications]\n"
          "video/mpeg=vlc.desktop;\n"
          "text/plain=gedit.desktop\n");
    // The lower-case .vob gives video/mpeg just as .VOB does.
    associations_.associationsChanged({".MKV", ".vob"});
    EXPECT_EQ(contentOf(path("config/mimeapps.list")),
              "# mine\n"
              "[Added Associations]\n"
              "video/x-matroska=reelvista.desktop;mpv.desktop;\n"
              "video/mpeg=reelvista.desktop;\n"
              "[Default Applications]\n"
              "video/mpeg=vlc.desktop;\n"
              "text/plain=gedit.desktop\n");
    // Without the Video CD type there is no MIME package to take up.
    EXPECT_EQ(tools_, QStringList{"update-desktop-database " + path("data/applications")});
}

TEST_F(DesktopAssociationsTest, AFolderThatCannotBeWrittenEndsTheWork) {
    // A plain file in the folder's place makes creating anything below it fail, even for a user
    // whom folder permissions would not stop.
    write(path("data"), "a file where the folder should be");
    try {
        associations_.associationsChanged(kExtensions);
        FAIL() << "nothing failed";
    } catch (const PlatformError& error) {
        EXPECT_TRUE(error.text().contains(path("data/applications/reelvista.desktop")))
            << error.text().toStdString();
    }
    // The desktop entry fails first, so neither the association list is written nor a tool
    // started.
    EXPECT_EQ(files(), QStringList{"data"});
    EXPECT_TRUE(tools_.isEmpty());
}

// The first call writes an entry of its own; after the switch that file is removed, but the
// associations keep naming reelvista.desktop.
TEST_F(DesktopAssociationsTest, TheInstalledProgramsEntryIsNamedAndAnEarlierCopysEntryGoes) {
    associations_.associationsChanged({".MKV"});
    ASSERT_TRUE(QFile::exists(path("data/applications/reelvista.desktop")));
    tools_.clear();
    associations_.setEntryChoice(DesktopAssociations::EntryChoice::UseInstalledEntry);
    associations_.associationsChanged(kExtensions);
    EXPECT_EQ(files(), (QStringList{"config/mimeapps.list", "data/mime/packages/reelvista.xml"}));
    // The video/x-matroska line from the first call keeps its place and the new types follow it,
    // so the order differs from that of kExtensions.
    EXPECT_EQ(contentOf(path("config/mimeapps.list")),
              "[Added Associations]\n"
              "video/x-matroska=reelvista.desktop;\n"
              "video/mpeg=reelvista.desktop;\n"
              "video/x-vcd=reelvista.desktop;\n");
    EXPECT_EQ(tools_, (QStringList{"update-mime-database " + path("data/mime"),
                                   "update-desktop-database " + path("data/applications")}));
}

TEST_F(DesktopAssociationsTest, ACopyPassingThroughWritesNothing) {
    // NoEntry leaves out the associations and the MIME package too, not only the desktop entry.
    associations_.setEntryChoice(DesktopAssociations::EntryChoice::NoEntry);
    associations_.associationsChanged(kExtensions);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(tools_.isEmpty());
}

struct EntryChoiceCase {
    const char* name;
    const char* executable;  // relative to a temporary folder unless absolute
    bool installed;
    bool installedEntryExists;
    bool buildTree;
    DesktopAssociations::EntryChoice choice;
};

// gtest finds this overload by the argument's type and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const EntryChoiceCase& c, std::ostream* out) {
    *out << c.name;
}

class EntryChoiceTest : public ::testing::TestWithParam<EntryChoiceCase> {};

TEST_P(EntryChoiceTest, FollowsWhereTheProgramLies) {
    const EntryChoiceCase& c = GetParam();
    // Lies in the home folder because a program below the system's temporary folder gets NoEntry,
    // which would hide the results of the other cases.
    QTemporaryDir root(QDir::homePath() + QStringLiteral("/.reelvista-choice-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    QString executable = QString::fromUtf8(c.executable);
    // The prefix stands for the system's temporary folder: "tmp:unpacked/reelvista" becomes
    // "unpacked/reelvista" below QDir::tempPath(). The test doesn't create the program file, only
    // its path is passed on.
    if (executable.startsWith(QLatin1String("tmp:")))
        executable = QDir::tempPath() + QLatin1Char('/') + executable.mid(4);
    else if (!executable.startsWith(QLatin1Char('/')))
        executable = root.filePath(executable);
    // The cache file lies in build, one folder above the program's own folder build/bin.
    if (c.buildTree) {
        ASSERT_TRUE(QDir().mkpath(root.filePath("build/bin")));
        write(root.filePath("build/CMakeCache.txt"), "# CMake");
    }
    EXPECT_EQ(DesktopAssociations::entryChoiceFor(executable, c.installed, c.installedEntryExists),
              c.choice);
}

using Choice = DesktopAssociations::EntryChoice;
INSTANTIATE_TEST_SUITE_P(
    Copies, EntryChoiceTest,
    ::testing::Values(
        EntryChoiceCase{"Installed", "/usr/bin/reelvista", true, true, false,
                        Choice::UseInstalledEntry},
        EntryChoiceCase{"KeptCopyBesideAnInstalledOne", "opt/reelvista", false, true, false,
                        Choice::UseInstalledEntry},
        EntryChoiceCase{"KeptCopy", "opt/reelvista", false, false, false, Choice::WriteOwnEntry},
        EntryChoiceCase{"BuildTree", "build/bin/reelvista", false, false, true, Choice::NoEntry},
        EntryChoiceCase{"TemporaryFolder", "tmp:unpacked/reelvista", false, false, false,
                        Choice::NoEntry}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopAssociationsFolderTest, RelativeFoldersAreRefused) {
    // One folder is relative and the other empty. If the first were accepted, "config" would
    // appear in the working directory of the test, which the last check looks for.
    DesktopAssociations associations("/usr/bin/reelvista", "config", "");
    associations.setToolRunner([](const QString&, const QStringList&) { FAIL(); });
    EXPECT_THROW(associations.associationsChanged(kExtensions), PlatformError);
    EXPECT_FALSE(QFile::exists(QStringLiteral("config")));
}

// The desktop's own tools take the files up.
TEST(DesktopToolsTest, TheDesktopCachesKnowTheProgram) {
    QTemporaryDir root;
    DesktopAssociations associations("/usr/bin/reelvista", root.filePath("config"),
                                     root.filePath("data"));
    if (QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "the desktop's tools are not installed";
    associations.associationsChanged(kExtensions);
    // The tools run on their own, without the program waiting for them.
    const QString cacheFile = root.filePath("data/applications/mimeinfo.cache");
    const QString typesFile = root.filePath("data/mime/types");
    // Waits for both files, since each tool writes its own and either may finish first.
    ASSERT_TRUE(test::waitUntil([&] {
        return contentOf(cacheFile).contains("video/x-vcd") &&
               contentOf(typesFile).contains("video/x-vcd");
    }));
    const QByteArray cache = contentOf(cacheFile);
    EXPECT_TRUE(cache.contains("video/x-matroska=reelvista.desktop;")) << cache.toStdString();
    EXPECT_TRUE(cache.contains("video/x-vcd=reelvista.desktop;")) << cache.toStdString();
    EXPECT_TRUE(contentOf(root.filePath("data/mime/types")).contains("video/x-vcd"));
}

struct ExecCase {
    const char* path;
    const char* line;
};

void PrintTo(const ExecCase& c, std::ostream* out) {
    *out << c.path;
}

class DesktopExecTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(DesktopExecTest, QuotesAndEscapesThePath) {
    EXPECT_EQ(desktopExecArgument(QString::fromUtf8(GetParam().path)), GetParam().line);
}

// A dollar sign becomes \$ for Exec and \\$ for the string, and a single backslash grows to four;
// the literals here double each backslash once more for C++. A percent sign is doubled because
// Exec uses it to start field codes such as %F. Spaces and Chinese characters need only the
// quotes.
INSTANTIATE_TEST_SUITE_P(
    Paths, DesktopExecTest,
    ::testing::Values(ExecCase{"/usr/bin/reelvista", "\"/usr/bin/reelvista\""},
                      ExecCase{"/opt/影音 播放/reelvista", "\"/opt/影音 播放/reelvista\""},
                      ExecCase{"/opt/100%/r", "\"/opt/100%%/r\""},
                      // Escaped for Exec, then the backslashes once more for the string.
                      ExecCase{"/opt/a\"b/r", "\"/opt/a\\\\\"b/r\""},
                      ExecCase{"/opt/$HOME/`x`", "\"/opt/\\\\$HOME/\\\\`x\\\\`\""},
                      ExecCase{"/opt/a\\b", "\"/opt/a\\\\\\\\b\""}));

TEST(MimeAppsListTest, TheEntryGoesFirstOnce) {
    EXPECT_EQ(withEntryFirst("", "r.desktop"), "r.desktop;");
    // The old r.desktop, the space before it and the empty item between the two semicolons go; a
    // and b keep their order.
    EXPECT_EQ(withEntryFirst("a.desktop; r.desktop;;b.desktop", "r.desktop"),
              "r.desktop;a.desktop;b.desktop;");
}

}  // namespace
}  // namespace reelvista::platform
