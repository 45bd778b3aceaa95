/*
 * Serves the request page to phones and keeps each greeted phone's view of the room current. Plain
 * HTTP requests are answered at once through requests_; allowed upgrades arrive in
 * acceptWebSockets(), which gives each socket a session. A session's first message has to be a
 * greeting; later ones go to requests_, which may hand back a search for search_. Room changes
 * pass through roomChanged() and a short timer to push(). Handlers hold session ids and look them
 * up in sessions_ at each call, because a session can end in between.
 */
#include "phone/PhoneServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QNetworkInterface>
#include <QSet>
#include <QTcpSocket>
#include <QWebSocket>

#include "phone/AccessKey.h"
#include "phone/ConnectionGuard.h"
#include "phone/PhoneSearch.h"
#include "platform/LogCategories.h"

namespace reelvista::phone {

namespace {

constexpr int kPushDelayMs = 15;
constexpr int kSweepMs = 5000;
// Sockets that have not greeted yet count too.
constexpr int kMaxSessions = 200;

// An IPv4 phone on the dual-stack socket comes as "::ffff:192.168.1.5"; the window shows
// "192.168.1.5".
QString addressText(const QHostAddress& address) {
    // Qt converts mapped addresses as well, so isIPv4 is true for both forms; other IPv6 addresses
    // keep their own text.
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString() : address.toString();
}

HttpRequest requestOf(const QHttpServerRequest& request, const QTcpSocket* socket) {
    HttpRequest r;
    // The enum's key reads "Get", so it is upper-cased to the form that comparisons such as the
    // one with "HEAD" expect.
    r.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(
                              int(request.method())))
                   .toUpper();
    // The path keeps its percent escapes, so an encoded slash ("%2F") still differs from a real
    // one.
    r.path = request.url().path(QUrl::FullyEncoded).toLatin1();
    // Names are folded to lower case because lookups such as header("upgrade") ask for them that
    // way.
    for (const auto& [name, value] : request.headers())
        r.headers.append({name.toLower(), value});
    r.body = request.body();
    r.address = addressText(socket ? socket->peerAddress() : request.remoteAddress());
    return r;
}

bool isUpgrade(const HttpRequest& request) {
    return request.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

QHttpServerResponder::StatusCode statusCode(int status) {
    return QHttpServerResponder::StatusCode(status);
}

}  // namespace

PhoneServer::PhoneServer(RoomControls& room, QObject* parent)
    : QAbstractHttpServer(parent), room_(room), requests_(room), search_(new PhoneSearch(this)) {
    setObjectName(QStringLiteral("PhoneServer"));
    clock_.start();
    requests_.roomChanged = [this] { roomChanged(); };
    requests_.phonesChanged = [this] { emit phonesChanged(); };
    pushTimer_.setSingleShot(true);
    pushTimer_.setInterval(kPushDelayMs);
    connect(&pushTimer_, &QTimer::timeout, this, &PhoneServer::push);
    sweepTimer_.setInterval(kSweepMs);
    connect(&sweepTimer_, &QTimer::timeout, this, &PhoneServer::sweep);
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this,
            &PhoneServer::acceptWebSockets);
    // An answer may come after its session has ended. Ids are not reused, so a late one finds
    // nothing and cannot reach another phone.
    connect(search_, &PhoneSearch::answered, this, [this](quint64 id, const QByteArray& message) {
        const auto found = sessions_.find(id);
        if (found != sessions_.end() && !found->second.phone.isEmpty())
            found->second.socket->sendTextMessage(QString::fromUtf8(message));
    });
}

PhoneServer::~PhoneServer() {
    // The sockets go before the requests and the room they call into.
    for (auto& [id, session] : sessions_)
        session.socket->disconnect(this);
    // Clearing destroys the sockets. Their handlers are cut off beforehand, since a disconnected()
    // signal here would enter dropSession() and erase from the map while it is being cleared.
    sessions_.clear();
    delete guard_;
}

bool PhoneServer::start(quint16 port, const QString& address, const HostPin& pin) {
    requests_.begin(newAccessKey(), pin);
    address_ = address.trimmed();
    // Any covers IPv4 and IPv6 with one socket, which is why IPv4 peers can appear in mapped form.
    QHostAddress host(QHostAddress::Any);
    if (!address_.isEmpty() && !host.setAddress(address_)) {
        problem_ = QStringLiteral("Reelvista.ini 的 [Phone] Address= 不是本机地址：") + address_;
        return false;
    }
    guard_ = new ConnectionGuard(this);
    if (!guard_->listen(host, port)) {
        problem_ =
            QStringLiteral("不能在端口 %1 上接收手机点歌：%2").arg(port).arg(guard_->errorString());
        qCWarning(lcPhone).noquote() << problem_;
        // With guard_ back at null, listening() reports false and the destructor's delete does
        // nothing.
        delete guard_;
        guard_ = nullptr;
        return false;
    }
    // Read back from the socket because port 0 lets the system choose; pageAddress() needs the
    // real number.
    port_ = guard_->serverPort();
    bind(guard_);
    sweepTimer_.start();
    qCInfo(lcPhone) << "request page on port" << port_;
    return true;
}

