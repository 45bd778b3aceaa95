/*
 * Checks the round trip between the ini file and the list of key names in a temporary folder. A
 * test puts bytes in place or lets a save produce them, then compares either the raw bytes or the
 * names that read gives back. Reading yields nothing when the file is absent and otherwise a full
 * list, in which gaps hold defaults. The list is indexed by the number of a KeyFunction, so the
 * tests use bare indexes and enumerators side by side.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "keys/RemoteKeyIni.h"
#include "tests/keys/ReadOnlyFolder.h"
#include "tests/support/KeyMapFolder.h"

namespace reelvista::keys {
namespace {

// The exact bytes of a first save; the line-break test also counts the newlines in them.
const QByteArray& kFirstSave = test::kFirstKeyMapSave;

class RemoteKeyIniTest : public test::KeyMapFolder {
  protected:
    // The enumerator's number is the index, so KeyFunction must keep the order of the names. The
    // result is a copy, as a caller may pass the content of a temporary.
    static QString nameOf(const RemoteKeyNames& names, KeyFunction function) {
        return names[static_cast<std::size_t>(function)];
    }
};

TEST_F(RemoteKeyIniTest, TheFileLiesInTheProgramFolder) {
    EXPECT_EQ(RemoteKeyIni::path(QStringLiteral("/opt/reelvista/")),
              QStringLiteral("/opt/reelvista/remote control key.ini"));
}

// Nothing is a result of its own here: a file that exists but holds no usable line reads as a list
// of defaults instead.
TEST_F(RemoteKeyIniTest, NoFileReadsNothing) {
    EXPECT_FALSE(RemoteKeyIni::read(folder_));
}

TEST_F(RemoteKeyIniTest, FirstSaveWritesEveryLineInOrder) {
    QString error;
    ASSERT_TRUE(RemoteKeyIni::write(folder_, RemoteKeyIni::missingFileNames(), &error))
        << error.toStdString();
    // The bytes are compared besides the round trip, because a wrong line order or a misspelt
    // value name would survive writing and reading by the same code.
    EXPECT_EQ(fileBytes(), kFirstSave);
    EXPECT_EQ(RemoteKeyIni::read(folder_), RemoteKeyIni::missingFileNames());
}

// Blanks around a name are kept on writing but dropped on reading, so " f6 " would come back as
// "f6". A null name leaves nothing after the equals sign.
TEST_F(RemoteKeyIniTest, NamesAreWrittenAsTypedWithoutEscaping) {
    RemoteKeyNames names = RemoteKeyIni::missingFileNames();
    names[2] = QStringLiteral(" f6 ");
    names[6] = QStringLiteral("a=b;c\\d");
    names[12] = QStringLiteral("声");
    names[13] = QString();
    ASSERT_TRUE(RemoteKeyIni::write(folder_, names, nullptr));
    const QByteArray bytes = fileBytes();
    EXPECT_TRUE(bytes.contains("\nPlay= f6 \n"));
    EXPECT_TRUE(bytes.contains("\nKaraoke channel=a=b;c\\d\n"));
    EXPECT_TRUE(bytes.contains("\nPlay list top=\xE5\xA3\xB0\n"));
    EXPECT_TRUE(bytes.contains("\nPlay list down=\n"));
}

// The two breaks in the name are dropped and its parts joined. Had they been kept, the file would
// have two more newlines and a second section.
TEST_F(RemoteKeyIniTest, ALineBreakInANameCannotStartANewLine) {
    RemoteKeyNames names = RemoteKeyIni::missingFileNames();
    names[2] = QStringLiteral("F6\r\n[Other]\nExit program=F2");
    ASSERT_TRUE(RemoteKeyIni::write(folder_, names, nullptr));
    const QByteArray bytes = fileBytes();
    EXPECT_TRUE(bytes.contains("\nPlay=F6[Other]Exit program=F2\n"));
    EXPECT_EQ(bytes.count('\n'), kFirstSave.count('\n'));
    EXPECT_EQ(nameOf(*RemoteKeyIni::read(folder_), KeyFunction::ExitProgram), "F4");
}

// An existing line keeps its text up to the equals sign, so "  Play  = F8" becomes "  Play  =F6".
// Added lines take over the file's CRLF ends and go before the blank line that closes the section.
TEST_F(RemoteKeyIniTest, SavingKeepsEveryOtherLineAndAddsMissingValuesAtTheSectionEnd) {
    writeFile(
        "; my remote\r\n[RemoteKey]\r\n  Play  = F8\r\nDelete=Insert\r\n\r\n[Other]\r\nx=1\r\n");
    RemoteKeyNames names = RemoteKeyIni::missingFileNames();
    names[2] = QStringLiteral("F6");
    names[14] = QStringLiteral("End");
    ASSERT_TRUE(RemoteKeyIni::write(folder_, names, nullptr));
    EXPECT_EQ(fileBytes(),
              "; my remote\r\n[RemoteKey]\r\n  Play  =F6\r\nDelete=End\r\n"
              "Video full screen=F2\r\nExit program=F4\r\nPause=F7\r\nRepeat=F8\r\n"
              "Next song=F9\r\nKaraoke channel=F10\r\nMain menu=F11\r\nOpen play list=F12\r\n"
              "Back=Esc\r\nIncrease volume=+\r\nDecrease volume=-\r\nPlay list top=[\r\n"
              "Play list down=]\r\nKey up=.\r\nKey down=,\r\nOriginal key=;\r\n"
              "Tempo up=*\r\nTempo down=#\r\nOriginal tempo='\r\n\r\n[Other]\r\nx=1\r\n");
}

// Defaults for single values are not the list for a missing file: "t" and "n" here do not occur
// among the values the save above adds from missingFileNames.
TEST_F(RemoteKeyIniTest, AMissingValueReadsAsItsRowsDefault) {
    writeFile("[RemoteKey]\nPlay=F5\n");
    const auto names = RemoteKeyIni::read(folder_);
    ASSERT_TRUE(names);
    EXPECT_EQ(nameOf(*names, KeyFunction::PlayPause), "F5");
    EXPECT_EQ(nameOf(*names, KeyFunction::FullScreen), "F2");
    EXPECT_EQ(nameOf(*names, KeyFunction::Back), "Esc");
    EXPECT_EQ(nameOf(*names, KeyFunction::ListUp), "t");
    EXPECT_EQ(nameOf(*names, KeyFunction::ListDown), "n");
    EXPECT_EQ(nameOf(*names, KeyFunction::ListRemove), "Delete");
}

TEST_F(RemoteKeyIniTest, ReadsUntidyFiles) {
    writeFile(
        "[Other]\nPlay=F1\n"
        "[remotekey]\n"
        "   Video full screen   =   f3   \n"  // blanks around name and value
        "Play=\n"                             // empty: binds nothing, no default
        "Pause=F7\nPause=F8\n"                // the first of two wins
        "Shuffle=F9\n"                        // unknown name
        "no equals sign\n"
        "Repeat=\xE5\xA3\xB0\n"  // a Chinese character
        "Next song=\xE9\n");     // not UTF-8
    const auto names = RemoteKeyIni::read(folder_);
    ASSERT_TRUE(names);
    EXPECT_EQ(nameOf(*names, KeyFunction::FullScreen), "f3");
    EXPECT_EQ(nameOf(*names, KeyFunction::PlayPause), "");
    // The names in the file differ from the enumerators: "Pause" fills Stop, "Repeat" fills
    // SlowPlay and "Next song" fills FastPlay.
    EXPECT_EQ(nameOf(*names, KeyFunction::Stop), "F7");
    EXPECT_EQ(nameOf(*names, KeyFunction::SlowPlay), "声");
    EXPECT_EQ(nameOf(*names, KeyFunction::FastPlay), QString(QChar::ReplacementCharacter));
    EXPECT_EQ(nameOf(*names, KeyFunction::KaraokeChannel), "F10");
}

TEST_F(RemoteKeyIniTest, AFileThatIsNotTextReadsAsDefaults) {
    static const char kHeader[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\0[Remote";
    // The length is given because the header contains zero bytes, at which a plain C string would
    // end. Its last bytes are a section header cut short.
    QByteArray binary(kHeader, sizeof kHeader - 1);
    for (int i = 0; i < 2000; ++i)
        binary.append(static_cast<char>((i * 7919) % 256));
    writeFile(binary);
    const auto names = RemoteKeyIni::read(folder_);
    ASSERT_TRUE(names);
    EXPECT_EQ(nameOf(*names, KeyFunction::PlayPause), "F6");
    EXPECT_EQ(nameOf(*names, KeyFunction::ListUp), "t");
}

TEST_F(RemoteKeyIniTest, AReadOnlyFolderRefusesTheSaveAndKeepsTheFile) {
    writeFile("[RemoteKey]\nPlay=F5\n");
    // Reading for others is needed when root becomes another user meanwhile. For an ordinary user
    // the file itself stays writable, so the refusal has to come from the folder.
    QFile::setPermissions(RemoteKeyIni::path(folder_), QFileDevice::ReadOwner |
                                                           QFileDevice::WriteOwner |
                                                           QFileDevice::ReadOther);
    QString error;
    bool written = true;
    {
        // The inner scope gives the rights back before the file is read again and the temporary
        // folder removed.
        test::ReadOnlyFolder readOnly(dir_.path());
        // If the folder could still be written to, a successful save would say nothing about
        // write.
        ASSERT_TRUE(readOnly.effective());
        written = RemoteKeyIni::write(folder_, RemoteKeyIni::missingFileNames(), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.contains(QStringLiteral("remote control key.ini"))) << error.toStdString();
    EXPECT_EQ(fileBytes(), "[RemoteKey]\nPlay=F5\n");
}

TEST_F(RemoteKeyIniTest, AFolderInPlaceOfTheFileReadsAsDefaultsAndRefusesTheSave) {
    // A folder under the file's name counts as present but unreadable, hence defaults and not an
    // empty result.
    ASSERT_TRUE(QDir(folder_).mkdir(QStringLiteral("remote control key.ini")));
    const auto names = RemoteKeyIni::read(folder_);
    ASSERT_TRUE(names);
    EXPECT_EQ(nameOf(*names, KeyFunction::PlayPause), "F6");
    QString error;
    EXPECT_FALSE(RemoteKeyIni::write(folder_, RemoteKeyIni::missingFileNames(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(RemoteKeyIni::path(folder_)).isDir());
}

}  // namespace
}  // namespace reelvista::keys
