// The page's server on 127.0.0.1 with Qt's own HTTP and WebSocket clients: the key, the
// WebSocket's greeting and Origin, pushes to every phone, bounds on the connection, a busy port,
// the search, and thirty phones with ten adding at once.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

#include "phone/PhoneServer.h"
#include "search/SearchIndex.h"
#include "search/TextFolder.h"
#include "tests/phone/FakeRoom.h"
#include "tests/phone/PhoneClients.h"

using reelvista::phone::HostPin;
using reelvista::phone::PhoneServer;
using reelvista::test::FakeRoom;
using reelvista::test::HttpAnswer;
using reelvista::test::PhoneHttp;
using reelvista::test::phoneId;
using reelvista::test::PhoneSocket;
using reelvista::test::waitUntil;

namespace {

// A state without a "queue" gives an empty list, since toArray() of a missing value is an empty
// array. Callers can therefore poll this before a phone's first push has arrived.
QStringList queueTitles(const QJsonObject& state) {
    QStringList titles;
    for (const QJsonValue& row : state.value("queue").toArray())
        titles << row.toObject().value("title").toString();
    return titles;
}

// GoogleTest builds a new fixture for each test, so every test has its own room, server, port and
// key, and nothing a test does to them reaches the next one.
class PhoneServerTest : public ::testing::Test {
  protected:
    // Port 0 lets the system pick a free port, so the tests need no fixed one. The number is known
    // only once start() has succeeded, which is why port_ and http_ are set here and not where
    // they are declared. A failed ASSERT here keeps the test's body from running.
    void SetUp() override {
        ASSERT_TRUE(server_.start(0, QStringLiteral("127.0.0.1"), HostPin()))
            << server_.problem().toStdString();
        port_ = server_.port();
        http_ = std::make_unique<PhoneHttp>(port_);
    }
    // Sends a POST with the server's own key, so a refusal seen through this helper has another
    // cause than the key. With no more arguments it is phone 1 sending an empty JSON object.
    HttpAnswer post(const QString& action, const QByteArray& body = "{}",
                    const QByteArray& phone = phoneId(1)) {
        return http_->send("POST", "/api/" + action, server_.key(), phone, body);
    }

    // The order of these members matters: server_ is built on room_, so the room must be declared
    // first. Members are destroyed in reverse, which ends the client, then the server, then the
    // room.
    FakeRoom room_;
    PhoneServer server_{room_};
    quint16 port_ = 0;
    std::unique_ptr<PhoneHttp> http_;
};

TEST_F(PhoneServerTest, ServesThePageToAnyoneAndActsOnlyWithTheKey) {
    const HttpAnswer page = http_->send("GET", "/", QByteArray(), QByteArray());
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("page.js"));
    // Percent-decoded, this path is /../../etc/passwd. It must be answered as a page that doesn't
    // exist and not lead to a file elsewhere on the disk.
    EXPECT_EQ(http_->send("GET", "/%2e%2e/%2e%2e/etc/passwd", QByteArray(), QByteArray()).status,
              404);

    // A missing key and a wrong one are refused alike with 403.
    EXPECT_EQ(http_->send("POST", "/api/skip", QByteArray(), phoneId(1)).status, 403);
    EXPECT_EQ(
        http_->send("POST", "/api/skip", "00000000000000000000000000000000", phoneId(1)).status,
        403);
    // The status alone would not show that a refused request did nothing, so the room's record is
    // read as well. After the one keyed skip it must hold exactly one entry.
    EXPECT_TRUE(room_.actions.isEmpty());
    EXPECT_EQ(post("skip").status, 200);
    EXPECT_EQ(room_.actions, QStringList{"skip"});
    // The key is 128 random bits, new for each server.
    EXPECT_EQ(server_.key().size(), 32);
    FakeRoom otherRoom;
    PhoneServer other(otherRoom);
    // Runs beside the fixture's server, which works because port 0 gives it a port of its own.
    ASSERT_TRUE(other.start(0, QStringLiteral("127.0.0.1"), HostPin()));
    EXPECT_NE(other.key(), server_.key());
    // The address given to phones carries the key as its k parameter, so opening that address is
    // enough to have it.
    EXPECT_TRUE(server_.pageAddress().endsWith("/?k=" + QString::fromLatin1(server_.key())));
}

