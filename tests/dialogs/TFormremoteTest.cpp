/*
 * Drives the key settings dialog as a user would and compares its boxes with the bytes of the
 * key-map file. Each test gets its own folder: it may write a file first, opens the dialog on that
 * folder, types and presses the save button, then reads the file back. The tests cover the layout,
 * the defaults for absent and partial files, a save that fails, and the notice that a save
 * succeeded. The last ones use showRemoteKeySettings(), where the dialog destroys itself on
 * closing, and feed the saved file to the key dispatch.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include "dialogs/TFormremote.h"
#include "keys/KeyDispatch.h"
#include "keys/RemoteKeyIni.h"
#include "tests/keys/KeyActionNames.h"
#include "tests/keys/ReadOnlyFolder.h"
#include "tests/support/KeyMapFolder.h"
#include "tests/support/TestSupport.h"

namespace reelvista::dialogs {
namespace {

const QByteArray& kFirstSave = test::kFirstKeyMapSave;

class TFormremoteTest : public test::KeyMapFolder {
  protected:
    // Gathers the boxes in the order of the functions, hidden ones included. Index 0 is Edit1, so
    // index 14 is Edit15.
    static QStringList texts(const TFormremote& dialog) {
        QStringList all;
        for (std::size_t i = 0; i < keys::kKeyFunctionCount; ++i)
            all << dialog.edit(i)->text();
        return all;
    }
};

TEST_F(TFormremoteTest, HasItsCaptionPagesAndRows) {
    TFormremote dialog(folder_);
    EXPECT_EQ(dialog.windowTitle(), "Remote Control Setup ");
    // The first dialog's size, taller by the six rows of the key and tempo functions.
    EXPECT_EQ(dialog.size(), QSize(471, 396 + 6 * 24));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    ASSERT_EQ(dialog.PageControl1->count(), 2);
    EXPECT_EQ(dialog.PageControl1->tabText(0), "功能键设置");
    EXPECT_EQ(dialog.PageControl1->tabText(1), "     帮助     ");
    EXPECT_EQ(dialog.GroupBox1->title(), "功能                                     遥控器控制键");
    EXPECT_EQ(dialog.Button1->text(), "保存(&S)");
    EXPECT_EQ(dialog.Lab_Saved->text(), "保存成功！");

    // Every box is found by its name and stands for its row of the file.
    for (std::size_t i = 0; i < keys::kKeyFunctionCount; ++i) {
        const QString name = QStringLiteral("Edit%1").arg(i + 1);
        // Compares pointers, so a box that has the right name but stands for another function
        // fails.
        EXPECT_EQ(dialog.findChild<QLineEdit*>(name), dialog.edit(i)) << name.toStdString();
    }
    EXPECT_EQ(dialog.Edit3, dialog.edit(2));
    EXPECT_EQ(dialog.Edit15, dialog.edit(14));
    EXPECT_EQ(dialog.Edit21, dialog.edit(20));

    dialog.show();
    // isVisible() is false for any child of a window that is not shown, so the window has to be up
    // before the hidden rows can be told from the others.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(dialog.Lab_Saved->isVisible());
    // Rows 8 and 10 are hidden but keep their functions: texts() still finds F11 and Esc in them.
    EXPECT_FALSE(dialog.Edit8->isVisible());
    EXPECT_FALSE(dialog.Edit10->isVisible());
    EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("Label10"))->isVisible());

    // The shown rows from top to bottom, 24 pixels apart, each label left of its box.
    const QStringList expectedOrder = {
        "全屏幕视频", "退出程序", "播放/暂停",    "停止",     "慢速播放", "快速播放", "声道",
        "增加音量",   "减小音量", "显示播放列表", "节目上移", "节目下移", "移除节目", "升调",
        "降调",       "原调",     "加快节奏",     "减慢节奏", "原节奏"};
    // The screen order is not the order of the numbers: Edit11 and Edit12 stand above Edit9. With
    // rows 8 and 10 left out, 19 of the 21 boxes remain.
    const QStringList expectedEdits = {"Edit1",  "Edit2",  "Edit3",  "Edit4",  "Edit5",
                                       "Edit6",  "Edit7",  "Edit11", "Edit12", "Edit9",
                                       "Edit13", "Edit14", "Edit15", "Edit16", "Edit17",
                                       "Edit18", "Edit19", "Edit20", "Edit21"};
    QList<QLineEdit*> shown;
    for (QLineEdit* edit : dialog.GroupBox1->findChildren<QLineEdit*>()) {
        if (edit->isVisible())
            shown << edit;
    }
    // findChildren() does not go by position, so the boxes are sorted by height to get the order
    // the user sees.
    std::sort(shown.begin(), shown.end(),
              [](QLineEdit* a, QLineEdit* b) { return a->y() < b->y(); });
    ASSERT_EQ(shown.size(), expectedEdits.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i]->objectName(), expectedEdits[i]);
        if (i > 0) {
            // An even step across the whole list shows that the hidden rows leave no gap.
            EXPECT_EQ(shown[i]->y() - shown[i - 1]->y(), 24);
        }
        // Cutting off the four letters of "Edit" leaves the number, so Edit11 is paired with
        // Label11.
        const QString labelName = QStringLiteral("Label") + expectedEdits[i].mid(4);
        const auto* label = dialog.findChild<QLabel*>(labelName);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), expectedOrder[i]);
        EXPECT_EQ(label->y(), shown[i]->y());
        EXPECT_LT(label->geometry().right(), shown[i]->x());
    }
    // The button stands right of the first row.
    EXPECT_GT(dialog.Button1->mapTo(&dialog, QPoint(0, 0)).x(),
              shown.first()->mapTo(&dialog, QPoint(shown.first()->width(), 0)).x());
    // Both places are mapped to the dialog, since y() counts from each widget's own parent. Up to
    // 4 pixels may differ, because a button and a box need not be equally high.
    EXPECT_LE(std::abs(dialog.Button1->mapTo(&dialog, QPoint(0, 0)).y() -
                       shown.first()->mapTo(&dialog, QPoint(0, 0)).y()),
              4);
    EXPECT_TRUE(dialog.PageControl1->currentIndex() == 0);
}

TEST_F(TFormremoteTest, TheHelpPageListsTheWordForEachKey) {
    TFormremote dialog(folder_);
    EXPECT_TRUE(dialog.Memo1->isReadOnly());
    // Whole lines are compared, with a tab between the key and its word, so a word that merely
    // appears within another line does not count.
    const QStringList lines = dialog.Memo1->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), "Remote control key\tWord");
    for (const char* line :
         {"a~z\ta~z", "A~Z\tA~Z", "#,.;'*-+][\t#,.;'*-+][", "F1~F12\tF1~F12", "←\tLEFT", "→\tRIGHT",
          "↑\tUP", "↓\tDOWN", "ESC\tESC", "BACK\tBACK", "INSERT\tINSERT", "DELETE\tDELETE",
          "HOME\tHOME", "END\tEND", "PAGE UP\tPAGEUP", "PAGE DOWN\tPAGEDOWN", "SPACE\tSPACE"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
}

TEST_F(TFormremoteTest, IsCentredOnTheScreen) {
    TFormremote dialog(folder_);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The available area leaves out task bars and the like, so the centre can differ from that of
    // the full screen.
    const QPoint centre = dialog.screen()->availableGeometry().center();
    EXPECT_LE((dialog.frameGeometry().center() - centre).manhattanLength(), 2);
}

// Opening the dialog must not create the file. The first save writes a line for each function,
// also for those the user left alone or cannot see.
TEST_F(TFormremoteTest, WithoutAFileShowsTheFirstSaveNamesAndSavesEveryLine) {
    TFormremote dialog(folder_);
    dialog.show();
    EXPECT_EQ(texts(dialog),
              (QStringList{"F2", "F4", "F6", "F7",     "F8", "F9", "F10", "F11", "F12", "Esc", "+",
                           "-",  "[",  "]",  "Delete", ".",  ",",  ";",   "*",   "#",   "'"}));
    EXPECT_EQ(fileBytes(), "<none>");

    // Counts the signal, so a save that announced itself twice would be noticed.
    int savedSignals = 0;
    QObject::connect(&dialog, &TFormremote::saved, [&] { ++savedSignals; });
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    EXPECT_EQ(fileBytes(), kFirstSave);
    EXPECT_TRUE(dialog.Lab_Saved->isVisible());
    EXPECT_TRUE(dialog.hasSaved());
    EXPECT_EQ(savedSignals, 1);
}

// A file that lacks a line gives other defaults than no file at all: Edit13 and Edit14 show "t"
// and "n" here, but "[" and "]" without a file. The remaining absent rows have the same names in
// both cases.
TEST_F(TFormremoteTest, AFileWithOnlyPlayShowsTheMissingValueDefaults) {
    writeFile("[RemoteKey]\nPlay=F5\n");
    TFormremote dialog(folder_);
    dialog.show();
    EXPECT_EQ(texts(dialog),
              (QStringList{"F2", "F4", "F5", "F7",     "F8", "F9", "F10", "F11", "F12", "Esc", "+",
                           "-",  "t",  "n",  "Delete", ".",  ",",  ";",   "*",   "#",   "'"}));
}

// A file saved before the key and tempo rows existed shows its own fifteen names and the new
// rows' defaults; saving it keeps its lines and adds the new ones after them.
TEST_F(TFormremoteTest, AFileOfTheFifteenFirstRowsShowsAndSavesTheNewRows) {
    writeFile(test::kFifteenLineKeyMap);
    TFormremote dialog(folder_);
    dialog.show();
    // Skips the first 14 boxes. "Delete" is the last name from the old file, the six after it are
    // defaults.
    EXPECT_EQ(texts(dialog).mid(14), (QStringList{"Delete", ".", ",", ";", "*", "#", "'"}));
    dialog.Edit16->setText(QStringLiteral("PAGEUP"));
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    // The old part must stay byte for byte. All six new lines follow it, although just one of
    // their boxes was changed.
    EXPECT_TRUE(fileBytes().startsWith(test::kFifteenLineKeyMap));
    EXPECT_TRUE(
        fileBytes().endsWith("Delete=Delete\nKey up=PAGEUP\nKey down=,\nOriginal key=;\n"
                             "Tempo up=*\nTempo down=#\nOriginal tempo='\n"));
}

// The texts go into the file without trimming, change of case or a check of the name, and an
// emptied box gives a line with an empty value.
TEST_F(TFormremoteTest, TypedNamesAreSavedAsTyped) {
    TFormremote dialog(folder_);
    dialog.show();
    // keyClicks() types into the text that is there, so the default has to go first.
    dialog.Edit3->clear();
    QTest::keyClicks(dialog.Edit3, QStringLiteral(" f6 "));
    dialog.Edit7->setText(QStringLiteral("Enter"));
    dialog.Edit11->clear();
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    const QByteArray bytes = fileBytes();
    // The line breaks on both sides make the search match the whole line, so the blanks around the
    // name count too.
    EXPECT_TRUE(bytes.contains("\nPlay= f6 \n"));
    EXPECT_TRUE(bytes.contains("\nKaraoke channel=Enter\n"));
    EXPECT_TRUE(bytes.contains("\nIncrease volume=\n"));
}

TEST_F(TFormremoteTest, AnEditHidesTheSavedNoticeAndASecondSaveShowsItAgain) {
    TFormremote dialog(folder_);
    dialog.show();
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    ASSERT_TRUE(dialog.Lab_Saved->isVisible());
    // A typed key, unlike a text set by the program, goes the user's way through the box. It lands
    // after the default "[", which gives the "[x" found in the file at the end.
    QTest::keyClick(dialog.Edit13, Qt::Key_X);
    EXPECT_FALSE(dialog.Lab_Saved->isVisible());
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    EXPECT_TRUE(dialog.Lab_Saved->isVisible());
    // Saving again with nothing changed must leave the notice visible.
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    EXPECT_TRUE(dialog.Lab_Saved->isVisible());
    EXPECT_TRUE(fileBytes().contains("\nPlay list top=[x\n"));
}

TEST_F(TFormremoteTest, AReadOnlyFolderGivesAClearBoxAndLosesNothing) {
    writeFile("[RemoteKey]\nPlay=F5\n");
    QFile::setPermissions(keys::RemoteKeyIni::path(folder_), QFileDevice::ReadOwner |
                                                                 QFileDevice::WriteOwner |
                                                                 QFileDevice::ReadOther);
    TFormremote dialog(folder_);
    dialog.show();
    dialog.Edit3->setText(QStringLiteral("F6"));
    QString boxText;
    {
        // Bound to this block: the folder can be written again after the closing brace, which the
        // second save relies on.
        test::ReadOnlyFolder readOnly(dir_.path());
        // Permission bits do not stop the superuser, and then the save would succeed and the rest
        // of the test would mean nothing.
        ASSERT_TRUE(readOnly.effective());
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        // The box tells why and leaves the dialog as it was, without holding the click.
        auto* box = dialog.findChild<QMessageBox*>(QStringLiteral("KeyMapNotSavedBox"));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        // Copied before the box is closed, as the box may not outlive that.
        boxText = box->text();
        box->close();
    }
    EXPECT_TRUE(boxText.contains(QStringLiteral("remote control key.ini")))
        << boxText.toStdString();
    // After a failed save the typed text stays in its box, the dialog does not count as saved, and
    // the old file is whole.
    EXPECT_FALSE(dialog.Lab_Saved->isVisible());
    EXPECT_FALSE(dialog.hasSaved());
    EXPECT_EQ(dialog.Edit3->text(), "F6");
    EXPECT_EQ(fileBytes(), "[RemoteKey]\nPlay=F5\n");

    // Once the folder can be written again the same texts are saved.
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    EXPECT_TRUE(dialog.Lab_Saved->isVisible());
    EXPECT_TRUE(fileBytes().contains("\nPlay=F6\n"));
}

// A new user sets play / pause to F6 and the channel to F10, saves, and the keys work at once.
TEST_F(TFormremoteTest, SavedKeysWorkAtOnce) {
    writeFile("[RemoteKey]\nPlay=F8\nKaraoke channel=F3\n");
    keys::KeyMap loaded;
    ASSERT_TRUE(keys::LoadRemoteKeys(folder_, loaded));
    keys::KeyDispatch dispatch;
    dispatch.setKeyMap(loaded);
    keys::PlayerKeyState state{QStringLiteral("S"), 30000};
    // 117 is the key code of F6. Play is on F8 at the start, so F6 must do nothing before the
    // dialog has been used.
    ASSERT_FALSE(dispatch.keyDown(117, {}, {}, state).consumed());

    int saves = 0;
    TFormremote* dialog = showRemoteKeySettings(nullptr, folder_, [&] {
        // The key map is read again at each save, while the dialog stays open.
        ++saves;
    });
    ASSERT_NE(dialog, nullptr);
    // The dialog deletes itself after closing, so the plain pointer must not be used from then on;
    // the guarded one tells when it is gone.
    QPointer<TFormremote> watched(dialog);
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Remote Control Setup ");
    // While one dialog is open a second request gives null, and no second window could overwrite
    // the first one's file.
    EXPECT_EQ(showRemoteKeySettings(nullptr, folder_, {}), nullptr) << "one dialog at a time";
    dialog->Edit3->setText(QStringLiteral("F6"));
    dialog->Edit7->setText(QStringLiteral("F10"));
    QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    EXPECT_TRUE(dialog->Lab_Saved->isVisible());
    EXPECT_EQ(saves, 1);
    dialog->close();
    ASSERT_TRUE(test::waitUntil([&] { return watched.isNull(); })) << "destroyed when it closes";

    // The dispatch works with the map it was given, so the file has to be loaded and set again
    // before the new keys count.
    ASSERT_TRUE(keys::LoadRemoteKeys(folder_, loaded));
    dispatch.setKeyMap(loaded);
    EXPECT_EQ(commandName(dispatch.keyDown(117, {}, {}, state)), "PlayPause");
    // 119 is F8. It was the play key in the old file; now that play has moved to F6, F8 is free
    // for slow play, whose default it is.
    EXPECT_EQ(commandName(dispatch.keyDown(119, {}, {}, state)), "SlowPlay");
    // 121 is F10, the new channel key. The state was set up with "S", and the press answers with
    // "L" as the next channel.
    const keys::KeyAction channel = dispatch.keyDown(121, {}, {}, state);
    EXPECT_EQ(commandName(channel), "KaraokeChannel 2");
    EXPECT_EQ(channel.channel, "L");
}

// The typed F5 is dropped: closing neither writes the file nor calls the save callback.
TEST_F(TFormremoteTest, ClosingWithoutSavingWritesNothing) {
    int saves = 0;
    TFormremote* dialog = showRemoteKeySettings(nullptr, folder_, [&] { ++saves; });
    ASSERT_NE(dialog, nullptr);
    QPointer<TFormremote> watched(dialog);
    dialog->Edit3->setText(QStringLiteral("F5"));
    dialog->close();
    ASSERT_TRUE(test::waitUntil([&] { return watched.isNull(); }));
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(fileBytes(), "<none>");
}

}  // namespace
}  // namespace reelvista::dialogs
