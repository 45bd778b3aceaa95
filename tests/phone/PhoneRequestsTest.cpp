// The request page's rules without a socket: the key, the Origin, the page's own files, who may
// do what, the bounds and the rate, and what a phone is shown.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "phone/PhoneRequests.h"
#include "tests/phone/FakeRoom.h"

using reelvista::phone::HostPin;
using reelvista::phone::HttpReply;
using reelvista::phone::HttpRequest;
using reelvista::phone::PhoneRequests;
using reelvista::test::FakeRoom;

namespace {

// The key in force after SetUp. The wrong keys below are this one cut short, made longer or
// changed in its last character.
const QByteArray kKey = "0123456789abcdef0123456789abcdef";
// The default sender in post() and add(); kOther plays a second phone wherever ownership or rights
// must differ.
const QByteArray kPhone = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
const QByteArray kOther = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

// Calls PhoneRequests directly, with a FakeRoom behind it and a clock that moves only when a test
// moves it. post() builds a request that is valid unless told otherwise, a test may alter it, and
// send() hands it over. Each test gets a new fixture, so queue, log, rates and rights start
// afresh.
class PhoneRequestsTest : public ::testing::Test {
  protected:
    // An empty HostPin means no PIN, so every phone is host until a test calls setPin.
    void SetUp() override { requests_.begin(kKey, HostPin()); }

    // The host header is what the Origin cases are measured against. A null key leaves its header
    // out, while an empty one is sent as such.
    HttpRequest post(const QByteArray& action, const QByteArray& body = "{}",
                     const QByteArray& phone = kPhone, const QByteArray& key = kKey) {
        HttpRequest request;
        request.method = "POST";
        request.path = "/api/" + action;
        request.address = QStringLiteral("192.168.1.30");
        request.headers = {{"host", "192.168.1.20:8330"}, {"x-reelvista-phone", phone}};
        if (!key.isNull())
            request.headers.append(qMakePair(QByteArray("x-reelvista-key"), key));
        request.body = body;
        return request;
    }
    // Calls in a row happen at the same millisecond unless nowMs_ is moved, which is what lets the
    // rate tests give the same result on every run.
    HttpReply send(const HttpRequest& request) { return requests_.handle(request, nowMs_); }
    QJsonObject json(const HttpReply& reply) {
        return QJsonDocument::fromJson(reply.body).object();
    }
    // A song is named by generation and index, so add(1) sends "7.1". The row's id comes back as a
    // JSON number, hence the way through double; the first add in a test gives 101.
    quint64 add(int movie, const QByteArray& phone = kPhone) {
        const HttpReply reply = send(post(
            "add",
            QStringLiteral(R"({"song":"%1.%2"})").arg(FakeRoom::kGeneration).arg(movie).toUtf8(),
            phone));
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        return quint64(json(reply).value("row").toDouble());
    }

