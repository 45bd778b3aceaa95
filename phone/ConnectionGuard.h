#pragma once

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>

class QTcpSocket;

namespace reelvista::phone {

// A TCP server that bounds what each connection may cost before the HTTP server reads it: a
// number of connections, in all and per address; the bytes of one request (headers and body);
// the time a request may take to arrive; the time a connection may stay idle. A connection
// past a bound is answered 413 or 408, or closed. A connection upgraded to a WebSocket leaves
// these bounds to the WebSocket's own.
class ConnectionGuard : public QTcpServer {
    Q_OBJECT
  public:
    static constexpr int kMaxConnections = 256;
    static constexpr int kMaxConnectionsPerAddress = 96;
    static constexpr qint64 kLongestRequest = 16 * 1024;
    static constexpr int kRequestMs = 10000;
    static constexpr int kIdleMs = 30000;

    explicit ConnectionGuard(QObject* parent = nullptr);

    // The request on the socket was answered: the next one starts counting.
    static void answered(QTcpSocket* socket);
    // The socket became a WebSocket.
    static void upgraded(QTcpSocket* socket);

    int connections() const { return connections_; }

  protected:
    void incomingConnection(qintptr descriptor) override;

  private:
    void closed(const QHostAddress& address);

    int connections_ = 0;
    QHash<QHostAddress, int> perAddress_;
};

}  // namespace reelvista::phone
