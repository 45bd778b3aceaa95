// The request page behind the real main window: the file menu's item, the window with the
// address and the QR code, a phone's song landing in the play list and playing, the window's
// own changes reaching the phones, blocking a phone, a busy port.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/LibraryPane.h"
#include "app/PhoneArea.h"
#include "app/PlayListView.h"
#include "app/Player.h"
#include "app/TForm_Main.h"
#include "dialogs/PhoneRequestsWindow.h"
#include "library/PlayList.h"
#include "library/TDM.h"
#include "phone/PhoneServer.h"
#include "platform/IniFile.h"
#include "tests/phone/HeadlessBrowser.h"
#include "tests/phone/PhoneClients.h"

using reelvista::app::LibraryPane;
using reelvista::app::PhoneArea;
using reelvista::app::Player;
using reelvista::library::PlayList;
using reelvista::test::HttpAnswer;
using reelvista::test::PhoneHttp;
using reelvista::test::phoneId;
using reelvista::test::PhoneSocket;
using reelvista::test::waitUntil;

namespace {

// A title that would run as markup if the page put it in as such, with quotes and a mark that
// turns the text right to left.
constexpr const char* kMarkupTitle = "<img src=x onerror=\"window.pwned=1\">'引号'\u202E反";

// Each test runs the real main window over a small library database in one temporary folder and a
// settings file in another, so nothing of the user's own is read or changed.
class PhoneWindowTest : public ::testing::Test {
  protected:
    // The order matters: the database is filled and closed and the settings are written before the
    // window exists, and the window has its folders before it is shown. Only then are the library
    // and the movie list waited for, so a test can search and add at once.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(settings_.isValid());
        // All four movies point to this one sound file. Its path is also what the tests look for
        // in the phones' messages, where it must not appear.
        tone_ = reelvista::test::existingFixture("tone.mp3");
        dm_.setConnectionText(folder_.path() + "/");
        dm_.A22D1O1Cao1n1.open();
        run("INSERT INTO Genre (YYID, name) VALUES (1, '国语')");
        run("INSERT INTO Artist (SwanID, name, YYID) VALUES (10, '刘德华', 1), (11, '邓丽君', 1)");
        int serial = 0;
        for (const auto& [title, artist] :
             {std::pair{"忘情水", 10}, std::pair{"中国人", 10}, std::pair{"月亮代表我的心", 11},
              std::pair{kMarkupTitle, 11}}) {
            // The values are bound and not pasted into the statement, because the markup title
            // holds quotes of both kinds.
            QSqlQuery query(dm_.A22D1O1Cao1n1.database());
            query.prepare(
                "INSERT INTO Movie (FilePath, SongName, SwanID, YYID, Serial) "
                "VALUES (?, ?, ?, 1, ?)");
            query.addBindValue(tone_);
            query.addBindValue(QString::fromUtf8(title));
            query.addBindValue(artist);
            query.addBindValue(++serial);
            ASSERT_TRUE(query.exec());
        }
        dm_.A22D1O1Cao1n1.close();
        writeSettings(0);
        window_ = std::make_unique<TForm_Main>(dm_);
        window_->setLibraryFolder(folder_.path() + "/");
        window_->setCommandLine({QStringLiteral("reelvista")});
        area().setSettingsFolder(settings_.path() + "/");
        player().setWaits({0, 0});
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // Two waits: the first lets the library finish loading, the second waits for the list that
        // UpdateMovielist() fills to hold the four rows inserted above.
        ASSERT_TRUE(waitUntil([&] { return !pane().libraryBusy(); }));
        pane().UpdateMovielist();
        ASSERT_TRUE(
            waitUntil([&] { return !pane().libraryBusy() && pane().moviePaths().size() == 4; }));
    }
    // The window ends while the database module and both folders still exist, since it works on
    // all three.
    void TearDown() override { window_.reset(); }

    void run(const char* statement) {
        QSqlQuery query(dm_.A22D1O1Cao1n1.database());
        ASSERT_TRUE(query.exec(QString::fromUtf8(statement))) << statement;
    }
    // Port 0 leaves the choice to the system, so a test must ask server().port() for the real
    // number. Pin is written only when one is given.
    void writeSettings(int port, const QString& pin = {}) {
        reelvista::platform::IniFile ini;
        ini.setValue("Phone", "Port", QString::number(port));
        ini.setValue("Phone", "Address", "127.0.0.1");
        if (!pin.isEmpty())
            ini.setValue("Phone", "Pin", pin);
        ASSERT_TRUE(ini.save(settings_.filePath("Reelvista.ini")));
    }
    // Loads the file anew on each call, so a test sees what was really saved and not what the
    // window holds in memory. A missing key and an empty value both come back as an empty string.
    QString setting(const char* key) {
        reelvista::platform::IniFile ini;
        ini.load(settings_.filePath("Reelvista.ini"));
        return ini.value("Phone", key).value_or(QString());
    }
    // The same menu item turns the page on and off, so a second call undoes the first.
    void turn() { window_->findChild<QAction*>("MMPhoneRequests")->trigger(); }