    FakeRoom room_;
    // Must stay below room_: members are built in the order they are declared, and this one is
    // made from the room.
    PhoneRequests requests_{room_};
    qint64 nowMs_ = 1000;
};

TEST_F(PhoneRequestsTest, WithoutTheRightKeyNothingChanges) {
    const struct {
        const char* name;
        QByteArray key;
    } cases[] = {{"no key", QByteArray()},
                 {"empty key", ""},
                 {"wrong key", "0123456789abcdef0123456789abcdee"},
                 {"key cut short", kKey.left(31)},
                 {"key too long", kKey + "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* action : {"add", "skip", "pause", "volume", "remove", "state"}) {
            // One body with a song, a step and a row serves every action, so the cases differ only
            // in the key.
            HttpRequest request = post(action, R"({"song":"7.0","step":1,"row":1})", kPhone, c.key);
            // The state is asked for with GET, so that the method cannot be the reason for the
            // refusal.
            if (QByteArrayView(action) == "state")
                request.method = "GET";
            EXPECT_EQ(send(request).status, 403) << action;
        }
    }
    // The statuses alone would not reveal an action that was carried out and then refused.
    EXPECT_TRUE(room_.actions.isEmpty());
    EXPECT_TRUE(room_.room.upcoming.empty());
}

// A second begin() replaces the key but leaves the room alone: the song added under the old key is
// still in the list.
TEST_F(PhoneRequestsTest, TheKeyOfAnEarlierPeriodNoLongerWorks) {
    add(0);
    requests_.begin("ffffffffffffffffffffffffffffffff", HostPin());
    EXPECT_EQ(send(post("add", R"({"song":"7.1"})")).status, 403);
    EXPECT_EQ(room_.room.upcoming.size(), 1u);
}

// Only the exact names are served. Paths are not decoded, tidied, folded to lower case or cut at a
// question mark, so "/%2e%2e/", "/./page.js", "/INDEX.HTML" and "/page.js?x" are all 404. No
// request here carries a key.
TEST_F(PhoneRequestsTest, TheStaticFilesComeFromTheResourcesOnlyAndNeedNoKey) {
    HttpRequest request;
    request.method = "GET";
    request.address = QStringLiteral("192.168.1.30");
    for (const char* path : {"/", "/index.html", "/page.js", "/page.css"}) {
        request.path = path;
        const HttpReply reply = send(request);
        EXPECT_EQ(reply.status, 200) << path;
        EXPECT_FALSE(reply.body.isEmpty()) << path;
    }
    request.path = "/";
    EXPECT_TRUE(send(request).body.contains("手机点歌"));
    // Whatever a path says, it names a file of the page or nothing.
    for (const char* path :
         {"/..", "/../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/%2E%2E%2Fetc%2Fpasswd",
          "/index.html%00", "//etc/passwd", "/etc/passwd", "/phone/index.html",
          "/:/phone/index.html", "/page.js/", "/./page.js", "/INDEX.HTML", "/page.js?x", ""}) {
        request.path = QByteArray(path);
        const HttpReply reply = send(request);
        EXPECT_EQ(reply.status, 404) << path;
        EXPECT_FALSE(reply.body.contains("root:")) << path;
    }
    // The length is given because the constructor would otherwise stop at the null character and
    // leave "/index.html", which is served. It is 11 characters, the null and the 4 of ".png", 16
    // in all.
    request.path = QByteArray("/index.html\0.png", 16);
    EXPECT_EQ(send(request).status, 404);
    // A known path with the wrong method gives 405 and not 404.
    request.path = "/index.html";
    request.method = "POST";
    EXPECT_EQ(send(request).status, 405);
}

TEST_F(PhoneRequestsTest, ThePageForbidsForeignScriptsAndFrames) {
    HttpRequest request;
    request.method = "GET";
    request.path = "/";
    const HttpReply reply = send(request);
    // Stays empty when the header is missing, so both checks below then fail.
    QByteArray policy;
    for (const auto& [name, value] : reply.headers)
        if (name == "Content-Security-Policy")
            policy = value;
    EXPECT_TRUE(policy.contains("script-src 'self'"));
    EXPECT_TRUE(policy.contains("frame-ancestors 'none'"));
}

TEST_F(PhoneRequestsTest, AnotherSitesPageCannotAct) {
    for (const QByteArray& origin :
         {QByteArray("http://evil.example"), QByteArray("null"),
          QByteArray("http://192.168.1.20:8331"), QByteArray("https://192.168.1.20:8330")}) {
        HttpRequest request = post("skip");
        request.headers.append(qMakePair(QByteArray("origin"), origin));
        EXPECT_EQ(send(request).status, 403) << origin.toStdString();
    }
    EXPECT_TRUE(room_.actions.isEmpty());
    HttpRequest own = post("skip");
    own.headers.append(qMakePair(QByteArray("origin"), QByteArray("http://192.168.1.20:8330")));
    EXPECT_EQ(send(own).status, 200);
}

TEST_F(PhoneRequestsTest, ABlockedPhoneIsRefusedEverything) {
    // Added before the block, so the phone is refused even for a row of its own.
    const quint64 row = add(0);
    requests_.roster().block(QString::fromLatin1(kPhone));
    for (const char* action : {"add", "remove", "up", "channel", "key", "state"})
        EXPECT_EQ(
            send(post(action,
                      QStringLiteral(R"({"song":"7.1","row":%1,"step":1})").arg(row).toUtf8()))
                .status,
            403)
            << action;
    // The WebSocket greeting is refused too, with the close code that a wrong key gets.
    EXPECT_EQ(requests_
                  .greet(R"({"t":"hello","key":")" + kKey + R"(","phone":")" + kPhone + "\"}",
                         QStringLiteral("192.168.1.30"), nowMs_)
                  .closeCode,
              4403);
    // Another phone goes on.
    EXPECT_EQ(send(post("add", R"({"song":"7.1"})", kOther)).status, 200);
}

