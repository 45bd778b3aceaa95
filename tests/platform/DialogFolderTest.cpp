// Where the open dialogs start: the folder a file was chosen from last, kept in the settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/DialogFolder.h"
#include "platform/IniFile.h"

namespace reelvista::platform {
namespace {

// Gives each test an empty settings folder and a film folder with the file a.mkv and the folder
// DVD, so both kinds of choice can be made.
class DialogFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(settings_.isValid());
        ASSERT_TRUE(films_.isValid());
        ASSERT_TRUE(QDir(films_.path()).mkdir("DVD"));
        QFile movie(films_.filePath("a.mkv"));
        ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    }
    // Adds the closing slash, which QTemporaryDir::path() leaves out.
    QString settingsFolder() const { return settings_.path() + "/"; }
    // The two marker texts tell a missing file from a missing key when a comparison fails, and
    // neither looks like a folder's path.
    QString stored() const {
        IniFile ini;
        if (!ini.load(settings_.filePath("Reelvista.ini")))
            return "<no file>";
        return ini.value("Dialogs", "LastFolder").value_or("<no value>");
    }

    QTemporaryDir settings_;
    QTemporaryDir films_;
};

TEST_F(DialogFolderTest, TheChosenFilesFolderIsKeptAndOfferedNextTime) {
    const struct {
        QString chosen;
        QString folder;
    } cases[] = {
        {films_.filePath("a.mkv"), films_.path()},
        {films_.filePath("DVD"), films_.filePath("DVD")},  // a folder is its own folder
    };
    // Both rounds share one settings file, so the second also shows that a stored folder is
    // replaced by a later choice.
    for (const auto& c : cases) {
        EXPECT_TRUE(rememberDialogFolder(settingsFolder(), c.chosen));
        EXPECT_EQ(stored(), c.folder);
        EXPECT_EQ(lastDialogFolder(settingsFolder()), c.folder);
    }
}

TEST_F(DialogFolderTest, TheOtherSettingsOfTheFileStay) {
    QFile file(settings_.filePath("Reelvista.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Decoders]\nVideo Decoder = mpeg2dec\n");
    // Closing flushes the text to disk before the settings are read and written again.
    file.close();
    ASSERT_TRUE(rememberDialogFolder(settingsFolder(), films_.filePath("a.mkv")));
    IniFile ini;
    ASSERT_TRUE(ini.load(settings_.filePath("Reelvista.ini")));
    EXPECT_EQ(ini.value("Decoders", "Video Decoder"), "mpeg2dec");
    EXPECT_EQ(ini.value("Dialogs", "LastFolder"), films_.path());
}

// Here the key is present but its folder is not; the last check covers a settings folder without a
// file. Both end at the home folder.
TEST_F(DialogFolderTest, AStoredFolderThatIsGoneGivesTheHomeFolder) {
    QFile file(settings_.filePath("Reelvista.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Dialogs]\nLastFolder=/no/such/folder/anywhere\n");
    file.close();
    EXPECT_EQ(lastDialogFolder(settingsFolder()), QDir::homePath());
    QTemporaryDir none;
    EXPECT_EQ(lastDialogFolder(none.path() + "/"), QDir::homePath()) << "no settings file";
}

}  // namespace
}  // namespace reelvista::platform