    PhoneArea& area() { return *window_->findChild<PhoneArea*>(); }
    LibraryPane& pane() { return *window_->findChild<LibraryPane*>(); }
    Player& player() { return *window_->findChild<Player*>(); }
    // Valid only while the page is on: area().server() is null before the first turn(), after the
    // second and when the port was busy. Tests that expect no server ask area() directly. Turning
    // off and on makes another server, so don't keep the reference across that.
    reelvista::phone::PhoneServer& server() { return *area().server(); }
    reelvista::dialogs::PhoneRequestsWindow* phoneWindow() { return area().window(); }
    // Looks a widget up by its object name and type. The result is null if either doesn't match,
    // and the window itself must already exist, so call it after turn().
    template <typename Widget>
    Widget* inWindow(const char* name) {
        return phoneWindow()->findChild<Widget*>(QString::fromLatin1(name));
    }
    // Songs start at row 1 of the play list, so after one add the title is in row 1 and
    // nextListRow() is 2.
    QString listTitle(int row) {
        return pane().playList().hidden().cell(PlayList::TitleColumn, row);
    }

    // A greeted phone, and the id of a song found by its initials.
    std::unique_ptr<PhoneSocket> phone(int n) {
        // The checks here and in find() are EXPECT because GoogleTest's ASSERT works only in
        // functions that return nothing.
        auto socket = std::make_unique<PhoneSocket>(server().port(), phoneId(n));
        EXPECT_TRUE(socket->waitOpen());
        socket->greet(server().key());
        EXPECT_TRUE(waitUntil([&] { return !socket->last("state").isEmpty(); }));
        return socket;
    }
    // Gives the id of the first song found, or an empty string when there is none. The sequence
    // must be new for this socket, or an earlier answer would end the wait. The query is put into
    // the JSON as it is, so use plain letters.
    QString find(PhoneSocket& socket, const QString& query, int sequence) {
        socket.send(QStringLiteral(R"({"t":"search","q":"%1","n":%2})").arg(query).arg(sequence));
        EXPECT_TRUE(waitUntil([&] {
            const QJsonObject results = socket.last("results");
            return results.value("n").toInt() == sequence && results.value("ready").toBool();
        }));
        return socket.last("results")
            .value("songs")
            .toArray()
            .at(0)
            .toObject()
            .value("id")
            .toString();
    }

    QTemporaryDir folder_;
    QTemporaryDir settings_;
    QString tone_;
    TDM dm_;
    std::unique_ptr<TForm_Main> window_;
};

TEST_F(PhoneWindowTest, TheMenuTurnsThePageOnWithItsAddressAndOffAgainRemembered) {
    ASSERT_EQ(area().server(), nullptr);
    turn();
    ASSERT_NE(area().server(), nullptr);
    ASSERT_TRUE(server().listening());
    ASSERT_NE(phoneWindow(), nullptr);
    EXPECT_TRUE(phoneWindow()->isVisible());
    const QString address = inWindow<QLabel>("Lab_PhoneAddress")->text();
    // The address must hold the port the system chose, not the 0 from the settings, followed by a
    // key of 32 characters.
    EXPECT_TRUE(address.startsWith(QStringLiteral("http://127.0.0.1:%1/?k=").arg(server().port())))
        << address.toStdString();
    EXPECT_EQ(address.section("?k=", 1).size(), 32);
    EXPECT_FALSE(inWindow<QLabel>("Lab_PhoneQr")->pixmap().isNull());
    EXPECT_EQ(setting("Enabled"), "1");
    EXPECT_TRUE(window_->findChild<QAction*>("MMPhoneRequests")->isChecked());

    // Noted while the server still exists; after turn() there is none to ask.
    const quint16 port = server().port();
    turn();
    EXPECT_EQ(area().server(), nullptr);
    EXPECT_EQ(setting("Enabled"), "0");
    // Nothing listens any more.
    QTcpServer probe;
    // Binding succeeds only if the page's server has let go of the port. The probe then keeps it,
    // and the page can still come on again below because port 0 accepts any free one.
    EXPECT_TRUE(probe.listen(QHostAddress("127.0.0.1"), port));

    // On again: a new key.
    turn();
    // An address handed out before the page was turned off must not work for the next server.
    EXPECT_FALSE(inWindow<QLabel>("Lab_PhoneAddress")->text().endsWith(address.section("?k=", 1)));
}

