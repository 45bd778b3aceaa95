#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/IniFile.h"

namespace reelvista::platform {
namespace {

class IniFileTest : public ::testing::Test {
  protected:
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
    QString path_ = dir_.filePath(QStringLiteral("settings.ini"));
};

TEST_F(IniFileTest, ReadsNamesWithBlanksWithoutRegardToCase) {
    const IniFile ini = loaded("[Keys]\nPlay Pause = Space\n; Stop=S\nvolume up=Up\n");
    EXPECT_EQ(ini.value("keys", "play pause"), "Space");
    EXPECT_EQ(ini.value("Keys", "Volume Up"), "Up");
    EXPECT_FALSE(ini.value("Keys", "Stop"));
    EXPECT_FALSE(ini.value("Other", "Play Pause"));
}

TEST_F(IniFileTest, ChangingAValueLeavesEveryOtherLineAsItWas) {
    IniFile ini = loaded("\xEF\xBB\xBF; comment\r\n[B]\r\nz key = 1\r\nA=2\r\n\r\n[A]\r\nx=3\r\n");
    ini.setValue("b", "A", "20");
    EXPECT_EQ(saved(ini),
              "\xEF\xBB\xBF; comment\r\n[B]\r\nz key = 1\r\nA=20\r\n\r\n[A]\r\nx=3\r\n");
}

TEST_F(IniFileTest, ANewKeyGoesAtTheEndOfItsSectionAndANewSectionAtTheEnd) {
    IniFile ini = loaded("[A]\nx=1\n\n[B]\ny=2\n");
    ini.setValue("A", "new key", "v");
    ini.setValue("C", "z", "3");
    EXPECT_EQ(saved(ini), "[A]\nx=1\nnew key=v\n\n[B]\ny=2\n[C]\nz=3\n");
}

TEST_F(IniFileTest, AMissingFileCannotBeLoaded) {
    IniFile ini;
    EXPECT_FALSE(ini.load(dir_.filePath(QStringLiteral("none.ini"))));
}

}  // namespace
}  // namespace reelvista::platform
