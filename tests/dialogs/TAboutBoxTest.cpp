/*
 * Checks the about window's fixed content, the placing of its button, and its two ways of reacting
 * to a click: the button closes it, the credit line starts a mail. The direct tests make the
 * window on the stack. The last one goes through showAbout(), which returns while the modal window
 * is open and leaves its deletion to the closing, so that test follows the window by guarded
 * pointers.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include "dialogs/DialogLaunchers.h"
#include "dialogs/HelpSettings.h"
#include "dialogs/TAboutBox.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UrlRecorder.h"

namespace reelvista::dialogs {
namespace {

// Sizes and positions are compared exactly, so any move in the layout has to be repeated here.
TEST(TAboutBoxTest, HasItsCaptionSizeAndContent) {
    TAboutBox about;
    EXPECT_EQ(about.objectName(), "TAboutBox");
    EXPECT_EQ(about.windowTitle(), "       About");
    EXPECT_EQ(about.size(), QSize(305, 142));
    EXPECT_TRUE(about.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMaximizeButtonHint);

    EXPECT_EQ(about.Image1->geometry(), QRect(6, 8, 41, 41));
    EXPECT_TRUE(about.Image1->hasScaledContents());
    EXPECT_FALSE(about.Image1->pixmap().isNull());
    EXPECT_EQ(about.Label2->text(), "Reelvista");
    EXPECT_EQ(about.Label2->geometry(), QRect(72, 8, 180, 25));
    EXPECT_EQ(about.Version2->text(), "Version 2.8");
    EXPECT_EQ(about.Version2->geometry(), QRect(72, 24, 105, 15));
    EXPECT_FALSE(about.Label4->text().isEmpty());
    EXPECT_EQ(about.Label4->geometry(), QRect(72, 40, 180, 22));
    EXPECT_FALSE(about.Label5->text().isEmpty());
    EXPECT_EQ(about.Label5->geometry(), QRect(72, 60, 150, 19));
    EXPECT_EQ(about.Label5->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about.Label5->toolTip(), "Send email to Author");
    EXPECT_EQ(about.Button2->text(), "确定");
    EXPECT_TRUE(about.Button2->isDefault());
    EXPECT_EQ(about.Button2->size(), QSize(65, 25));
    EXPECT_EQ(about.Button2->y(), 112);
}

// Half the free width, with a half going to the even number: 306 - 65 = 241 gives 120.5 and so
// 120, while 308 - 65 = 243 gives 121.5 and so 122. A button wider than the window gets a negative
// place: 40 - 65 = -25 gives -12.5 and so -12.
TEST(TAboutBoxTest, TheButtonIsCentredRoundingHalvesToEven) {
    const std::tuple<int, int, int> cases[] = {
        {305, 65, 120}, {311, 65, 123}, {306, 65, 120}, {308, 65, 122},
        {66, 65, 0},    {67, 65, 1},    {65, 65, 0},    {40, 65, -12},
    };
    for (const auto& [outer, button, left] : cases)
        EXPECT_EQ(centredButtonLeft(outer, button), left) << outer << " " << button;
}

TEST(TAboutBoxTest, ShowingCentresTheButtonInTheOuterWidth) {
    TAboutBox about;
    // Moved away first, so that the check fails unless showing the window places the button. The
    // height must stay at 112.
    about.Button2->move(0, 112);
    about.show();
    // The width includes the window frame, so the result can differ from one based on the client
    // width.
    EXPECT_EQ(about.Button2->x(), centredButtonLeft(about.frameGeometry().width(), 65));
    EXPECT_EQ(about.Button2->y(), 112);
}

TEST(TAboutBoxTest, TheButtonClosesWithOk) {
    TAboutBox about;
    about.show();
    QTest::mouseClick(about.Button2, Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

TEST(TAboutBoxTest, TheCreditStartsAMailToTheAuthor) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile settings(QDir(folder.path()).filePath(kSettingsFileName));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Help]\nAuthorMail=designer@example.org\n");
    // Closed before the window is made, so that the buffered text is in the file when the address
    // is read.
    settings.close();

    test::UrlRecorder recorder;
    TAboutBox about(nullptr, folder.path() + "/");
    about.show();
    QTest::mouseClick(about.Label5, Qt::LeftButton);
    // A click elsewhere starts nothing.
    QTest::mouseClick(about.Label2, Qt::LeftButton);
    // Two clicks, one address: the click on Label2 added nothing.
    ASSERT_EQ(recorder.urls().size(), 1u);
    const QUrl mail = recorder.urls().front();
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path(), "designer@example.org");
    EXPECT_EQ(QUrlQuery(mail).queryItemValue("subject"), "Reelvista");
    EXPECT_TRUE(about.isVisible());
}

// Opens the window twice in a row to show that closing it frees the way for a new one and destroys
// the old one.
TEST(TAboutBoxTest, EachOpeningIsANewModalWindowWithTheSameContent) {
    QWidget mainWindow;
    mainWindow.setGeometry(50, 40, 500, 400);
    mainWindow.show();
    std::vector<QString> versions;
    std::vector<QPointer<QWidget>> windows;
    for (int opening = 0; opening < 2; ++opening) {
        TAboutBox* about = showAbout(&mainWindow);
        ASSERT_NE(about, nullptr);
        // showAbout() does not wait for the window to close, so the test waits until it is visible
        // before measuring it.
        ASSERT_TRUE(test::waitUntil([&] { return about->isVisible(); }));
        EXPECT_TRUE(about->isModal());
        // Centred on the main window, with 2 pixels allowed for the rounding of halves.
        EXPECT_LE((about->frameGeometry().center() - mainWindow.frameGeometry().center())
                      .manhattanLength(),
                  2);
        EXPECT_EQ(about->Button2->x(), centredButtonLeft(about->frameGeometry().width(), 65));
        versions.push_back(about->Version2->text());
        windows.emplace_back(about);
        EXPECT_EQ(showAbout(&mainWindow), nullptr) << "one about window at a time";
        about->close();
        // Closing only schedules the deletion. No event loop runs between the rounds, so the
        // pending delete event is delivered here; otherwise the old window would still exist when
        // the next one is asked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(versions, std::vector<QString>(2, "Version 2.8"));
    // A QPointer turns null when its object is destroyed, so this proves that both windows are
    // gone.
    for (const QPointer<QWidget>& window : windows)
        EXPECT_TRUE(window.isNull());
}

}  // namespace
}  // namespace reelvista::dialogs