TEST(PhoneServerOnEveryAddress, APhoneOnIPv4IsListedByItsPlainAddress) {
    FakeRoom room;
    PhoneServer server(room);
    ASSERT_TRUE(server.start(0, QString(), HostPin())) << server.problem().toStdString();
    PhoneHttp http(server.port());
    // Phone 1 comes by HTTP only and phone 2 by WebSocket only, so the address is checked for both
    // ways of becoming known.
    ASSERT_EQ(http.send("GET", "/api/state", server.key(), phoneId(1)).status, 200);
    PhoneSocket socket(server.port(), phoneId(2));
    ASSERT_TRUE(socket.waitOpen());
    socket.greet(server.key());
    // Waiting for both also keeps the loop below from passing over an empty list.
    ASSERT_TRUE(waitUntil([&] { return server.phones().size() == 2; }));
    for (const auto& phone : server.phones())
        EXPECT_EQ(phone.address, QStringLiteral("127.0.0.1")) << phone.number;
}

TEST_F(PhoneServerTest, AWebSocketWithoutTheKeyIsClosedAndToldNothing) {
    PhoneSocket phone(port_, phoneId(1));
    ASSERT_TRUE(phone.waitOpen());
    // The key is not part of the handshake but of the greeting, so the socket does open first and
    // the refusal comes as a close. Codes from 4000 to 4999 are left to applications by the
    // WebSocket standard.
    phone.greet("ffffffffffffffffffffffffffffffff");
    ASSERT_TRUE(waitUntil([&] { return phone.closed; }));
    EXPECT_EQ(int(phone.socket().closeCode()), 4403);
    // Looked at only after the close, when no late message can follow.
    EXPECT_TRUE(phone.messages.isEmpty());
}

TEST_F(PhoneServerTest, AWebSocketOpenedByAnotherSitesPageIsRefused) {
    PhoneSocket phone(port_, phoneId(1), QStringLiteral("http://evil.example"));
    // Here the handshake itself fails, unlike with a wrong key: the Origin header is already in
    // the upgrade request, so the server can refuse before any socket is opened.
    EXPECT_FALSE(phone.waitOpen());
    EXPECT_EQ(server_.openSockets(), 0);
}