bool PhoneServer::listening() const {
    return guard_ && guard_->isListening();
}

QString PhoneServer::pageHost(const QString& namedAddress) {
    const QHostAddress named(namedAddress.trimmed());
    // A wildcard names no host a phone could open, so it falls through to the search below. IPv6
    // text needs brackets in a URL, as in "[fd00::5]", to keep its colons apart from the port's.
    if (!named.isNull() && named != QHostAddress::Any && named != QHostAddress::AnyIPv4 &&
        named != QHostAddress::AnyIPv6)
        return named.protocol() == QAbstractSocket::IPv6Protocol
                   ? QLatin1Char('[') + named.toString() + QLatin1Char(']')
                   : named.toString();
    // A wired or wireless card before a virtual bridge (containers, virtual machines), which
    // phones cannot reach.
    QString fallback;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        const bool card = interface.type() == QNetworkInterface::Ethernet ||
                          interface.type() == QNetworkInterface::Wifi;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback() ||
                ip.isLinkLocal())
                continue;
            if (card && !interface.name().startsWith(QLatin1String("docker")) &&
                !interface.name().startsWith(QLatin1String("virbr")))
                return ip.toString();
            if (fallback.isEmpty())
                fallback = ip.toString();
        }
    }
    if (!fallback.isEmpty())
        return fallback;
    return QStringLiteral("127.0.0.1");
}

QString PhoneServer::pageAddress() const {
    return QStringLiteral("http://%1:%2/?k=%3")
        .arg(pageHost(address_))
        .arg(port_)
        .arg(QString::fromLatin1(key()));
}

void PhoneServer::setPin(const HostPin& pin) {
    requests_.setPin(pin);
}

void PhoneServer::block(const QString& phone) {
    requests_.roster().block(phone);
    // closeSession() erases from sessions_, which would invalidate the loop's iterator, so the ids
    // are collected first. One phone may have several sockets open.
    std::vector<quint64> closing;
    for (const auto& [id, session] : sessions_)
        if (session.phone == phone)
            closing.push_back(id);
    for (quint64 id : closing)
        closeSession(id, 4403, QStringLiteral("blocked"));
    // Emitted even when the phone had no socket open, as dropSession() then reported nothing.
    emit phonesChanged();
}

std::vector<PhoneInfo> PhoneServer::phones() const {
    return requests_.roster().phones();
}

void PhoneServer::setLibrary(int generation, std::shared_ptr<const search::LibraryRows> rows,
                             std::shared_ptr<const search::SearchIndex> index) {
    search_->setLibrary(generation, std::move(rows), std::move(index));
}

bool PhoneServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const HttpRequest exchange = requestOf(request, socket);
    if (isUpgrade(exchange)) {
        // Refused here, the server answers it in missingHandler() and upgrades nothing.
        if (int(sessions_.size()) >= kMaxSessions || !requests_.upgradeAllowed(exchange, now()))
            return false;
        // No response is written for an accepted upgrade: the WebSocket handshake is the answer.
        ConnectionGuard::upgraded(socket);
        return true;
    }
    const HttpReply reply = requests_.handle(exchange, now());
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(statusCode(reply.status));
    if (!reply.contentType.isEmpty())
        responder.writeHeader("Content-Type", reply.contentType);
    for (const auto& [name, value] : reply.headers)
        responder.writeHeader(name, value);
    // HEAD gets the length the body would have, though no body follows.
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    // The body, even an empty one, ends the headers.
    responder.writeBody(exchange.method == "HEAD" ? QByteArray() : reply.body);
    ConnectionGuard::answered(socket);
    return true;
}

void PhoneServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode::Forbidden);
    responder.writeHeader("Content-Length", "0");
    responder.writeHeader("Connection", "close");
    responder.writeBody(QByteArray());
    socket->disconnectFromHost();
}

void PhoneServer::acceptWebSockets() {
    // One signal may stand for several waiting sockets, so the queue is emptied.
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
        if (!socket)
            continue;
        // Counts up from 1 without repeating, which lets handlers and searches name a session even
        // after it is gone.
        const quint64 id = ++lastSession_;
        socket->setMaxAllowedIncomingFrameSize(PhoneRequests::kLongestMessage);
        socket->setMaxAllowedIncomingMessageSize(PhoneRequests::kLongestMessage);
        QWebSocket* raw = socket.get();
        // Having `this` as the receiver is what lets disconnect(this) cut these handlers later.
        connect(raw, &QWebSocket::textMessageReceived, this,
                [this, id](const QString& message) { socketMessage(id, message); });
        connect(raw, &QWebSocket::binaryMessageReceived, this,
                [this, id] { closeSession(id, 4400, QStringLiteral("text only")); });
        connect(raw, &QWebSocket::pong, this, [this, id] {
            if (const auto found = sessions_.find(id); found != sessions_.end())
                found->second.heardMs = now();
        });
        connect(raw, &QWebSocket::disconnected, this, [this, id] { dropSession(id); });
        Session session;
        session.address = addressText(raw->peerAddress());
        session.openedMs = now();
        session.heardMs = session.openedMs;
        session.socket = std::move(socket);
        sessions_.emplace(id, std::move(session));
    }
}