// The sender starts as a guest and becomes host by unlocking. The right belongs to that phone id
// and to that PIN, so neither another phone nor a changed PIN keeps it.
TEST_F(PhoneRequestsTest, WithAPinOnlyTheHostSkipsPausesAndChangesTheVolume) {
    requests_.setPin(HostPin::fromPin(QStringLiteral("2468")));
    for (const char* action : {"skip", "pause", "volume"})
        EXPECT_EQ(send(post(action, R"({"step":1})")).status, 403) << action;
    // What a guest may do.
    EXPECT_EQ(send(post("channel")).status, 200);
    EXPECT_EQ(send(post("key", R"({"step":-1})")).status, 200);
    // Comparing the whole log also shows that the three refused actions left no trace.
    EXPECT_EQ(room_.actions, (QStringList{"channel", "key-"}));

    EXPECT_EQ(send(post("unlock", R"({"pin":"1357"})")).status, 403);
    EXPECT_EQ(send(post("unlock", R"({"pin":"2468"})")).status, 200);
    EXPECT_EQ(send(post("skip")).status, 200);
    EXPECT_EQ(send(post("volume", R"({"step":1})")).status, 200);
    // The other phone did not give it.
    EXPECT_EQ(send(post("skip", "{}", kOther)).status, 403);
    // A new PIN takes the rights back.
    requests_.setPin(HostPin::fromPin(QStringLiteral("9999")));
    EXPECT_EQ(send(post("skip")).status, 403);
}

TEST_F(PhoneRequestsTest, WithoutAPinEveryPhoneIsHost) {
    EXPECT_EQ(send(post("skip")).status, 200);
    // The second request comes from another phone; neither of them has unlocked anything.
    EXPECT_EQ(send(post("volume", R"({"step":-1})", kOther)).status, 200);
}

TEST_F(PhoneRequestsTest, GuessingThePinIsSlowedDown) {
    requests_.setPin(HostPin::fromPin(QStringLiteral("2468")));
    int refused = 0;
    // The tries run from "0000" to "0049", padded to four digits, so none of them is the PIN. The
    // clock stands still, so all fifty fall on the same moment.
    for (int pin = 0; pin < 50; ++pin) {
        const HttpReply reply = send(
            post("unlock", QStringLiteral(R"({"pin":"%1"})").arg(pin, 4, 10, QChar('0')).toUtf8()));
        refused += reply.status == 429;
    }
    // At most 10 of the 50 tries may get as far as having the PIN compared.
    EXPECT_GE(refused, 40);
    // The right one, asked too soon after, is refused too; a minute later it works.
    EXPECT_EQ(send(post("unlock", R"({"pin":"2468"})")).status, 429);
    nowMs_ += 60000;
    EXPECT_EQ(send(post("unlock", R"({"pin":"2468"})")).status, 200);
}

TEST_F(PhoneRequestsTest, RowsAreMovedAndRemovedByWhoeverAddedThem) {
    // Without a PIN both phones would be host and could remove each other's rows.
    requests_.setPin(HostPin::fromPin(QStringLiteral("2468")));
    // The list is now first, then mine. Requests below come from kPhone, which owns only the
    // second.
    const quint64 first = add(0, kOther);
    const quint64 mine = add(1);
    const auto rowBody = [](quint64 row) {
        return QStringLiteral(R"({"row":%1})").arg(row).toUtf8();
    };
    // 403 says that this phone may not touch the row. The 409 further down says that the list does
    // not allow it: the row is already at the top, or it is gone.
    EXPECT_EQ(send(post("remove", rowBody(first))).status, 403);
    EXPECT_EQ(send(post("up", rowBody(first))).status, 403);
    EXPECT_EQ(send(post("up", rowBody(mine))).status, 200);
    EXPECT_EQ(room_.room.upcoming.front().id, mine);
    // The first row cannot go further up.
    EXPECT_EQ(send(post("up", rowBody(mine))).status, 409);
    EXPECT_EQ(send(post("remove", rowBody(mine))).status, 200);
    EXPECT_EQ(send(post("remove", rowBody(mine))).status, 409);
    // The host may remove anyone's.
    ASSERT_EQ(send(post("unlock", R"({"pin":"2468"})")).status, 200);
    EXPECT_EQ(send(post("remove", rowBody(first))).status, 200);
    EXPECT_TRUE(room_.room.upcoming.empty());
}