TEST_F(PhoneServerTest, RefusedUpgradesAndHeadRequestsGetWholeAnswers) {
    // The first request differs from a proper upgrade only in its Origin; the second has no Origin
    // but asks for a path other than /ws. They are written out byte by byte and sent over a plain
    // TCP socket, so that the test sees the status line and the end of the headers itself.
    const struct {
        const char* name;
        QByteArray request;
        QByteArray status;
    } cases[] = {
        {"cross-site upgrade",
         "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
         "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
         "Origin: http://evil.example\r\n\r\n",
         "HTTP/1.1 403"},
        {"upgrade elsewhere",
         "GET /other HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
         "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
         "HTTP/1.1 403"},
        {"head", "HEAD / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, port_);
        ASSERT_TRUE(waitUntil([&] { return raw.state() == QAbstractSocket::ConnectedState; }));
        raw.write(c.request);
        QByteArray answer;
        // TCP may deliver the answer in pieces, so they are gathered until the empty line that
        // ends the headers. An answer cut off before that line fails by timeout, and isOpen()
        // keeps a closed socket from being read.
        ASSERT_TRUE(waitUntil([&] {
            if (raw.isOpen())
                answer += raw.readAll();
            return answer.contains("\r\n\r\n");
        })) << answer.toStdString();
        EXPECT_TRUE(answer.startsWith(c.status)) << answer.toStdString();
    }
    // Neither refused upgrade may leave a socket behind in the count.
    EXPECT_EQ(server_.openSockets(), 0);
}

TEST_F(PhoneServerTest, EveryChangeIsPushedToEveryPhoneWhoeverMadeIt) {
    PhoneSocket first(port_, phoneId(1));
    PhoneSocket second(port_, phoneId(2));
    ASSERT_TRUE(first.waitOpen() && second.waitOpen());
    first.greet(server_.key());
    second.greet(server_.key());
    // Both phones must hold a first state before anything changes. Otherwise the song could reach
    // them in that first state, and the test would not show that a change is pushed.
    ASSERT_TRUE(waitUntil(
        [&] { return !first.last("state").isEmpty() && !second.last("state").isEmpty(); }));

    // A phone adds.
    ASSERT_EQ(post("add", R"({"song":"7.1"})", phoneId(1)).status, 200);
    ASSERT_TRUE(waitUntil([&] { return queueTitles(second.last("state")).size() == 1; }));
    EXPECT_EQ(queueTitles(second.last("state")), QStringList{"月亮代表我的心"});
    // The same row is "mine" for phone 1 and not for phone 2, so a state is made for the phone it
    // goes to and one text can't be sent to all.
    EXPECT_FALSE(
        second.last("state").value("queue").toArray().at(0).toObject().value("mine").toBool());
    ASSERT_TRUE(waitUntil([&] { return queueTitles(first.last("state")).size() == 1; }));
    EXPECT_TRUE(
        first.last("state").value("queue").toArray().at(0).toObject().value("mine").toBool());

    // The window changes the room.
    room_.room.playing = true;
    room_.room.nowTitle = QStringLiteral("忘情水");
    // The test writes straight into the room's fields, so it must tell the server itself that
    // something changed.
    server_.roomChanged();
    for (PhoneSocket* phone : {&first, &second})
        ASSERT_TRUE(waitUntil([&] {
            return phone->last("state").value("now").toObject().value("title").toString() ==
                   QStringLiteral("忘情水");
        }));
}

TEST_F(PhoneServerTest, ARequestTooLargeIsCutOffAndTheServerGoesOn) {
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, port_);
    ASSERT_TRUE(waitUntil([&] { return raw.state() == QAbstractSocket::ConnectedState; }));
    // Announces 1,000,000 bytes, while the loop below sends at most 4 × 65,536 = 262,144. The 413
    // must therefore come without the whole body having arrived.
    raw.write("POST /api/add HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000\r\n\r\n");
    const QByteArray chunk(64 * 1024, 'x');
    // The server may hang up while the chunks are still being written, so the state is asked
    // before each one.
    for (int i = 0; i < 4 && raw.state() == QAbstractSocket::ConnectedState; ++i)
        raw.write(chunk);
    QByteArray answer;
    // Either a closed connection or complete headers ends the wait; the status is then checked on
    // what was gathered.
    ASSERT_TRUE(waitUntil([&] {
        if (raw.isOpen())
            answer += raw.readAll();
        return raw.state() == QAbstractSocket::UnconnectedState || answer.contains("\r\n\r\n");
    }));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.left(60).toStdString();
    EXPECT_TRUE(room_.actions.isEmpty());
    EXPECT_EQ(http_->send("GET", "/", QByteArray(), QByteArray()).status, 200);
}

TEST_F(PhoneServerTest, ABusyPortIsReportedNotACrash) {
    FakeRoom otherRoom;
    PhoneServer second(otherRoom);
    // The fixture's server holds port_, so this start must return false, leave the server not
    // listening and name the port in problem().
    EXPECT_FALSE(second.start(port_, QStringLiteral("127.0.0.1"), HostPin()));
    EXPECT_FALSE(second.listening());
    EXPECT_TRUE(second.problem().contains(QString::number(port_)))
        << second.problem().toStdString();
    // The failed start must not disturb the server that already had the port.
    EXPECT_EQ(http_->send("GET", "/", QByteArray(), QByteArray()).status, 200);
    // A named address that is no address of the machine's form.
    PhoneServer third(otherRoom);
    EXPECT_FALSE(third.start(0, QStringLiteral("not an address"), HostPin()));
    EXPECT_FALSE(third.problem().isEmpty());
}