TEST_F(PhoneWindowTest, APhonesSongLandsInThePlayListAndPlaysInTurn) {
    turn();
    auto first = phone(1);
    auto second = phone(2);
    PhoneHttp http(server().port());
    // The initials are the artist's, and both 忘情水 and 中国人 are by him. The checks below count on
    // 忘情水 coming first among the results.
    const QString song = find(*first, "ldh", 1);
    ASSERT_FALSE(song.isEmpty());
    // The songs the phone is shown name no file.
    EXPECT_FALSE(first->messages.join("").contains(tone_));

    const HttpAnswer added = http.send("POST", "/api/add", server().key(), phoneId(1),
                                       QStringLiteral(R"({"song":"%1"})").arg(song).toUtf8());
    ASSERT_EQ(added.status, 200) << added.body.toStdString();
    EXPECT_FALSE(added.body.contains(tone_.toUtf8()));
    // One song in row 1 leaves row 2 as the next free one.
    ASSERT_EQ(pane().playList().nextListRow(), 2);
    EXPECT_EQ(listTitle(1), QStringLiteral("忘情水"));
    // The title is checked in the hidden grid and again in the view on the screen. The view's
    // model counts rows from 0, so its row 0 is row 1 of the list.
    EXPECT_EQ(pane().playListView()->model()->index(0, 1).data().toString(),
              QStringLiteral("忘情水"));
    // Nothing played: it plays now.
    ASSERT_TRUE(waitUntil([&] { return player().state() == Player::State::Playing; }));
    // Phone 2 did nothing, yet it must hear what phone 1's song started.
    ASSERT_TRUE(waitUntil([&] {
        return second->last("state").value("now").toObject().value("title").toString() ==
               QStringLiteral("忘情水");
    }));

    // A second song waits its turn; "优先" goes before it.
    const QString moon = find(*second, "yldbwdx", 2);
    ASSERT_EQ(http.send("POST", "/api/add", server().key(), phoneId(2),
                        QStringLiteral(R"({"song":"%1"})").arg(moon).toUtf8())
                  .status,
              200);
    const QString china = find(*second, "zgr", 3);
    // "next" puts this song before the one already waiting: 忘情水 stays in row 1, 中国人 takes row 2,
    // and 月亮代表我的心 moves from row 2 to row 3.
    ASSERT_EQ(http.send("POST", "/api/add", server().key(), phoneId(1),
                        QStringLiteral(R"({"song":"%1","next":true})").arg(china).toUtf8())
                  .status,
              200);
    EXPECT_EQ(pane().playList().nextListRow(), 4);
    EXPECT_EQ(listTitle(2), QStringLiteral("中国人"));
    EXPECT_EQ(listTitle(3), QStringLiteral("月亮代表我的心"));
    // The play list has three songs but the queue only two, since the one playing is shown under
    // "now".
    ASSERT_TRUE(waitUntil([&] {
        const QJsonArray queue = first->last("state").value("queue").toArray();
        return queue.size() == 2 &&
               queue.at(0).toObject().value("title").toString() == QStringLiteral("中国人");
    }));
    const QJsonArray queue = first->last("state").value("queue").toArray();
    // Phone 2's socket searched for this song, but phone 1's id was on the add. A song belongs to
    // the phone that added it, not to the one that looked it up.
    EXPECT_TRUE(queue.at(0).toObject().value("mine").toBool());
    EXPECT_FALSE(queue.at(1).toObject().value("mine").toBool());
    // What the phones are shown names no file.
    EXPECT_FALSE(first->messages.join("").contains(tone_));
}

