#include "phone/ConnectionGuard.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace reelvista::phone {

namespace {

constexpr int kLingerMs = 1000;

// What one connection has sent of the request under way; a child of its socket.
class SocketWatch : public QObject {
  public:
    SocketWatch(QTcpSocket* socket, int requestMs, int idleMs) : QObject(socket), socket_(socket) {
        setObjectName(QStringLiteral("SocketWatch"));
        requestTimer_.setSingleShot(true);
        requestTimer_.setInterval(requestMs);
        idleTimer_.setSingleShot(true);
        idleTimer_.setInterval(idleMs);
        connect(&requestTimer_, &QTimer::timeout, this, [this] { refuse("408 Request Timeout"); });
        connect(&idleTimer_, &QTimer::timeout, this, [this] { socket_->abort(); });
        // Connected before the HTTP server's own handler, so it runs first.
        connect(socket, &QIODevice::readyRead, this, &SocketWatch::arrived);
        idleTimer_.start();
    }

    void answered() {
        bytes_ = 0;
        requestTimer_.stop();
        if (!upgraded_)
            idleTimer_.start();
    }
    void upgraded() {
        upgraded_ = true;
        requestTimer_.stop();
        idleTimer_.stop();
        disconnect(socket_, &QIODevice::readyRead, this, &SocketWatch::arrived);
    }

  private:
    void arrived() {
        if (refused_) {
            socket_->read(socket_->bytesAvailable());
            return;
        }
        if (bytes_ == 0)
            requestTimer_.start();
        idleTimer_.stop();
        bytes_ += socket_->bytesAvailable();
        if (bytes_ > ConnectionGuard::kLongestRequest)
            refuse("413 Payload Too Large");
    }
    // The HTTP server reads nothing more of this connection: what came is dropped before it
    // reads it, and what comes later too, for a moment, so that the answer is not lost to a
    // reset of a connection closed with unread bytes; then it is closed.
    void refuse(const char* status) {
        if (refused_)
            return;
        refused_ = true;
        requestTimer_.stop();
        idleTimer_.stop();
        socket_->read(socket_->bytesAvailable());
        socket_->write(QByteArray("HTTP/1.1 ") + status +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        QTimer::singleShot(kLingerMs, socket_, &QTcpSocket::abort);
    }

    QTcpSocket* socket_;
    QTimer requestTimer_;
    QTimer idleTimer_;
    qint64 bytes_ = 0;
    bool refused_ = false;
    bool upgraded_ = false;
};

SocketWatch* watchOf(QTcpSocket* socket) {
    return socket ? socket->findChild<SocketWatch*>(QStringLiteral("SocketWatch"),
                                                    Qt::FindDirectChildrenOnly)
                  : nullptr;
}

}  // namespace

ConnectionGuard::ConnectionGuard(QObject* parent) : QTcpServer(parent) {}

void ConnectionGuard::answered(QTcpSocket* socket) {
    if (SocketWatch* watch = watchOf(socket))
        watch->answered();
}

void ConnectionGuard::upgraded(QTcpSocket* socket) {
    if (SocketWatch* watch = watchOf(socket))
        watch->upgraded();
}

void ConnectionGuard::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const QHostAddress address = socket->peerAddress();
    if (connections_ >= kMaxConnections ||
        perAddress_.value(address) >= kMaxConnectionsPerAddress) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++connections_;
    ++perAddress_[address];
    connect(socket, &QObject::destroyed, this, [this, address] { closed(address); });
    new SocketWatch(socket, kRequestMs, kIdleMs);
    // QTcpServer announces it once this returns.
    addPendingConnection(socket);
}

void ConnectionGuard::closed(const QHostAddress& address) {
    --connections_;
    if (--perAddress_[address] <= 0)
        perAddress_.remove(address);
}

}  // namespace reelvista::phone