TEST_F(PhoneServerTest, APhoneSearchesTheLibraryByInitialsAndAddsWhatItFound) {
    auto rows = std::make_shared<reelvista::search::LibraryRows>();
    rows->genres = {QStringLiteral("国语")};
    rows->artists = {QStringLiteral("刘德华"), QStringLiteral("邓丽君")};
    // The last number of a movie is its place in artists: 1 makes 月亮代表我的心 a song of 邓丽君, as the
    // result below confirms. The third title carries markup, quotes and a right-to-left mark, and
    // must not turn up in the search for the second.
    rows->movies = {{QStringLiteral("忘情水"), 0, 0},
                    {QStringLiteral("月亮代表我的心"), 0, 1},
                    {QStringLiteral("<b>\"引号\" \u202Eabc</b>"), 0, 1}};
    const reelvista::search::TextFolder folder;
    // The index is built from the same rows that are handed over with it. A song's id joins the
    // library's generation and the movie's place, so the movie at place 1 is expected as "7.1".
    server_.setLibrary(FakeRoom::kGeneration, rows,
                       reelvista::search::SearchIndex::build(*rows, folder));

    PhoneSocket phone(port_, phoneId(1));
    ASSERT_TRUE(phone.waitOpen());
    phone.greet(server_.key());
    ASSERT_TRUE(waitUntil([&] { return !phone.last("state").isEmpty(); }));
    // The query is the first pinyin letter of each character: yue liang dai biao wo de xin. The
    // number n comes back in the answer, which is how the wait below knows that this question was
    // answered.
    phone.send(R"({"t":"search","q":"yldbwdx","n":1})");
    ASSERT_TRUE(waitUntil([&] { return phone.last("results").value("n").toInt() == 1; }));
    const QJsonObject results = phone.last("results");
    EXPECT_TRUE(results.value("ready").toBool());
    const QJsonArray songs = results.value("songs").toArray();
    ASSERT_EQ(songs.size(), 1);
    const QJsonObject song = songs.at(0).toObject();
    EXPECT_EQ(song.value("title").toString(), QStringLiteral("月亮代表我的心"));
    EXPECT_EQ(song.value("artist").toString(), QStringLiteral("邓丽君"));
    EXPECT_EQ(song.value("id").toString(), QStringLiteral("7.1"));

    // These are the initials of the artist 刘德华, not of the title, so a search covers both.
    phone.send(R"({"t":"search","q":"ldh","n":2})");
    ASSERT_TRUE(waitUntil([&] { return phone.last("results").value("n").toInt() == 2; }));
    EXPECT_EQ(
        phone.last("results").value("songs").toArray().at(0).toObject().value("title").toString(),
        QStringLiteral("忘情水"));

    const QString id = song.value("id").toString();
    // The id goes back just as the search gave it, and the room's record shows that it still means
    // the same song.
    ASSERT_EQ(post("add", QStringLiteral(R"({"song":"%1"})").arg(id).toUtf8()).status, 200);
    EXPECT_EQ(room_.actions, QStringList{"add 月亮代表我的心"});
}

TEST_F(PhoneServerTest, ASearchAskedBeforeTheIndexIsAnsweredWhenItComes) {
    PhoneSocket phone(port_, phoneId(1));
    ASSERT_TRUE(phone.waitOpen());
    phone.greet(server_.key());
    ASSERT_TRUE(waitUntil([&] { return !phone.last("state").isEmpty(); }));
    phone.send(R"({"t":"search","q":"ldh","n":4})");
    // Without an index the question is still answered, with "ready" false, so a page can tell "not
    // yet" from "nothing found".
    ASSERT_TRUE(waitUntil([&] { return phone.last("results").value("n").toInt() == 4; }));
    EXPECT_FALSE(phone.last("results").value("ready").toBool());

    auto rows = std::make_shared<reelvista::search::LibraryRows>();
    rows->genres = {QStringLiteral("国语")};
    rows->artists = {QStringLiteral("刘德华")};
    rows->movies = {{QStringLiteral("忘情水"), 0, 0}};
    const reelvista::search::TextFolder folder;
    server_.setLibrary(FakeRoom::kGeneration, rows,
                       reelvista::search::SearchIndex::build(*rows, folder));
    // The phone does not ask again: setting the library must make the server answer the waiting
    // question by itself. It keeps its number 4, so a page can match it to what it last asked.
    ASSERT_TRUE(waitUntil([&] { return phone.last("results").value("ready").toBool(); }));
    EXPECT_EQ(phone.last("results").value("n").toInt(), 4);
    EXPECT_EQ(phone.last("results").value("total").toInt(), 1);
}