TEST_F(PhoneWindowTest, TheWindowsOwnChangesReachThePhones) {
    turn();
    auto socket = phone(1);
    // The same file twice makes two rows, and the phones must see both. No request of a phone is
    // involved, so this push can only come from the window's own change.
    pane().ADDtoList(tone_, true);
    pane().ADDtoList(tone_, true);
    ASSERT_TRUE(
        waitUntil([&] { return socket->last("state").value("queue").toArray().size() == 2; }));
    // The window removes a row.
    pane().playListView()->selectGridRow(1);
    // The menu item works on the selected row, so the selection must come first. Two rows become
    // one.
    window_->findChild<QAction*>("Menu_Remove")->trigger();
    ASSERT_TRUE(
        waitUntil([&] { return socket->last("state").value("queue").toArray().size() == 1; }));
    // The volume bar moves.
    window_->findChild<QSlider*>("TrackBar_Volume")->setValue(65535);
    // The bar's 65535 reaches the phones as 100, so they are sent a percentage and not the bar's
    // own value.
    ASSERT_TRUE(waitUntil([&] { return socket->last("state").value("volume").toInt() == 100; }));
}

TEST_F(PhoneWindowTest, TheWindowBlocksAPhoneAndTheFirstPhoneHidesIt) {
    turn();
    ASSERT_TRUE(phoneWindow()->isVisible());
    auto socket = phone(1);
    // The window stood over the video until a phone came.
    ASSERT_TRUE(waitUntil([&] { return !phoneWindow()->isVisible(); }));
    // This second menu item shows the window again without turning the page off, as turn() would.
    window_->findChild<QAction*>("MMPhoneWindow")->trigger();
    ASSERT_TRUE(phoneWindow()->isVisible());
    auto* grid = inWindow<QTableWidget>("Grid_Phones");
    // The row must be there before it is read: item() gives null for a cell that doesn't exist.
    ASSERT_TRUE(waitUntil([&] { return grid->rowCount() == 1; }));
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("在线"));
    grid->selectRow(0);
    // The button acts on the row selected just before, so without a selection there would be no
    // phone to block.
    inWindow<QPushButton>("Btn_PhoneBlock")->click();
    ASSERT_TRUE(waitUntil([&] { return socket->closed; }));
    // The same close code as for a wrong key.
    EXPECT_EQ(int(socket->socket().closeCode()), 4403);
    PhoneHttp http(server().port());
    // The key is still right, so this 403 is due to the phone alone. Blocking covers its HTTP
    // requests as well as its socket.
    EXPECT_EQ(http.send("POST", "/api/channel", server().key(), phoneId(1)).status, 403);
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("已阻止"));
    // Others go on.
    EXPECT_EQ(http.send("GET", "/api/state", server().key(), phoneId(2)).status, 200);
}

TEST_F(PhoneWindowTest, APinSetInTheWindowGuardsSkipping) {
    turn();
    auto* pin = inWindow<QLineEdit>("Edit_PhonePin");
    auto* clear = inWindow<QPushButton>("Btn_PhonePinClear");
    EXPECT_FALSE(clear->isEnabled());
    pin->setText("4321");
    inWindow<QPushButton>("Btn_PhonePin")->click();
    // Kept as a salted digest; the window shows that one is set, not the PIN.
    EXPECT_TRUE(setting("Pin").startsWith("pbkdf2-sha256$")) << setting("Pin").toStdString();
    // The digest must not hold the typed digits, and the box is emptied, so the PIN stays neither
    // in the file nor on the screen.
    EXPECT_FALSE(setting("Pin").contains("4321"));
    EXPECT_TRUE(pin->text().isEmpty());
    EXPECT_TRUE(clear->isEnabled());
    PhoneHttp http(server().port());
    // The key lets a phone use the page, but once a PIN is set, skipping needs the PIN too.
    EXPECT_EQ(http.send("POST", "/api/skip", server().key(), phoneId(1)).status, 403);
    // Unlocking is remembered for this phone's id: the next request sends no PIN and gets past the
    // guard.
    EXPECT_EQ(
        http.send("POST", "/api/unlock", server().key(), phoneId(1), R"({"pin":"4321"})").status,
        200);
    // Nothing plays: there is nothing to skip, but the phone may now ask.
    EXPECT_EQ(http.send("POST", "/api/skip", server().key(), phoneId(1)).status, 409);

    // Taken away: every phone is host again.
    clear->click();
    EXPECT_TRUE(setting("Pin").isEmpty());
    EXPECT_FALSE(clear->isEnabled());
    // Phone 2 never sent a PIN. Getting 409 for "nothing to skip" and not 403 shows that the guard
    // is gone for everyone, not just for the phone that had unlocked.
    EXPECT_EQ(http.send("POST", "/api/skip", server().key(), phoneId(2)).status, 409);
}