void PhoneServer::socketMessage(quint64 id, const QString& message) {
    const auto found = sessions_.find(id);
    if (found == sessions_.end())
        return;
    Session& session = found->second;
    // Messages count as signs of life just as pongs do, so a phone that keeps talking is not
    // pinged.
    session.heardMs = now();
    const QByteArray bytes = message.toUtf8();
    if (session.phone.isEmpty()) {
        const PhoneRequests::Greeting greeting = requests_.greet(bytes, session.address, now());
        if (greeting.phone.isEmpty()) {
            // This erases the session, so `session` and `found` must not be used afterwards.
            closeSession(id, greeting.closeCode, greeting.reason);
            return;
        }
        session.phone = greeting.phone;
        // Remembering the state sent here keeps push() from repeating it while nothing changes for
        // this phone.
        session.lastState = requests_.stateFor(session.phone, room_.snapshot());
        session.socket->sendTextMessage(QString::fromUtf8(session.lastState));
        if (!greetedOnce_) {
            greetedOnce_ = true;
            emit firstPhoneConnected();
        }
        return;
    }
    // The session id, not the phone, is the asker, so two pages open on one phone each get their
    // own answers.
    if (const auto ask = requests_.message(session.phone, bytes, now()))
        search_->ask(id, ask->sequence, ask->text);
}

void PhoneServer::closeSession(quint64 id, int code, const QString& reason) {
    const auto found = sessions_.find(id);
    if (found == sessions_.end())
        return;
    // The codes lie in the 4000 to 4999 range that WebSocket leaves to applications, hence the
    // cast. close() may emit disconnected() at once and drop the session; the call below then
    // finds nothing and returns.
    found->second.socket->close(QWebSocketProtocol::CloseCode(code), reason);
    dropSession(id);
}

void PhoneServer::dropSession(quint64 id) {
    const auto found = sessions_.find(id);
    if (found == sessions_.end())
        return;
    search_->forget(id);
    // Taken out of the unique_ptr so that erase() below leaves the socket alive.
    QWebSocket* socket = found->second.socket.release();
    socket->disconnect(this);
    // It may be the sender of the signal that got here.
    socket->deleteLater();
    // Copied because erase() destroys the session. Erasing comes before the signal, so that
    // listeners of phonesChanged() find openSockets() already lowered.
    const QString phone = found->second.phone;
    sessions_.erase(found);
    if (!phone.isEmpty()) {
        requests_.roster().connected(phone, -1);
        emit phonesChanged();
    }
}

// Runs every 5 s, so limits take effect up to that much late. A socket that has not greeted closes
// once it is more than 10 s old, pongs or not. A greeted phone is pinged at each sweep after more
// than 15 s of silence and closed after more than 75 s: last heard at 0, with sweeps on multiples
// of 5 s, it is pinged from 20 s on and closed at 80 s.
void PhoneServer::sweep() {
    const qint64 at = now();
    requests_.prune(at);
    std::vector<quint64> silent;
    for (auto& [id, session] : sessions_) {
        if (session.phone.isEmpty() ? at - session.openedMs > kGreetingMs
                                    : at - session.heardMs > kSilentMs)
            silent.push_back(id);
        else if (!session.phone.isEmpty() && at - session.heardMs > kPingMs / 2)
            session.socket->ping();
    }
    for (quint64 id : silent)
        closeSession(id, 4408, QStringLiteral("silent"));
}

void PhoneServer::roomChanged() {
    // A running timer is not restarted, or a steady stream of changes would keep putting the push
    // off. Changes at 0, 5 and 10 ms share one push at 15 ms.
    if (!pushTimer_.isActive())
        pushTimer_.start();
}

void PhoneServer::push() {
    // One snapshot serves all phones, so they are told of the same moment.
    const RoomSnapshot snapshot = room_.snapshot();
    QSet<quint64> rows;
    for (const QueueRow& row : snapshot.upcoming)
        rows.insert(row.id);
    // The playing row is not among the ones that start next, so it is added here for the roster to
    // keep.
    if (snapshot.nowRow != 0)
        rows.insert(snapshot.nowRow);
    requests_.roster().keepRows(rows);
    for (auto& [id, session] : sessions_) {
        if (session.phone.isEmpty())
            continue;
        // States are built per phone and compared as bytes, so a phone whose view is unchanged
        // gets no message.
        QByteArray state = requests_.stateFor(session.phone, snapshot);
        if (state == session.lastState)
            continue;
        session.lastState = std::move(state);
        session.socket->sendTextMessage(QString::fromUtf8(session.lastState));
    }
}

}  // namespace reelvista::phone