TEST_F(PhoneServerTest, ThirtyPhonesTenAddingAtOnceEachAddLandsOnceInOrder) {
    constexpr int kPhones = 30;
    constexpr int kAdders = 10;
    constexpr int kAddsEach = 3;
    std::vector<std::unique_ptr<PhoneSocket>> phones;
    // All sockets are created before any is waited for, so the handshakes overlap. Each phone has
    // its own id, without which the count of 30 below could not be reached.
    for (int n = 0; n < kPhones; ++n)
        phones.push_back(std::make_unique<PhoneSocket>(port_, phoneId(n)));
    for (auto& phone : phones) {
        ASSERT_TRUE(phone->waitOpen());
        phone->greet(server_.key());
    }
    ASSERT_TRUE(waitUntil([&] {
        for (auto& phone : phones)
            if (phone->last("state").isEmpty())
                return false;
        return true;
    }));
    EXPECT_EQ(server_.phones().size(), std::size_t(kPhones));

    // Each adder sends its next add as soon as the last one is answered; the ten go at once.
    struct Adder {
        // An adder is finished when sent has reached kAddsEach and reply is null. sent counts
        // requests started, not answered, so neither of the two is enough alone.
        std::unique_ptr<PhoneHttp> http;
        int sent = 0;
        QNetworkReply* reply = nullptr;
        std::vector<int> statuses;
    };
    std::vector<Adder> adders(kAdders);
    // The room gets 30 titles laid out so that add i of phone a is at place a × 3 + i. Phone 2's
    // add 1 is place 7, its id "7.7" and its title "手机2 第1首".
    room_.titles.clear();
    for (int a = 0; a < kAdders; ++a)
        for (int i = 0; i < kAddsEach; ++i)
            room_.titles << QStringLiteral("手机%1 第%2首").arg(a).arg(i);
    auto sendNext = [&](int a) {
        Adder& adder = adders[std::size_t(a)];
        // sent goes up as the request is numbered, so the next call takes the next movie. Phone 9
        // sends 27, 28 and 29.
        const int movie = a * kAddsEach + adder.sent++;
        adder.reply = adder.http->start("POST", "/api/add", server_.key(), phoneId(a),
                                        QStringLiteral(R"({"song":"7.%1"})").arg(movie).toUtf8());
    };
    // The first ten requests are all started before any answer is looked at, which is what makes
    // the phones compete.
    for (int a = 0; a < kAdders; ++a) {
        adders[std::size_t(a)].http = std::make_unique<PhoneHttp>(port_);
        sendNext(a);
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            // The condition also does the work: each time it is asked, it collects finished
            // replies and starts the next adds. A phone never has two requests under way, so the
            // order in which it sent them is certain.
            bool all = true;
            for (int a = 0; a < kAdders; ++a) {
                Adder& adder = adders[std::size_t(a)];
                if (adder.reply && adder.reply->isFinished()) {
                    adder.statuses.push_back(
                        adder.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
                    // The reply belongs to the caller, and deleteLater() leaves its end to the
                    // event loop. The pointer is cleared before sendNext() may put a new reply in
                    // its place.
                    adder.reply->deleteLater();
                    adder.reply = nullptr;
                    if (adder.sent < kAddsEach)
                        sendNext(a);
                }
                // Judged after sendNext(), so an adder that has just sent again counts as
                // unfinished.
                all = all && !adder.reply && adder.sent == kAddsEach;
            }
            return all;
        },
        std::chrono::seconds(30)));
    // Comparing whole vectors checks the number of answers as well as each status.
    for (const Adder& adder : adders)
        EXPECT_EQ(adder.statuses, std::vector<int>(kAddsEach, 200));

    // Every add once; each phone's in the order it sent them.
    ASSERT_EQ(room_.room.upcoming.size(), std::size_t(kAdders * kAddsEach));
    QStringList titles;
    for (const auto& row : room_.room.upcoming)
        titles << row.title;
    for (int a = 0; a < kAdders; ++a) {
        // How the phones' adds mix is left open; only the order within one phone is fixed. The
        // places of its three titles must rise, and the count of 1 makes sure that indexOf() found
        // the only copy.
        std::vector<qsizetype> at;
        for (int i = 0; i < kAddsEach; ++i) {
            const QString title = QStringLiteral("手机%1 第%2首").arg(a).arg(i);
            EXPECT_EQ(titles.count(title), 1) << title.toStdString();
            at.push_back(titles.indexOf(title));
        }
        EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << a;
    }
    // And every phone is shown the same list.
    for (auto& phone : phones)
        ASSERT_TRUE(waitUntil([&] { return queueTitles(phone->last("state")) == titles; }));
}

}  // namespace