TEST_F(PhoneWindowTest, APinTypedIntoTheFileByHandWorksAndIsWrittenBackAsItsDigest) {
    writeSettings(0, QStringLiteral("8642"));
    // The window is already running, so the folder is set once more to have the changed file read.
    // The typed PIN is replaced by its digest right then, before the page is turned on.
    area().setSettingsFolder(settings_.path() + "/");
    EXPECT_TRUE(setting("Pin").startsWith("pbkdf2-sha256$")) << setting("Pin").toStdString();
    turn();
    EXPECT_TRUE(inWindow<QPushButton>("Btn_PhonePinClear")->isEnabled());
    PhoneHttp http(server().port());
    EXPECT_EQ(http.send("POST", "/api/skip", server().key(), phoneId(1)).status, 403);
    // Proves that the digest was made from the typed digits: the plain PIN still unlocks, though
    // the file no longer holds it.
    EXPECT_EQ(
        http.send("POST", "/api/unlock", server().key(), phoneId(1), R"({"pin":"8642"})").status,
        200);
}

TEST_F(PhoneWindowTest, APinThatCannotBeReadIsShownAndUnlocksNothing) {
    // Begins like a digest but lacks the parts one needs, so it can't be checked against, and it
    // must not be taken for a PIN typed by hand either.
    const QString broken = QStringLiteral("pbkdf2-sha256$10000$broken");
    writeSettings(0, broken);
    area().setSettingsFolder(settings_.path() + "/");
    turn();
    auto* problem = inWindow<QLabel>("Lab_PhoneProblem");
    EXPECT_TRUE(problem->isVisible());
    EXPECT_TRUE(problem->text().contains("Pin=")) << problem->text().toStdString();
    PhoneHttp http(server().port());
    // A PIN that can't be read still counts as set. Skipping stays guarded and does not become
    // open to everyone.
    EXPECT_EQ(http.send("POST", "/api/skip", server().key(), phoneId(1)).status, 403);
    // Tries the readable tail of the text as a PIN, which must not unlock anything.
    EXPECT_EQ(
        http.send("POST", "/api/unlock", server().key(), phoneId(1), R"({"pin":"broken"})").status,
        403);
    // The broken text stays as it was, so whoever edited the file can still find and mend it.
    EXPECT_EQ(setting("Pin"), broken);

    // A new PIN set in the window mends it.
    inWindow<QLineEdit>("Edit_PhonePin")->setText("1357");
    inWindow<QPushButton>("Btn_PhonePin")->click();
    // Setting a good PIN must also take the message away at once, without the page being turned
    // off and on.
    EXPECT_FALSE(problem->isVisible()) << problem->text().toStdString();
    EXPECT_TRUE(setting("Pin").startsWith("pbkdf2-sha256$")) << setting("Pin").toStdString();
    EXPECT_EQ(
        http.send("POST", "/api/unlock", server().key(), phoneId(1), R"({"pin":"1357"})").status,
        200);
}

TEST_F(PhoneWindowTest, ABusyPortIsShownInTheWindow) {
    QTcpServer taken;
    // Holds a port the system picked until the test ends, so the page finds it busy however the
    // machine is set up.
    ASSERT_TRUE(taken.listen(QHostAddress("127.0.0.1"), 0));
    // The settings folder is not set again here, so the port must be read from the file when the
    // page is turned on.
    writeSettings(taken.serverPort());
    turn();
    // A server that could not start is not kept, so asking area().server() is enough to know
    // whether the page is on. The window opens all the same, because that is where the reason is
    // shown.
    EXPECT_EQ(area().server(), nullptr);
    ASSERT_NE(phoneWindow(), nullptr);
    auto* problem = inWindow<QLabel>("Lab_PhoneProblem");
    EXPECT_TRUE(problem->isVisible());
    EXPECT_TRUE(problem->text().contains(QString::number(taken.serverPort())))
        << problem->text().toStdString();
    // No address may stand there for people to try while nothing answers it.
    EXPECT_TRUE(inWindow<QLabel>("Lab_PhoneAddress")->text().isEmpty());
}

}  // namespace

namespace {

// Two phones' browsers: one browser for the whole program, each page in a context of its own.
class PhoneBrowserTest : public PhoneWindowTest {
  protected:
    // Runs once before the suite's first test. A failed start is kept as text in problem_, and
    // SetUp() turns it into a failure of each test with the browser's own reason.
    static void SetUpTestSuite() {
        browser_ = new reelvista::test::HeadlessBrowser;
        if (!browser_->start())
            problem_ = browser_->problem();
    }
    static void TearDownTestSuite() {
        delete browser_;
        browser_ = nullptr;
    }
    // The browser is checked first, so the window and its library are not built for a test that
    // can't run.
    void SetUp() override {
        ASSERT_TRUE(problem_.isEmpty()) << problem_.toStdString();
        PhoneWindowTest::SetUp();
    }

