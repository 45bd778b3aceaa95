// Any bytes as a phone's HTTP request or WebSocket message against the request page's rules:
// they end, every answer is one of the page's statuses with a JSON or page body, nothing acts
// without the key, a blocked phone acts on nothing, and no answer carries the path of a file.
//
// Input: byte 0 picks what the rest is. 0: an HTTP request as "METHOD PATH" on the first line,
// "name: value" lines, an empty line and the body; the text "@KEY" anywhere becomes this
// period's key and "@PHONE" the id of a phone that exists. 1: a WebSocket's first message, then
// (after a NUL) a later message.
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "phone/PhoneRequests.h"

using namespace reelvista::phone;

namespace {

const QByteArray kKey = "0123456789abcdef0123456789abcdef";
const QByteArray kPhone = "f00df00df00df00df00df00df00df00d";
const QByteArray kBlocked = "b10cb10cb10cb10cb10cb10cb10cb10c";
const QString kSecretPath = QStringLiteral("/srv/songs/secret-path.mp3");

class Room : public RoomControls {
  public:
    RoomSnapshot room;
    int actions = 0;

    RoomSnapshot snapshot() const override { return room; }
    quint64 addSong(int generation, int movie, bool) override {
        if (generation != 1 || movie < 0 || movie > 3)
            return 0;
        ++actions;
        room.upcoming.push_back({++lastId_, QStringLiteral("歌")});
        if (room.upcoming.size() > 50)
            room.upcoming.erase(room.upcoming.begin());
        return lastId_;
    }
    bool removeRow(quint64 id) override { return act(id != 0); }
    bool moveRowUp(quint64 id) override { return act(id != 0); }
    bool skip() override { return act(true); }
    bool playPause() override { return act(true); }
    bool switchChannel() override { return act(true); }
    bool changeKey(int step) override { return act(step == 1 || step == -1); }
    bool changeVolume(int step) override { return act(step == 1 || step == -1); }

  private:
    bool act(bool valid) {
        FUZZ_CHECK(valid, "the room was asked something out of bounds");
        ++actions;
        return true;
    }
    quint64 lastId_ = 0;
};

QByteArray expand(QByteArray bytes) {
    return bytes.replace("@KEY", kKey).replace("@PHONE", kPhone).replace("@BLOCKED", kBlocked);
}

HttpRequest parse(const QByteArray& bytes) {
    HttpRequest request;
    request.address = QStringLiteral("192.168.1.30");
    const qsizetype headEnd = bytes.indexOf("\n\n");
    const QByteArray head = headEnd < 0 ? bytes : bytes.left(headEnd);
    request.body = headEnd < 0 ? QByteArray() : bytes.mid(headEnd + 2);
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray first = lines.value(0);
    const qsizetype blank = first.indexOf(' ');
    request.method = blank < 0 ? first : first.left(blank);
    request.path = blank < 0 ? QByteArray() : first.mid(blank + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append(
                {lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed()});
    }
    return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    reelvista::fuzz::ensureApplication();
    if (size < 1)
        return 0;
    static Room room;
    static PhoneRequests requests(room);
    static bool begun = false;
    if (!begun) {
        begun = true;
        requests.begin(kKey, HostPin());
        requests.roster().see(QString::fromLatin1(kPhone), QStringLiteral("192.168.1.30"));
        requests.roster().see(QString::fromLatin1(kBlocked), QStringLiteral("192.168.1.31"));
        requests.roster().block(QString::fromLatin1(kBlocked));
    }
    static qint64 nowMs = 0;
    // Time goes on, so that the rates refill.
    nowMs += 1000;
    requests.prune(nowMs);
    const QByteArray input =
        expand(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    const int before = room.actions;
    if (data[0] % 2 == 0) {
        const HttpRequest request = parse(input);
        const HttpReply reply = requests.handle(request, nowMs);
        static const QList<int> statuses{200, 400, 403, 404, 405, 409, 413, 429, 500};
        FUZZ_CHECK(statuses.contains(reply.status), "status %d", reply.status);
        FUZZ_CHECK(!reply.body.contains(kSecretPath.toUtf8()), "a path in an answer");
        if (reply.contentType.startsWith("application/json"))
            FUZZ_CHECK(!QJsonDocument::fromJson(reply.body).isNull(), "an answer that is no JSON");
        const bool keyed = request.header("x-reelvista-key") == kKey;
        const bool blocked = request.header("x-reelvista-phone") == kBlocked;
        if (!keyed || blocked)
            FUZZ_CHECK(room.actions == before, "acted without the key or for a blocked phone");
        if (!keyed && request.path.startsWith("/api/"))
            FUZZ_CHECK(reply.status != 200, "an answer without the key");
    } else {
        const qsizetype split = input.indexOf('\0');
        const QByteArray hello = split < 0 ? input : input.left(split);
        const QByteArray later = split < 0 ? QByteArray() : input.mid(split + 1);
        const auto greeting = requests.greet(hello, QStringLiteral("192.168.1.30"), nowMs);
        if (!greeting.phone.isEmpty()) {
            FUZZ_CHECK(hello.contains(kKey), "greeted without the key");
            FUZZ_CHECK(greeting.phone != QString::fromLatin1(kBlocked), "a blocked phone greeted");
            if (const auto ask = requests.message(greeting.phone, later, nowMs))
                FUZZ_CHECK(ask->text.size() <= PhoneRequests::kLongestQuery, "a query of %lld",
                           qlonglong(ask->text.size()));
            requests.roster().connected(greeting.phone, -1);
        }
        FUZZ_CHECK(room.actions == before, "a WebSocket message acted");
    }
    const QByteArray state = requests.stateFor(QString::fromLatin1(kPhone), room.snapshot());
    FUZZ_CHECK(!QJsonDocument::fromJson(state).isNull(), "a state that is no JSON");
    return 0;
}
