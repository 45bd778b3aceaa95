/*
 * Covers the commands that hand the help page, the home page and the author's mail address to the
 * desktop, and the help page itself. Tests that expect an address to open make a UrlRecorder
 * before the call and then read what it collected. Settings come from a file written into a
 * temporary folder, so each test has its own addresses. The later tests load the page that lies
 * beside the test program and compare it with the files there and with the key settings dialog.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "dialogs/HelpCommands.h"
#include "dialogs/TFormremote.h"
#include "tests/support/UrlRecorder.h"

namespace reelvista::dialogs {
namespace {

using test::UrlRecorder;

// Makes another folder the working folder while it lives.
class WorkingFolder {
  public:
    // The old folder is read in the initialiser list, before the body changes it.
    explicit WorkingFolder(const QString& folder) : previous_(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests in the same process
    // keep their working folder.
    ~WorkingFolder() { QDir::setCurrent(previous_); }

  private:
    QString previous_;
};

// The file is closed when the function returns, so its bytes are written out before the caller
// loads them.
void writeSettings(const QString& folder, const QByteArray& text) {
    QFile file(QDir(folder).filePath(kSettingsFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Ends in a slash because the callers append a file name directly.
QString programFolderPath() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

TEST(HelpCommandsTest, HelpOpensFromTheProgramFolderWhateverTheWorkingFolder) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // Declared after the temporary folder and so destroyed before it: the process has left the
    // folder by the time it is removed.
    WorkingFolder working(elsewhere.path());
    UrlRecorder recorder;
    EXPECT_TRUE(openHelp());
    ASSERT_EQ(recorder.urls().size(), 1u);
    const QUrl opened = recorder.urls().front();
    EXPECT_EQ(opened, QUrl::fromLocalFile(programFolderPath() + "Index.htm"));
    EXPECT_TRUE(QFileInfo(opened.toLocalFile()).isFile());
}

TEST(HelpCommandsTest, AMissingHelpPageIsStillHandedToTheDesktop) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    UrlRecorder recorder;
    // The blank and the Chinese letters must survive the way into a URL and back to a local path.
    const QString programFolder = folder.path() + "/程序 文件夹/";
    // The folder holds no page, so true here means that the address was handed over, not that the
    // file exists.
    EXPECT_TRUE(openHelp(programFolder));
    ASSERT_EQ(recorder.urls().size(), 1u);
    EXPECT_EQ(recorder.urls().front().toLocalFile(), programFolder + "Index.htm");
}

TEST(HelpCommandsTest, WithoutADesktopHandlerNothingOpensAndNothingBlocks) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The offscreen platform has no desktop services: like a desktop without a browser.
    EXPECT_FALSE(openHomePage(folder.path() + "/"));
    EXPECT_FALSE(openAuthorMail(folder.path() + "/"));
}

// The folder has no settings file, so both addresses must come from the built-in defaults.
TEST(HelpCommandsTest, TheHomePageAndTheMailAddressHaveDefaults) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    UrlRecorder recorder;
    EXPECT_TRUE(openHomePage(folder.path() + "/"));
    EXPECT_TRUE(openAuthorMail(folder.path() + "/"));
    // Asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(recorder.urls().size(), 2u);
    EXPECT_EQ(recorder.urls()[0], QUrl(kDefaultHomePage));
    const QUrl mail = recorder.urls()[1];
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path(), kDefaultAuthorMail);
    EXPECT_EQ(QUrlQuery(mail).queryItemValue("subject"), "Reelvista");
}

// Blanks around "=" do not become part of the value. The file is UTF-8, and the letters of the
// mail address must arrive undamaged.
TEST(HelpCommandsTest, TheSettingsFileChangesTheAddresses) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    writeSettings(folder.path(),
                  "[Help]\nHomePage = https://movies.example.org/reelvista\n"
                  "AuthorMail = 作者@example.org\n");
    const HelpSettings settings = loadHelpSettings(folder.path() + "/");
    EXPECT_EQ(homePageUrl(settings), QUrl("https://movies.example.org/reelvista"));
    const QUrl mail = authorMailUrl(settings);
    EXPECT_EQ(mail.path(), "作者@example.org");
    // path() gives the decoded text, while the full encoding writes each UTF-8 byte as a percent
    // code: 作 is E4 BD 9C, 者 is E8 80 85.
    EXPECT_EQ(mail.toString(QUrl::FullyEncoded),
              "mailto:%E4%BD%9C%E8%80%85@example.org?subject=Reelvista");
}

// HomePage is present without a value and AuthorMail is absent; both cases lead to the default.
TEST(HelpCommandsTest, EmptySettingsKeepTheDefaults) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    writeSettings(folder.path(), "[Help]\nHomePage =\n");
    const HelpSettings settings = loadHelpSettings(folder.path() + "/");
    EXPECT_EQ(settings.homePage, kDefaultHomePage);
    EXPECT_EQ(settings.authorMail, kDefaultAuthorMail);
}

TEST(HelpCommandsTest, AHomePageSettingThatIsNoWebAddressOpensNothing) {
    // Tries other schemes, a bare path, a web scheme without a host and plain words. The empty
    // string is the one entry that must open something.
    for (const char* address : {"file:///bin/sh", "/usr/bin/xterm", "javascript:alert(1)",
                                "ftp://example.org/", "https://", "not an address", ""}) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        writeSettings(folder.path(), QByteArray("[Help]\nHomePage = ") + address + "\n");
        // A new recorder for each address, so that an address opened in one round cannot count in
        // the next.
        UrlRecorder recorder;
        const bool opened = openHomePage(folder.path() + "/");
        if (*address == '\0') {
            // An empty value keeps the default address.
            EXPECT_TRUE(opened);
            continue;
        }
        EXPECT_FALSE(opened) << address;
        EXPECT_TRUE(recorder.urls().empty()) << address;
    }
}

// In a mailto address a "?" begins the message fields, so this text would add a cc. It must give
// an invalid URL, as must an address of blanks.
TEST(HelpCommandsTest, AMailAddressCannotAddFieldsToTheMessage) {
    EXPECT_FALSE(authorMailUrl({"", "someone@example.org?cc=other@example.org"}).isValid());
    EXPECT_FALSE(authorMailUrl({"", "  "}).isValid());
}

// The help pages that the build places beside the program.
class HelpPagesTest : public ::testing::Test {
  protected:
    // A failed assertion here keeps the test's body from running, so the tests can rely on a
    // loaded page.
    void SetUp() override {
        QFile file(programFolderPath() + "Index.htm");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no help page beside the program";
        const QByteArray bytes = file.readAll();
        auto decoder = QStringDecoder(QStringDecoder::Utf8);
        // The decoder converts when its result is assigned to the string, so hasError() has an
        // answer just after this line.
        page_ = decoder(bytes);
        ASSERT_FALSE(decoder.hasError()) << "the help page is not UTF-8";
    }

    QString page_;
};

TEST_F(HelpPagesTest, TheHelpPageIsInSimplifiedChinese) {
    EXPECT_TRUE(page_.contains(R"(<html lang="zh-CN">)"));
    EXPECT_TRUE(page_.contains(R"(<meta charset="utf-8">)"));
}

// The closing </h2> is part of the text sought, so the same words in a link of the contents do not
// count as the section's heading.
TEST_F(HelpPagesTest, TheHelpPageCoversEveryTopic) {
    for (const char* heading : {"文件夹结构", "建立媒体库", "播放列表", "卡拉OK声道与音轨",
                                "DVD 与光盘", "快捷键与遥控器", "媒体属性"})
        EXPECT_TRUE(page_.contains(QStringLiteral("\">") + QString::fromUtf8(heading) + "</h2>"))
            << heading;
}

TEST_F(HelpPagesTest, EveryPictureAndLocalLinkIsThere) {
    // Leaving out "#" and ":" skips links within the page and addresses with a scheme; what
    // remains are file names relative to the page.
    const QRegularExpression reference(R"re((?:src|href)="([^"#:]+)")re");
    int pictures = 0;
    for (const QRegularExpressionMatch& match : reference.globalMatch(page_)) {
        const QString target = match.captured(1);
        EXPECT_TRUE(QFileInfo(programFolderPath() + target).isFile()) << target.toStdString();
        // Adds 1 for an .svg file and 0 otherwise. The minimum below keeps the test from passing
        // on a page where nothing matched.
        pictures += target.endsWith(".svg");
    }
    EXPECT_GE(pictures, 1);
    // Every anchor of the contents names a section.
    const QRegularExpression anchor(R"re(href="#([^"]+)")re");
    for (const QRegularExpressionMatch& match : anchor.globalMatch(page_))
        EXPECT_TRUE(page_.contains("id=\"" + match.captured(1) + "\""))
            << match.captured(1).toStdString();
}

// The key table shows what a new user gets: the keys the key-settings dialog shows without a
// key-map file, which its first save writes.
TEST_F(HelpPagesTest, TheKeyTableListsWhatTheFirstSaveOfTheKeySettingsWrites) {
    // An empty folder has no key-map file, so the dialog fills its boxes with the names for a new
    // user.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    TFormremote dialog(empty.path() + "/");
    dialog.FormShow();
    int rows = 0;
    for (int n = 1; n <= 15; ++n) {
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("Label%1").arg(n));
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(n));
        ASSERT_NE(edit, nullptr) << n;
        // isHidden() reports a row that was hidden itself, so it also works while the dialog is
        // not on the screen; isVisible() would be false for every row then.
        if (!label || label->isHidden())
            continue;  // rows the dialog does not show
        // Key names such as "+" and "[" have a meaning in a regular expression and must be
        // escaped. The page may add words after the label within the same cell.
        const QRegularExpression row("<tr><td>" + QRegularExpression::escape(label->text()) +
                                     "[^<]*</td><td><kbd>" +
                                     QRegularExpression::escape(edit->text()) + "</kbd></td></tr>");
        EXPECT_TRUE(row.match(page_).hasMatch())
            << label->text().toStdString() << " = " << edit->text().toStdString();
        ++rows;
    }
    // Of the 15 rows, 8 and 10 are not shown, which leaves 13. The fixed number also catches a
    // loop that skipped too much.
    EXPECT_EQ(rows, 13);
    // And that they work only after that save.
    EXPECT_TRUE(page_.contains(QStringLiteral("按一次“保存(S)”")));
}

}  // namespace
}  // namespace reelvista::dialogs