// 400 is for a body that does not hold what the action needs, such as a number where a text
// belongs. 409 is for a well-formed song the room does not have: index 99 of three titles, or
// generation 6 and not 7. An unknown action is 404, and a body one byte over the limit is 413.
TEST_F(PhoneRequestsTest, BadRequestsAreRefusedWithoutEffect) {
    const struct {
        QByteArray action;
        QByteArray body;
        int status;
    } cases[] = {
        {"add", "not json", 400},
        {"add", "[1,2]", 400},
        {"add", R"({"song":"/home/user/Music/a.mp3"})", 400},
        {"add", R"({"song":"7"})", 400},
        {"add", R"({"song":"7.-1"})", 400},
        {"add", R"({"song":"7.99"})", 409},
        {"add", R"({"song":"6.0"})", 409},
        {"add", R"({"song":7.0})", 400},
        {"remove", R"({"row":"1"})", 400},
        {"remove", R"({"row":1.5})", 400},
        {"remove", R"({"row":-3})", 400},
        {"remove", R"({"row":1e300})", 400},
        {"key", R"({"step":0})", 400},
        {"volume", R"({})", 400},
        {"format", "{}", 404},
        {"add", QByteArray(PhoneRequests::kLongestBody + 1, ' '), 413},
    };
    for (const auto& c : cases) {
        // A second passes before each case, so that the rate limit does not answer 429 in place of
        // the status looked for.
        nowMs_ += 1000;
        EXPECT_EQ(send(post(c.action, c.body)).status, c.status)
            << c.action.toStdString() << " " << c.body.left(40).toStdString();
    }
    EXPECT_TRUE(room_.actions.isEmpty());
    // A phone without an id, or with one that is not an id.
    for (const QByteArray& phone :
         {QByteArray(), QByteArray("short"), QByteArray(32, '/'), QByteArray(65, 'a')})
        EXPECT_EQ(send(post("skip", "{}", phone)).status, 400) << phone.toStdString();
    nowMs_ += 1000;
    // The body and the key are right, so the method alone is refused: adding takes a POST.
    HttpRequest get = post("add", R"({"song":"7.0"})");
    get.method = "GET";
    EXPECT_EQ(send(get).status, 405);
}

// The sum checks that every request gets one of the two answers, and the length of the list that
// each 200 added exactly one row and no 429 added any.
TEST_F(PhoneRequestsTest, AFloodOfAddsIsSlowedAndEachAcceptedAddLandsOnce) {
    int accepted = 0;
    int slowed = 0;
    // 100 adds in one second.
    for (int i = 0; i < 100; ++i) {
        // 10 ms for each of 100 requests makes the one second that the bounds below are about.
        nowMs_ += 10;
        const int status = send(post("add", R"({"song":"7.0"})")).status;
        accepted += status == 200;
        slowed += status == 429;
    }
    EXPECT_EQ(accepted + slowed, 100);
    EXPECT_LE(accepted, 25);
    EXPECT_GE(slowed, 75);
    EXPECT_EQ(int(room_.room.upcoming.size()), accepted);
    // A little later the phone is heard again; the rates of the quiet are forgotten.
    nowMs_ += 2000;
    // The time given lies a minute ahead of the clock, so the phone counts as quiet and its rate
    // is dropped.
    requests_.prune(nowMs_ + 60000);
    EXPECT_EQ(send(post("add", R"({"song":"7.1"})")).status, 200);
}

TEST_F(PhoneRequestsTest, APhoneIsShownTheRoomWithItsOwnRowsMarkedAndNoPaths) {
    room_.room.playing = true;
    room_.room.nowTitle = QStringLiteral("甜蜜蜜");
    // The other phone's row comes first and gets id 101, this phone's gets 102, so the marks below
    // must be false and then true.
    add(1, kOther);
    const quint64 mine = add(2);
    // The phone is passed along with the room because "mine" depends on who is looking.
    const QJsonObject state =
        QJsonDocument::fromJson(requests_.stateFor(QString::fromLatin1(kPhone), room_.room))
            .object();
    EXPECT_EQ(state.value("now").toObject().value("title").toString(), QStringLiteral("甜蜜蜜"));
    const QJsonArray queue = state.value("queue").toArray();
    // An ASSERT, since the lines below read the second entry.
    ASSERT_EQ(queue.size(), 2);
    EXPECT_FALSE(queue.at(0).toObject().value("mine").toBool());
    EXPECT_TRUE(queue.at(1).toObject().value("mine").toBool());
    EXPECT_EQ(quint64(queue.at(1).toObject().value("row").toDouble()), mine);
    // Markup in a title travels as text in the JSON, to be shown as text.
    EXPECT_EQ(queue.at(1).toObject().value("title").toString(),
              QStringLiteral("<script>alert(1)</script>"));
}

