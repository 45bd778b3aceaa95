#pragma once

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

#include "phone/PhoneRequests.h"
#include "search/LibraryRows.h"

class QWebSocket;

namespace reelvista::search {
class SearchIndex;
}

namespace reelvista::phone {

class ConnectionGuard;
class PhoneSearch;

// The request page's server for one period of being on: it listens from start() until it is
// destroyed, with an access key of its own. The page's files and its actions come over HTTP,
// the phones' searches and the room's changes over each phone's WebSocket; every change of the
// room reaches every phone within moments, whoever made it.
class PhoneServer : public QAbstractHttpServer {
    Q_OBJECT
  public:
    // How long a WebSocket may take to send its first message; how often phones are pinged and
    // how long one may leave a ping unanswered.
    static constexpr int kGreetingMs = 10000;
    static constexpr int kPingMs = 30000;
    static constexpr int kSilentMs = 75000;

    explicit PhoneServer(RoomControls& room, QObject* parent = nullptr);
    ~PhoneServer() override;

    // Listens on the port (0: any free one), on the named address or, when it is empty, on every
    // address of the machine. False with the reason in problem() when it cannot.
    bool start(quint16 port, const QString& address, const HostPin& pin);
    bool listening() const;
    quint16 port() const { return port_; }
    const QByteArray& key() const { return requests_.key(); }
    const QString& problem() const { return problem_; }
    // The address a phone opens: this machine's address on the home network, the port and the key.
    QString pageAddress() const;
    // The host part of that address: the named address, or the first address of the machine on
    // a network, or the loopback address when there is none.
    static QString pageHost(const QString& namedAddress);

    void setPin(const HostPin& pin);
    void block(const QString& phone);
    std::vector<PhoneInfo> phones() const;
    const PhoneRequests& requests() const { return requests_; }
    int openSockets() const { return int(sessions_.size()); }

    // The room changed: the phones are told.
    void roomChanged();
    // The library the window shows and its index, for the phones' searches.
    void setLibrary(int generation, std::shared_ptr<const search::LibraryRows> rows,
                    std::shared_ptr<const search::SearchIndex> index);

  signals:
    void phonesChanged();
    // A phone has greeted for the first time since the page was turned on.
    void firstPhoneConnected();

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

  private:
    struct Session {
        std::unique_ptr<QWebSocket> socket;
        QString phone;  // empty until it greeted
        QString address;
        qint64 openedMs = 0;
        qint64 heardMs = 0;
        QByteArray lastState;
    };

    qint64 now() const { return clock_.elapsed(); }
    void acceptWebSockets();
    void socketMessage(quint64 id, const QString& message);
    void closeSession(quint64 id, int code, const QString& reason);
    void dropSession(quint64 id);
    void sweep();
    void push();

    RoomControls& room_;
    PhoneRequests requests_;
    PhoneSearch* search_;
    ConnectionGuard* guard_ = nullptr;
    QString address_;
    quint16 port_ = 0;
    QString problem_;
    QElapsedTimer clock_;
    std::map<quint64, Session> sessions_;
    quint64 lastSession_ = 0;
    bool greetedOnce_ = false;
    QTimer pushTimer_;
    QTimer sweepTimer_;
};

}  // namespace reelvista::phone