    // Opens the page as a phone would, from the address with the key, so call turn() first. It
    // waits until the page itself says "已连接", so a test doesn't act before the page is connected.
    QString open() {
        const QString session = browser_->openPage(
            QStringLiteral("http://127.0.0.1:%1/?k=%2").arg(server().port()).arg(server().key()));
        EXPECT_FALSE(session.isEmpty());
        EXPECT_TRUE(waitUntil([&] { return text(session, "link") == QStringLiteral("已连接"); }))
            << text(session, "link").toStdString();
        return session;
    }
    QString text(const QString& session, const char* id) {
        return browser_
            ->evaluate(
                session,
                QStringLiteral("document.getElementById('%1').textContent").arg(QLatin1String(id)))
            .toString();
    }
    // Types the query into the page's box as a keyboard would, and presses "点歌" on the first
    // song found.
    void choose(const QString& session, const QString& query, const QString& title) {
        // The box is emptied of the last query and given the focus, since the text inserted next
        // goes to whichever element has it.
        browser_->evaluate(session,
                           "(box => { box.value = ''; box.focus(); return true; })"
                           "(document.getElementById('search'))");
        browser_->insertText(session, query);
        // Results of an earlier search may still be on the page, so the wait is for the wanted
        // title in first place and not just for some song. Clicking sooner could add the wrong
        // one.
        ASSERT_TRUE(waitUntil([&] {
            return browser_
                       ->evaluate(session,
                                  "(document.querySelector('#results li.song .title')"
                                  " || {}).textContent || ''")
                       .toString() == title;
        })) << query.toStdString();
        // click() returns undefined; the "|| true" gives the script a plain value to hand back.
        browser_->evaluate(session,
                           "document.querySelector('#results li.song button.add').click() || true");
    }

    // Static, because the suite's setup and teardown run outside any fixture object. An empty
    // problem_ means that the browser started.
    static inline reelvista::test::HeadlessBrowser* browser_ = nullptr;
    static inline QString problem_;
};

TEST_F(PhoneBrowserTest, ASongChosenOnAPhoneLandsInTheListAndTheOtherPhoneSeesIt) {
    turn();
    const QString first = open();
    const QString second = open();
    // The artist's initials again match two songs, and choose() waits until 忘情水 is the first of
    // them.
    choose(first, QStringLiteral("ldh"), QStringLiteral("忘情水"));
    ASSERT_TRUE(waitUntil([&] { return pane().playList().nextListRow() == 2; }));
    EXPECT_EQ(listTitle(1), QStringLiteral("忘情水"));
    // Nothing played before: it plays, and the other phone is told.
    ASSERT_TRUE(waitUntil([&] { return text(second, "now") == QStringLiteral("忘情水"); }))
        << text(second, "now").toStdString();

    // A title with markup is shown as the text it is, on both phones.
    const QString markup = QString::fromUtf8(kMarkupTitle);
    // The query is a piece of the markup itself. choose() compares the title with the page's
    // textContent, so it passes only if the page shows every character as written.
    choose(first, QStringLiteral("img src"), markup);
    ASSERT_TRUE(waitUntil([&] { return pane().playList().nextListRow() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return text(second, "queue").contains(markup); }))
        << text(second, "queue").toStdString();
    for (const QString& page : {first, second}) {
        // Had the title been put in as HTML, the image "x" would have failed to load and its
        // onerror would have set window.pwned. The count of images in main catches the case where
        // the element was made but its script did not run.
        EXPECT_EQ(browser_->evaluate(page, "typeof window.pwned").toString(), "undefined");
        EXPECT_EQ(browser_->evaluate(page, "document.querySelectorAll('main img').length").toInt(),
                  0);
    }
    // The phone that chose it may take it back; the other one may not.
    EXPECT_EQ(
        browser_
            ->evaluate(first, "document.querySelectorAll('#queue li.mine button.remove').length")
            .toInt(),
        1);
    // The first song is playing and has left the queue, so only the markup title waits there. It
    // counts as one row of the first phone's own, and as none of the second's.
    EXPECT_EQ(
        browser_->evaluate(second, "document.querySelectorAll('#queue li.mine').length").toInt(),
        0);
}

}  // namespace
