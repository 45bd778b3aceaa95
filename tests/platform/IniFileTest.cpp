/*
 * Checks how IniFile reads, edits and writes back an INI file, using real files in temporary
 * folders. The fixture writes literal bytes, loads them, and reads the raw bytes back after a
 * save, so the tests compare exact file content, line ends and blanks included. The failed-save
 * cases run on a small scratch mount that is either filled up or made read-only, and expect the
 * old content to survive and save() to report the failure.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/IniFile.h"
#include "tests/support/ScratchMount.h"

namespace reelvista::platform {
namespace {

class IniFileTest : public ::testing::Test {
  protected:
    // Uses EXPECT because the ASSERT macros return void and so cannot stand in a function that
    // returns a value; after a failure the test goes on with whatever was loaded.
    IniFile loaded(const QByteArray& content) {
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        IniFile ini;
        EXPECT_TRUE(ini.load(path_));
        return ini;
    }
    QByteArray saved(const IniFile& ini) {
        EXPECT_TRUE(ini.save(path_));
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
    // Initialised from dir_, so it must stay declared after it.
    QString path_ = dir_.filePath(QStringLiteral("settings.ini"));
};

TEST_F(IniFileTest, ReadsNamesWithBlanksWithoutRegardToCase) {
    const IniFile ini = loaded("[Keys]\nPlay Pause = Space\n; Stop=S\nvolume up=Up\n");
    EXPECT_EQ(ini.value("keys", "play pause"), "Space");
    EXPECT_EQ(ini.value("Keys", "Volume Up"), "Up");
    // The line "; Stop=S" is a comment, so it defines no key, and value() gives a result that
    // tests false.
    EXPECT_FALSE(ini.value("Keys", "Stop"));
    EXPECT_FALSE(ini.value("Other", "Play Pause"));
}

TEST_F(IniFileTest, ChangingAValueLeavesEveryOtherLineAsItWas) {
    // The input mixes what a rewrite could easily lose: a byte order mark, CRLF ends, a blank
    // line, and blanks around one "=". "A" is both a key in [B] and the name of a section, so only
    // the key line may change, from A=2 to A=20.
    IniFile ini = loaded("\xEF\xBB\xBF; comment\r\n[B]\r\nz key = 1\r\nA=2\r\n\r\n[A]\r\nx=3\r\n");
    ini.setValue("b", "A", "20");
    EXPECT_EQ(saved(ini),
              "\xEF\xBB\xBF; comment\r\n[B]\r\nz key = 1\r\nA=20\r\n\r\n[A]\r\nx=3\r\n");
}

TEST_F(IniFileTest, ANewKeyGoesAtTheEndOfItsSectionAndANewSectionAtTheEnd) {
    IniFile ini = loaded("[A]\nx=1\n\n[B]\ny=2\n");
    // The new key lands right after x=1, ahead of the blank line that separates the sections.
    ini.setValue("A", "new key", "v");
    ini.setValue("C", "z", "3");
    EXPECT_EQ(saved(ini), "[A]\nx=1\nnew key=v\n\n[B]\ny=2\n[C]\nz=3\n");
}

TEST_F(IniFileTest, AMissingFileCannotBeLoaded) {
    IniFile ini;
    EXPECT_FALSE(ini.load(dir_.filePath(QStringLiteral("none.ini"))));
}

// A save that cannot be completed never leaves the file shorter than it was: the builder's
// exclusion list, the key map and the program's settings are all written this way.
struct FailedSaveCase {
    const char* name;
    bool readOnly;
    // What the reason says, for a full disk.
    const char* reason;
};

void PrintTo(const FailedSaveCase& c, std::ostream* out) {
    *out << c.name;
}

class FailedSaveTest : public ::testing::TestWithParam<FailedSaveCase> {};

TEST_P(FailedSaveTest, KeepsTheFileAsItWas) {
    const FailedSaveCase& c = GetParam();
    QTemporaryDir dir;
    // Mounted over the temporary folder and declared after it, so it is destroyed before the
    // folder is removed.
    test::ScratchMount disk(dir.path(), 64 * 1024);
    ASSERT_TRUE(disk.mounted()) << "cannot mount a scratch disk: " << disk.error();
    const QString path = dir.filePath(QStringLiteral("AutoBuild.ini"));
    const QByteArray before = "[Filter]\nFileExt=.TXT|.NFO|\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    if (c.readOnly) {
        ASSERT_TRUE(disk.makeReadOnly()) << disk.error();
    } else {
        // Fill the disk to its last byte.
        QFile filler(dir.filePath(QStringLiteral("filler")));
        // Unbuffered, so that a write reports the lack of space at once. With a buffer, write()
        // could keep claiming full blocks and the loop would end late.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    // Four times 20 characters make an 80-character value, against 10 in the file on disk, so the
    // new content is clearly longer than the old.
    ini.setValue(QStringLiteral("Filter"), QStringLiteral("FileExt"),
                 QStringLiteral(".TXT|.NFO|.JPG|.SRT|").repeated(4));
    QString reason;
    EXPECT_FALSE(ini.save(path, &reason));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // The read-only case has no expected text, so there only the failure itself is checked.
    if (c.reason) {
        EXPECT_EQ(reason, QString::fromUtf8(c.reason));
    }
    // No half-written new file is left beside it.
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    // The filler exists only in the full-disk case; otherwise this removes nothing.
    left.removeAll(QStringLiteral("filler"));
    EXPECT_EQ(left, QStringList{QStringLiteral("AutoBuild.ini")});
}

INSTANTIATE_TEST_SUITE_P(Disks, FailedSaveTest,
                         ::testing::Values(FailedSaveCase{"FullDisk", false, "磁盘已满"},
                                           FailedSaveCase{"ReadOnlyDisk", true, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reelvista::platform
