/*
 * Answers the phones' page: handle() serves the fixed page files or passes "/api/" requests to
 * api(), which checks rate, key, origin and phone in that order before act() or unlock() runs. A
 * WebSocket is let in by steps: upgradeAllowed(), then greet() for its first message, then
 * message() for later ones. Both ways share the key, the PIN, the roster and the address limiter.
 * What a request changes is announced through roomChanged and phonesChanged once the room or
 * roster holds it. begin() sets the key and PIN the checks compare with, so it comes before any
 * request.
 */
#include "phone/PhoneRequests.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <array>
#include <cmath>

#include "phone/AccessKey.h"

namespace reelvista::phone {

namespace {

// Generous for a person, tight for a program: a page that is used sends a few requests a
// second.
constexpr double kAddressRate = 30;
constexpr double kAddressBurst = 90;
// Six phones at this full rate use up one address's 30 a second, so phones behind one address also
// share that limit.
constexpr double kPhoneRate = 5;
constexpr double kPhoneBurst = 15;
constexpr double kSearchRate = 15;
constexpr double kSearchBurst = 40;
// A PIN of four digits takes days to guess at five tries a minute.
constexpr double kUnlockRate = 5.0 / 60.0;
// At five a minute, a spent try comes back after 60 / 5 = 12 seconds.
constexpr double kUnlockBurst = 5;

struct PageFile {
    const char* path;
    const char* resource;
    const char* contentType;
};
// Paths are compared whole and as sent, so nothing a phone sends becomes part of a resource name;
// a new page file needs its own entry here.
constexpr std::array kPageFiles = {
    PageFile{"/", ":/phone/index.html", "text/html; charset=utf-8"},
    PageFile{"/index.html", ":/phone/index.html", "text/html; charset=utf-8"},
    PageFile{"/page.js", ":/phone/page.js", "text/javascript; charset=utf-8"},
    PageFile{"/page.css", ":/phone/page.css", "text/css; charset=utf-8"},
};

const QByteArray kJson = QByteArrayLiteral("application/json; charset=utf-8");

HttpReply jsonReply(int status, const QJsonObject& object) {
    HttpReply reply;
    reply.status = status;
    reply.contentType = kJson;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
    return reply;
}

HttpReply failure(int status, const QString& text) {
    return jsonReply(status, QJsonObject{{QStringLiteral("error"), text}});
}

HttpReply done(QJsonObject object = {}) {
    object.insert(QStringLiteral("ok"), true);
    return jsonReply(200, object);
}

// An empty body counts as an empty object, so actions without arguments can be posted bare; an
// array or broken JSON gives nullopt.
std::optional<QJsonObject> parseObject(QByteArrayView bytes) {
    if (bytes.trimmed().isEmpty())
        return QJsonObject{};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A song's id from the search: "<library>.<movie>", two decimal numbers.
std::optional<std::pair<int, int>> songId(const QJsonValue& value) {
    const QString text = value.toString();
    const qsizetype dot = text.indexOf(u'.');
    // Refuses a missing dot (-1) and a leading one (0). "3.17" has its dot at 1 and gives library
    // 3, movie 17; "3.1.7" fails below because "1.7" is no whole number.
    if (dot <= 0 || text.size() > 24)
        return std::nullopt;
    bool generationOk = false;
    bool movieOk = false;
    const int generation = QStringView(text).left(dot).toInt(&generationOk);
    const int movie = QStringView(text).mid(dot + 1).toInt(&movieOk);
    if (!generationOk || !movieOk || generation < 0 || movie < 0)
        return std::nullopt;
    return std::pair{generation, movie};
}

// A row's identity: a whole number above 0 that a double holds exactly.
quint64 rowId(const QJsonValue& value) {
    const double number = value.toDouble(-1);
    // A value that is no number arrives as -1, and 12.5 fails the floor test; both give 0, which
    // moveOrRemove() takes as no row.
    if (!(number >= 1 && number <= 9007199254740992.0) || std::floor(number) != number)
        return 0;
    return quint64(number);
}

int step(const QJsonValue& value) {
    const int number = value.toInt(0);
    return number > 0 ? 1 : number < 0 ? -1 : 0;
}

}  // namespace

// Keeps only a reference, so the room must outlive this object. An address gets twice a phone's
// unlock tries, 10 at once and 10 a minute, shared by its phones.
PhoneRequests::PhoneRequests(RoomControls& room)
    : room_(room),
      perAddress_(kAddressRate, kAddressBurst),
      perPhone_(kPhoneRate, kPhoneBurst),
      searches_(kSearchRate, kSearchBurst),
      unlocks_(kUnlockRate, kUnlockBurst),
      unlocksPerAddress_(kUnlockRate * 2, kUnlockBurst * 2) {}

// Replacing the roster also drops row owners, host's rights and blocks. The limiters keep their
// counts, and no callback is called.
void PhoneRequests::begin(const QByteArray& key, const HostPin& pin) {
    key_ = key;
    pin_ = pin;
    roster_ = PhoneRoster();
}

void PhoneRequests::setPin(const HostPin& pin) {
    // Equality covers the salt, so the same PIN made anew by fromPin() counts as changed and drops
    // the hosts as well.
    if (pin == pin_)
        return;
    pin_ = pin;
    roster_.dropHosts();
    changed();
    if (phonesChanged)
        phonesChanged();
}

// The block is asked first so that it also holds while no PIN is set. An unreadable PIN counts as
// set, so unlock() then makes no phone a host.
bool PhoneRequests::mayHost(const QString& phone) const {
    return !roster_.blocked(phone) && (!pin_.isSet() || roster_.host(phone));
}

void PhoneRequests::changed() {
    if (roomChanged)
        roomChanged();
}

// Page files need no key, as the browser must load the page before its script can send one.
HttpReply PhoneRequests::handle(const HttpRequest& request, qint64 nowMs) {
    if (request.body.size() > kLongestBody)
        return failure(413, QStringLiteral("请求太大"));
    if (request.path.startsWith("/api/"))
        return api(request, nowMs);
    if (request.method != "GET" && request.method != "HEAD")
        return failure(405, QStringLiteral("不支持的请求"));
    return staticFile(request);
}

HttpReply PhoneRequests::staticFile(const HttpRequest& request) const {
    for (const PageFile& file : kPageFiles) {
        if (request.path != file.path)
            continue;
        QFile resource(QString::fromLatin1(file.resource));
        if (!resource.open(QIODevice::ReadOnly))
            return failure(500, QStringLiteral("页面缺失"));
        HttpReply reply;
        reply.contentType = file.contentType;
        reply.body = resource.readAll();
        // Under this policy inline scripts and styles have no effect, so they belong in page.js
        // and page.css.
        reply.headers = {
            {"Cache-Control", "no-cache"},
            {"X-Content-Type-Options", "nosniff"},
            {"Referrer-Policy", "no-referrer"},
            {"X-Frame-Options", "DENY"},
            {"Content-Security-Policy",
             "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
             "img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
        };
        return reply;
    }
    return failure(404, QStringLiteral("没有这个页面"));
}

// A browser names the page a request comes from; the page's own requests come from the
// address they go to.
bool PhoneRequests::originAllowed(const HttpRequest& request) const {
    if (!request.hasHeader("origin"))
        return true;
    const QByteArray host = request.header("host");
    return !host.isEmpty() && request.header("origin") == "http://" + host;
}

HttpReply PhoneRequests::api(const HttpRequest& request, qint64 nowMs) {
    // Taken before the key is compared, so requests with a wrong key use up the address's share
    // too.
    if (!perAddress_.take(request.address, nowMs))
        return failure(429, QStringLiteral("请求太频繁，请稍候"));
    if (!sameSecret(request.header("x-reelvista-key"), key_))
        return failure(403, QStringLiteral("访问密钥不对，请重新扫描二维码"));
    if (!originAllowed(request))
        return failure(403, QStringLiteral("只接受点歌页面自己的请求"));
    const QString phone = QString::fromLatin1(request.header("x-reelvista-phone"));
    if (!PhoneRoster::validId(phone))
        return failure(400, QStringLiteral("缺少手机标识"));
    if (roster_.blocked(phone))
        return failure(403, QStringLiteral("这部手机已被主持人阻止"));
    // Asked before see(), which adds an unknown id without a limit of its own.
    if (!roster_.admits(phone))
        return failure(403, QStringLiteral("连接的手机太多了"));
    if (!perPhone_.take(phone, nowMs))
        return failure(429, QStringLiteral("请求太频繁，请稍候"));
    // Must be read before see(), which makes the phone known.
    const bool known = roster_.find(phone) != nullptr;
    roster_.see(phone, request.address);
    if (!known && phonesChanged)
        phonesChanged();

    // Drops the five characters of "/api/", so "/api/state" leaves "state".
    const QByteArray action = request.path.mid(5);
    if (action == "state") {
        if (request.method != "GET")
            return failure(405, QStringLiteral("不支持的请求"));
        return jsonReply(200, stateObject(phone, room_.snapshot()));
    }
    if (request.method != "POST")
        return failure(405, QStringLiteral("不支持的请求"));
    const std::optional<QJsonObject> body = parseObject(request.body);
    if (!body)
        return failure(400, QStringLiteral("请求格式不对"));
    if (action == "unlock")
        return unlock(phone, request.address, *body, nowMs);
    return act(action, phone, *body, nowMs);
}

// Carries out one action for a phone api() has admitted. Adding, channel and key are open to each
// such phone, moveOrRemove() decides by the row, and skip, pause and volume need mayHost().
HttpReply PhoneRequests::act(const QByteArray& action, const QString& phone,
                             const QJsonObject& body, qint64) {
    const QString notHost = QStringLiteral("需要主持人密码");
    const QString nothing = QStringLiteral("现在没有可以这样做的歌曲");
    // changed() runs only when the room did the thing, so a refused action announces nothing.
    auto outcome = [&](bool didIt) {
        if (!didIt)
            return failure(409, nothing);
        changed();
        return done();
    };
    if (action == "add") {
        const auto song = songId(body.value(QStringLiteral("song")));
        if (!song)
            return failure(400, QStringLiteral("没有这首歌"));
        const bool next = body.value(QStringLiteral("next")).toBool(false);
        const quint64 row = room_.addSong(song->first, song->second, next);
        if (row == 0)
            return failure(409, QStringLiteral("歌曲库已更新，请重新搜索"));
        // The owner is recorded before changed(), so a state built in that callback already shows
        // the row as the phone's own.
        roster_.own(row, phone);
        changed();
        return done({{QStringLiteral("row"), double(row)}});
    }
    if (action == "remove")
        return moveOrRemove(phone, body, true);
    if (action == "up")
        return moveOrRemove(phone, body, false);
    if (action == "channel")
        return outcome(room_.switchChannel());
    if (action == "key") {
        const int by = step(body.value(QStringLiteral("step")));
        if (by == 0)
            return failure(400, QStringLiteral("请求格式不对"));
        return outcome(room_.changeKey(by));
    }
    if (action == "skip" || action == "pause" || action == "volume") {
        if (!mayHost(phone))
            return failure(403, notHost);
        if (action == "skip")
            return outcome(room_.skip());
        if (action == "pause")
            return outcome(room_.playPause());
        const int by = step(body.value(QStringLiteral("step")));
        if (by == 0)
            return failure(400, QStringLiteral("请求格式不对"));
        return outcome(room_.changeVolume(by));
    }
    return failure(404, QStringLiteral("没有这个操作"));
}

// Finds the row in a fresh snapshot, asks for ownership or host's rights, then lets the room act.
// With upcoming rows 7, 9 and 12, "up" on 9 goes on from index 1 and "up" on 7 is refused at index
// 0, while 7 can still be removed.
HttpReply PhoneRequests::moveOrRemove(const QString& phone, const QJsonObject& body, bool remove) {
    const quint64 row = rowId(body.value(QStringLiteral("row")));
    if (row == 0)
        return failure(400, QStringLiteral("请求格式不对"));
    const RoomSnapshot snapshot = room_.snapshot();
    qsizetype at = -1;
    for (qsizetype i = 0; i < qsizetype(snapshot.upcoming.size()); ++i)
        if (snapshot.upcoming[std::size_t(i)].id == row)
            at = i;
    // Only rows still to come; the one playing is skipped, not removed.
    if (at < 0)
        return failure(409, QStringLiteral("这首歌已经不在待播列表里"));
    if (!roster_.owns(phone, row) && !mayHost(phone))
        return failure(403, QStringLiteral("只能调整自己点的歌"));
    if (!remove && at == 0)
        return failure(409, QStringLiteral("已经是下一首"));
    const bool didIt = remove ? room_.removeRow(row) : room_.moveRowUp(row);
    if (!didIt)
        return failure(409, QStringLiteral("这首歌已经不在待播列表里"));
    changed();
    return done();
}

HttpReply PhoneRequests::unlock(const QString& phone, const QString& address,
                                const QJsonObject& body, qint64 nowMs) {
    // The roster is left alone: mayHost() already holds while no PIN is set, and a PIN set later
    // must still be given by this phone.
    if (!pin_.isSet())
        return done({{QStringLiteral("host"), true}});
    // A try is spent before the PIN is compared, be it right or wrong, which also bounds how often
    // the slow derivation runs. When the phone's own tries are gone, the address is not charged.
    if (!unlocks_.take(phone, nowMs) || !unlocksPerAddress_.take(address, nowMs))
        return failure(429, QStringLiteral("试得太多了，请过一会儿再试"));
    if (!pin_.matches(body.value(QStringLiteral("pin")).toString()))
        return failure(403, QStringLiteral("主持人密码不对"));
    roster_.setHost(phone);
    changed();
    if (phonesChanged)
        phonesChanged();
    return done({{QStringLiteral("host"), true}});
}

// Path and origin come first, so an upgrade they refuse takes nothing from the address's share.
// The key is not asked here; greet() asks for it.
bool PhoneRequests::upgradeAllowed(const HttpRequest& request, qint64 nowMs) {
    if (request.path != "/ws" || !originAllowed(request))
        return false;
    return perAddress_.take(request.address, nowMs);
}

PhoneRequests::Greeting PhoneRequests::greet(QByteArrayView message, const QString& address,
                                             qint64 nowMs) {
    // The WebSocket standard leaves codes 4000 to 4999 to applications. Here 4403 means that the
    // key, a block or a full roster bars the phone, 4400 that the message or its rate does.
    constexpr int kRefused = 4403;
    constexpr int kBadMessage = 4400;
    if (message.size() > kLongestMessage)
        return {{}, kBadMessage, QStringLiteral("too long")};
    if (!perAddress_.take(address, nowMs))
        return {{}, kBadMessage, QStringLiteral("too many")};
    const std::optional<QJsonObject> hello = parseObject(message);
    if (!hello || hello->value(QStringLiteral("t")).toString() != QLatin1String("hello"))
        return {{}, kBadMessage, QStringLiteral("hello expected")};
    if (!sameSecret(hello->value(QStringLiteral("key")).toString().toLatin1(), key_))
        return {{}, kRefused, QStringLiteral("key")};
    const QString phone = hello->value(QStringLiteral("phone")).toString();
    if (!PhoneRoster::validId(phone))
        return {{}, kBadMessage, QStringLiteral("phone id")};
    if (roster_.blocked(phone))
        return {{}, kRefused, QStringLiteral("blocked")};
    if (!roster_.admits(phone))
        return {{}, kRefused, QStringLiteral("too many phones")};
    // Each greeting counts one more connection, so two open pages with the same id make 2.
    // phonesChanged follows even for a known phone, because its count changed.
    roster_.see(phone, address);
    roster_.connected(phone, 1);
    if (phonesChanged)
        phonesChanged();
    return {phone, 0, {}};
}

std::optional<PhoneRequests::SearchAsk> PhoneRequests::message(const QString& phone,
                                                               QByteArrayView message,
                                                               qint64 nowMs) {
    // The block is asked at each message, since it may come after the greeting. All refusals give
    // nullopt, so the caller cannot tell them apart.
    if (message.size() > kLongestMessage || roster_.blocked(phone))
        return std::nullopt;
    const std::optional<QJsonObject> object = parseObject(message);
    if (!object || object->value(QStringLiteral("t")).toString() != QLatin1String("search"))
        return std::nullopt;
    if (!searches_.take(phone, nowMs))
        return std::nullopt;
    SearchAsk ask;
    ask.sequence = qint64(object->value(QStringLiteral("n")).toDouble(0));
    // A longer query is cut to 200 UTF-16 units, not refused.
    ask.text = object->value(QStringLiteral("q")).toString().left(kLongestQuery);
    return ask;
}

void PhoneRequests::prune(qint64 nowMs) {
    for (RateLimiter* limiter :
         {&perAddress_, &perPhone_, &searches_, &unlocks_, &unlocksPerAddress_})
        limiter->prune(nowMs);
}

// Shows the room from one phone's side: "host" and "mine" depend on the id, so the result must not
// be shared between phones. Row ids travel as doubles, exact up to 2^53, the bound rowId()
// accepts.
QJsonObject PhoneRequests::stateObject(const QString& phone, const RoomSnapshot& snapshot) const {
    QJsonObject state{
        {QStringLiteral("t"), QStringLiteral("state")},
        {QStringLiteral("host"), mayHost(phone)},
        {QStringLiteral("pinSet"), pin_.isSet()},
        {QStringLiteral("playing"), snapshot.playing},
        {QStringLiteral("paused"), snapshot.paused},
        {QStringLiteral("sound"), snapshot.sound},
        {QStringLiteral("key"), snapshot.key},
        {QStringLiteral("volume"), snapshot.volumePercent},
    };
    if (snapshot.playing)
        state.insert(QStringLiteral("now"),
                     QJsonObject{{QStringLiteral("title"), snapshot.nowTitle},
                                 {QStringLiteral("row"), double(snapshot.nowRow)},
                                 {QStringLiteral("mine"),
                                  snapshot.nowRow != 0 && roster_.owns(phone, snapshot.nowRow)}});
    QJsonArray queue;
    // With 230 rows to come, 200 are listed and "more" is 30; with 200 or fewer it is 0.
    const qsizetype shown = std::min<qsizetype>(kShownRows, qsizetype(snapshot.upcoming.size()));
    for (qsizetype i = 0; i < shown; ++i) {
        const QueueRow& row = snapshot.upcoming[std::size_t(i)];
        queue.append(QJsonObject{{QStringLiteral("row"), double(row.id)},
                                 {QStringLiteral("title"), row.title},
                                 {QStringLiteral("mine"), roster_.owns(phone, row.id)}});
    }
    state.insert(QStringLiteral("queue"), queue);
    state.insert(QStringLiteral("more"), double(qsizetype(snapshot.upcoming.size()) - shown));
    return state;
}

QByteArray PhoneRequests::stateFor(const QString& phone, const RoomSnapshot& snapshot) const {
    return QJsonDocument(stateObject(phone, snapshot)).toJson(QJsonDocument::Compact);
}

}  // namespace reelvista::phone