TEST_F(PhoneRequestsTest, ALongListIsShownInPart) {
    // The rows go straight into the room, so the rate limit on adding plays no part.
    for (int i = 0; i < PhoneRequests::kShownRows + 5; ++i)
        room_.room.upcoming.push_back({quint64(i + 1), QStringLiteral("歌 %1").arg(i)});
    const QJsonObject state =
        QJsonDocument::fromJson(requests_.stateFor(QString::fromLatin1(kPhone), room_.room))
            .object();
    EXPECT_EQ(state.value("queue").toArray().size(), PhoneRequests::kShownRows);
    // "more" counts the rows left out: kShownRows + 5 in the list, less the kShownRows shown.
    EXPECT_EQ(state.value("more").toInt(), 5);
}

// A greeting is refused with 4400 when it cannot be used as one, which includes a missing phone
// and a message over the limit, and with 4403 when the key is missing or wrong. Once greeted, the
// socket takes searches and nothing else.
TEST_F(PhoneRequestsTest, TheWebSocketGreetsWithTheKeyAndThenOnlySearches) {
    const QString address = QStringLiteral("192.168.1.30");
    const struct {
        const char* name;
        QByteArray message;
        int code;
    } refusals[] = {
        {"not json", "hello", 4400},
        {"no hello", R"({"t":"search","q":"a"})", 4400},
        {"no key", R"({"t":"hello","phone":")" + kPhone + "\"}", 4403},
        {"wrong key",
         R"({"t":"hello","key":"00000000000000000000000000000000","phone":")" + kPhone + "\"}",
         4403},
        {"no phone", R"({"t":"hello","key":")" + kKey + "\"}", 4400},
        {"too long", QByteArray(PhoneRequests::kLongestMessage + 1, 'x'), 4400},
    };
    for (const auto& r : refusals) {
        const auto greeting = requests_.greet(r.message, address, nowMs_);
        // An empty phone is the sign of a refusal; the close code then tells why.
        EXPECT_TRUE(greeting.phone.isEmpty()) << r.name;
        EXPECT_EQ(greeting.closeCode, r.code) << r.name;
    }
    const auto greeting = requests_.greet(
        R"({"t":"hello","key":")" + kKey + R"(","phone":")" + kPhone + "\"}", address, nowMs_);
    EXPECT_EQ(greeting.phone, QString::fromLatin1(kPhone));
    // The "n" of the question comes back as the sequence, next to the text.
    const auto ask = requests_.message(greeting.phone, R"({"t":"search","q":"ldh","n":3})", nowMs_);
    ASSERT_TRUE(ask.has_value());
    EXPECT_EQ(ask->text, QStringLiteral("ldh"));
    EXPECT_EQ(ask->sequence, 3);
    // An add sent over the socket gives no value and leaves the room as it was, though its song is
    // a valid one.
    EXPECT_FALSE(requests_.message(greeting.phone, R"({"t":"add","song":"7.0"})", nowMs_));
    const QByteArray longQuery = R"({"t":"search","q":")" + QByteArray(1000, 'a') + "\"}";
    // A query over the limit is cut to kLongestQuery and not refused.
    EXPECT_EQ(requests_.message(greeting.phone, longQuery, nowMs_)->text.size(),
              PhoneRequests::kLongestQuery);
    EXPECT_TRUE(room_.actions.isEmpty());
}

TEST_F(PhoneRequestsTest, AWebSocketFromAnotherSitesPageIsNotUpgraded) {
    HttpRequest request;
    request.method = "GET";
    request.path = "/ws";
    request.headers = {{"host", "127.0.0.1:8330"}, {"upgrade", "websocket"}};
    // No Origin header is fine: clients other than browsers need not send one.
    EXPECT_TRUE(requests_.upgradeAllowed(request, nowMs_));
    request.headers.append(qMakePair(QByteArray("origin"), QByteArray("http://evil.example")));
    EXPECT_FALSE(requests_.upgradeAllowed(request, nowMs_));
    // Replaces the value of the origin header appended above with one that fits the host.
    request.headers.last().second = "http://127.0.0.1:8330";
    EXPECT_TRUE(requests_.upgradeAllowed(request, nowMs_));
    // The origin still fits here, so the path alone is the reason for the refusal.
    request.path = "/other";
    EXPECT_FALSE(requests_.upgradeAllowed(request, nowMs_));
}

}  // namespace
