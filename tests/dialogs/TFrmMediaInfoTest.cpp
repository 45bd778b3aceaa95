/*
 * Checks the media properties window, from its fixed layout to the texts it fills in for sample
 * files. Most content tests hand a path to showWindow(), which builds a window, shows it and
 * copies its fields into a Shown, so plain strings are compared after the window is gone. The last
 * test opens the window through showMediaProperties() instead and watches its modality, position
 * and lifetime. The expected texts belong to the fixture files, so a replaced fixture needs new
 * values here.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>

#include <clocale>
#include <string>

#include "dialogs/DialogLaunchers.h"
#include "dialogs/TFrmMediaInfo.h"
#include "tests/support/TestSupport.h"

namespace reelvista::dialogs {
namespace {

using test::fixture;

using test::existingFixture;

// An empty memo gives an empty list. Without this case split() would return one empty string, and
// the checks for no lines would see a line.
QStringList memoLines(const QPlainTextEdit* memo) {
    const QString text = memo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split('\n');
}

// The values of the description page.
struct Shown {
    // shown() fills these by position. They share one type, so a changed order here would still
    // compile and put values under the wrong names.
    QString file, format, size, length, videoSize, author;
    // Memo2 on the first page, one entry per line.
    QStringList lines;
    // The whole text of Memo1, which is on the second page.
    QString report;
};

Shown shown(const TFrmMediaInfo& window) {
    return {window.Edit_file->text(), window.Edit1->text(),       window.Edit2->text(),
            window.Edit3->text(),     window.Edit4->text(),       window.Edit5->text(),
            memoLines(window.Memo2),  window.Memo1->toPlainText()};
}

// The fields are read straight after show() without running the event loop, so the window must
// have filled them by the time show() returns.
Shown showWindow(const QString& played) {
    TFrmMediaInfo window(played);
    window.show();
    return shown(window);
}

TEST(TFrmMediaInfoTest, HasItsCaptionSizeAndPages) {
    // The braces matter: with QString() this line would declare a function instead of a window.
    TFrmMediaInfo window(QString{});
    EXPECT_EQ(window.objectName(), "TFrmMediaInfo");
    EXPECT_EQ(window.windowTitle(), "媒体属性显示");
    EXPECT_EQ(window.size(), QSize(561, 286));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    ASSERT_EQ(window.PageControl1->count(), 2);
    // The trailing blanks belong to the caption and are compared too.
    EXPECT_EQ(window.PageControl1->tabText(0), "描述       ");
    EXPECT_EQ(window.PageControl1->tabText(1), "媒体数据");
    EXPECT_EQ(window.PageControl1->geometry(), QRect(0, 0, 561, 286));
}

TEST(TFrmMediaInfoTest, EveryControlStandsAtItsPlace) {
    TFrmMediaInfo window(QString{});
    struct Place {
        const char* name;
        QRect rect;
        const char* caption;
    };
    // Rectangles are x, y, width and height relative to the control's parent. The label rows stand
    // 24 pixels apart: 56, 80, 104, 128, 152. A null caption means that only the geometry is
    // checked.
    const Place places[] = {
        {"Edit_file", {24, 12, 505, 18}, nullptr},    {"TePanel1", {0, 40, 553, 3}, nullptr},
        {"TeLabel1", {32, 56, 73, 20}, "类型:"},      {"Edit1", {112, 56, 121, 18}, nullptr},
        {"TeLabel2", {32, 80, 73, 20}, "大小:"},      {"Edit2", {112, 80, 121, 18}, nullptr},
        {"TeLabel3", {32, 104, 73, 20}, "媒体长度:"}, {"Edit3", {112, 104, 121, 18}, nullptr},
        {"TeLabel4", {32, 128, 73, 20}, "视频尺寸:"}, {"Edit4", {112, 128, 121, 18}, nullptr},
        {"TeLabel5", {32, 152, 73, 20}, "创作:"},     {"Edit5", {112, 152, 121, 18}, nullptr},
        {"Memo2", {24, 176, 505, 80}, nullptr},
    };
    for (const Place& place : places) {
        auto* control = window.TabSheet1->findChild<QWidget*>(place.name);
        // Stops the test here, since the next lines use the pointer.
        ASSERT_NE(control, nullptr) << place.name;
        EXPECT_EQ(control->geometry(), place.rect) << place.name;
        if (place.caption) {
            // Give a caption only to a QLabel: for another class the cast yields null.
            EXPECT_EQ(qobject_cast<QLabel*>(control)->text(), QString::fromUtf8(place.caption));
        }
    }
    EXPECT_EQ(window.TabSheet2->findChild<QPlainTextEdit*>("Memo1"), window.Memo1);
}

TEST(TFrmMediaInfoTest, ThePageHoldsTheWholeStreamList) {
    TFrmMediaInfo window(QString{});
    window.show();
    // QRect::bottom() is top + height - 1, hence the + 1. Memo2 starts at 176 and is 80 high, so
    // the page must be at least 256 high. In the same way TePanel1 needs a width of 553.
    EXPECT_GE(window.TabSheet1->height(), window.Memo2->geometry().bottom() + 1);
    EXPECT_GE(window.TabSheet1->width(), window.TePanel1->geometry().right() + 1);
}

TEST(TFrmMediaInfoTest, ValuesAreReadOnlyBorderlessAndColoured) {
    TFrmMediaInfo window(QString{});
    for (QLineEdit* edit :
         {window.Edit_file, window.Edit1, window.Edit2, window.Edit3, window.Edit4, window.Edit5}) {
        EXPECT_TRUE(edit->isReadOnly()) << edit->objectName().toStdString();
        EXPECT_FALSE(edit->hasFrame()) << edit->objectName().toStdString();
    }
    // Edit1 alone takes the tooltip colour of the window's palette; the four fields after it are
    // plain white.
    EXPECT_EQ(window.Edit1->palette().color(QPalette::Base),
              window.palette().color(QPalette::ToolTipBase));
    for (QLineEdit* edit : {window.Edit2, window.Edit3, window.Edit4, window.Edit5})
        EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::white));
    for (QPlainTextEdit* memo : {window.Memo1, window.Memo2}) {
        EXPECT_TRUE(memo->isReadOnly());
        EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // families() lists the requested names, so this holds even where the font is not
        // installed.
        EXPECT_TRUE(memo->font().families().contains("Tahoma"));
    }
    EXPECT_EQ(window.TePanel1->frameShape(), QFrame::HLine);
    EXPECT_EQ(window.TePanel1->frameShadow(), QFrame::Raised);
}

TEST(TFrmMediaInfoTest, DescribesTheMkvMovie) {
    const QString path = existingFixture("mkv3.mkv");
    const Shown values = showWindow(path);
    EXPECT_EQ(values.file, path);
    EXPECT_EQ(values.format, "Matroska");
    EXPECT_TRUE(values.size.endsWith(" KiB")) << values.size.toStdString();
    // The blank after the unit means that something must follow the seconds; "4 s" alone fails.
    EXPECT_TRUE(values.length.startsWith("4 s ")) << values.length.toStdString();
    EXPECT_EQ(values.videoSize, "160 x 120");
    EXPECT_EQ(values.author, "");
    // One video line, then one line per audio stream. The comparison is exact, down to the two
    // blanks that end the video line.
    EXPECT_EQ(values.lines, QStringList({"Video: MPEG-4 Visual ASP 160x120 (4:3) 25.000 FPS  ",
                                         "Audio #1: AAC LC 48000Hz 2ch  [Chinese]",
                                         "Audio #2: AAC LC 48000Hz 2ch  [English]",
                                         "Audio #3: AAC LC 48000Hz 2ch  [Japanese]"}));
    EXPECT_TRUE(values.report.contains("Matroska"));
    EXPECT_TRUE(values.report.contains("Audio #3") || values.report.contains("Japanese"));
}

TEST(TFrmMediaInfoTest, DescribesTheAudioOnlyMp3) {
    const Shown values = showWindow(existingFixture("tone.mp3"));
    EXPECT_EQ(values.format, "MPEG Audio");
    // Without a video stream the width and height are empty and the separator remains. The video
    // line is likewise still written, with empty values.
    EXPECT_EQ(values.videoSize, " x ");
    EXPECT_EQ(values.lines, QStringList({"Video:  x ()   ",
                                         "Audio #1: MPEG-1 Audio layer 3 48000Hz 2ch 128 kb/s"}));
}

TEST(TFrmMediaInfoTest, DescribesTheDvdFolderByItsFirstVideoObject) {
    const Shown values = showWindow(existingFixture("dvd2audio/VIDEO_TS/VIDEO_TS.IFO"));
    // The window shows the video object it chose, not the .IFO path it was given.
    EXPECT_EQ(values.file, existingFixture("dvd2audio/VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_EQ(values.format, "MPEG-PS");
    EXPECT_EQ(values.videoSize, "352 x 288");
    EXPECT_EQ(values.lines.size(), 3);
}

TEST(TFrmMediaInfoTest, DescribesAKaraokeFileByItsMp3) {
    const Shown values = showWindow(existingFixture("karaoke.cdg"));
    EXPECT_EQ(values.file, existingFixture("karaoke.mp3"));
    EXPECT_EQ(values.format, "MPEG Audio");
    // value(0) gives an empty string for an empty list, so a missing line fails the check instead
    // of ending the program.
    EXPECT_EQ(values.lines.value(0), "Video:  x ()   ");
}

TEST(TFrmMediaInfoTest, StaysEmptyForAKaraokeFileWithoutItsMp3AndWithoutAPlayedFile) {
    // Both cases must leave even the path field empty, unlike a deleted file, whose path is still
    // shown.
    for (const QString& played : {existingFixture("lonely.cdg"), QString()}) {
        const Shown values = showWindow(played);
        EXPECT_EQ(values.file, "");
        EXPECT_EQ(values.format, "");
        EXPECT_EQ(values.videoSize, "");
        EXPECT_TRUE(values.lines.isEmpty());
        EXPECT_EQ(values.report, "");
    }
}

TEST(TFrmMediaInfoTest, ShowsOnlyThePathOfAFileDeletedSince) {
    const QString gone = fixture(QStringLiteral("deleted since.mkv"));
    const Shown values = showWindow(gone);
    EXPECT_EQ(values.file, gone);
    EXPECT_EQ(values.format, "");
    EXPECT_TRUE(values.lines.isEmpty());
}

TEST(TFrmMediaInfoTest, ShowsAFileWithAChineseNameWhateverTheLocale) {
    const QString path = existingFixture("卡拉 OK 歌曲 一.mkv");
    // Copied into a string because a later setlocale() call may overwrite the buffer it returned.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const Shown values = showWindow(path);
    // The locale belongs to the whole process, so it is put back before the checks and before
    // other tests run.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(values.file, path);
    EXPECT_EQ(values.format, "Matroska");
    EXPECT_EQ(values.lines.value(1), "Audio #1: AAC LC 48000Hz 2ch  [Chinese]");
}

TEST(TFrmMediaInfoTest, ShowingAgainDoesNotAddLines) {
    TFrmMediaInfo window(existingFixture("mkv3.mkv"));
    window.show();
    const QStringList first = memoLines(window.Memo2);
    // show() does nothing on a visible window, so it must be hidden first for the second showing
    // to count.
    window.hide();
    window.show();
    EXPECT_EQ(memoLines(window.Memo2), first);
    // Keeps two empty lists from passing as equal.
    EXPECT_EQ(first.size(), 4);
}

TEST(TFrmMediaInfoTest, EachShowingIsANewModalWindowCentredOnTheMainWindow) {
    QWidget mainWindow;
    mainWindow.setGeometry(100, 80, 620, 450);
    mainWindow.show();
    const QString path = existingFixture("avi2.avi");
    std::vector<QStringList> lines;
    std::vector<QPointer<QWidget>> windows;
    for (int showing = 0; showing < 2; ++showing) {
        TFrmMediaInfo* info = showMediaProperties(&mainWindow, path);
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return info->isVisible(); }));
        EXPECT_TRUE(info->isModal());
        // manhattanLength() adds the horizontal and vertical distances, so being one pixel off in
        // both directions still passes.
        EXPECT_LE((info->frameGeometry().center() - mainWindow.frameGeometry().center())
                      .manhattanLength(),
                  2);
        // Copied now, because the window does not outlive this round.
        lines.push_back(memoLines(info->Memo2));
        // A QPointer turns null when its object is destroyed, so it can be tested after the loop.
        windows.emplace_back(info);
        // While it is open, another opening does nothing.
        EXPECT_EQ(showMediaProperties(&mainWindow, path), nullptr);
        info->close();
        // Carries out the deletion that closing has posted. Otherwise it would wait for an event
        // loop, and the window could still exist in the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[0].size(), 3);
    for (const QPointer<QWidget>& window : windows)
        EXPECT_TRUE(window.isNull()) << "the window is destroyed when it closes";
}

}  // namespace
}  // namespace reelvista::dialogs
