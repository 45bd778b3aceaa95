// The library is fed the file piece by piece: good files must read exactly as when the library
// reads them itself, and a damaged file on which its own reading never ends must give an
// answer.
#include <gtest/gtest.h>

#include <MediaInfoDLL/MediaInfoDLL_Static.h>

#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include <locale.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "playback/mediainfo/MediaInfoFile.h"
#include "tests/support/TestSupport.h"

namespace reelvista::mediainfo {
namespace {

using namespace std::chrono_literals;

// The report as the library makes it when it opens the file by name itself.
QString reportOpenedByName(const QString& path) {
    void* handle = MediaInfo_New();
    MediaInfo_Option(nullptr, L"Legacy", L"1");
    MediaInfo_Option(nullptr, L"Complete", L"");
    const std::wstring name = QFileInfo(path).absoluteFilePath().toStdWString();
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    const locale_t previous = uselocale(utf8);
    MediaInfo_Open(handle, name.c_str());
    uselocale(previous);
    freelocale(utf8);
    const QString report = QString::fromWCharArray(MediaInfo_Inform(handle, 0));
    MediaInfo_Close(handle);
    MediaInfo_Delete(handle);
    return report;
}

class GoodFileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GoodFileTest, ReadsAsWhenTheLibraryOpensTheFileItself) {
    const QString path = test::existingFixture(GetParam());
    MediaInfoFile file;
    ASSERT_TRUE(file.open(path));
    const QString expected = reportOpenedByName(path);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(file.report().toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoodFileTest,
                         ::testing::Values("mkv3.mkv", "avi2.avi", "ps1.mpg", "ps2.mpg", "ts1.ts",
                                           "tone.mp3", "noaudio.mkv", "audio8.mkv", "vcd_lr.dat",
                                           "karaoke.mp3", "卡拉 OK 歌曲 一.mkv", "second.mkv",
                                           "zero.mkv", "dvd2audio/VIDEO_TS/VTS_01_1.VOB"),
                         [](const auto& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(MediaInfoFileTest, WhatCannotBeReadIsNotOpened) {
    MediaInfoFile file;
    EXPECT_FALSE(file.open(QString()));
    EXPECT_FALSE(file.open(test::fixture("no such file.mkv")));
    EXPECT_FALSE(file.open(test::fixturesDir()));
    EXPECT_TRUE(file.get(StreamKind::General, 0, QStringLiteral("Format")).isEmpty());
}

// Runs the examination in a child process that is killed after the bound; true when it ended
// by itself and found the file's format.
bool examinedWithin(const QString& path, std::chrono::seconds bound) {
    const pid_t child = ::fork();
    if (child == 0) {
        MediaInfoFile file;
        const bool found = file.open(path) &&
                           !file.get(StreamKind::General, 0, QStringLiteral("Format")).isEmpty();
        ::_exit(found ? 0 : 1);
    }
    if (child < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the examination did not end within " << bound.count() << " s";
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(MediaInfoFileTest, AMatroskaFileWhoseSeekLeadsBackToItselfGivesAnAnswer) {
    const QString path = QStringLiteral(QT_TESTCASE_SOURCEDIR
                                        "/../../fuzz/known-hangs/mediainfo-matroska-seek-loop.mkv");
    ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    EXPECT_TRUE(examinedWithin(path, 30s));
}

}  // namespace
}  // namespace reelvista::mediainfo
