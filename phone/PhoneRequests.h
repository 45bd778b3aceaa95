#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include "phone/HostPin.h"
#include "phone/HttpExchange.h"
#include "phone/PhoneRoster.h"
#include "phone/RateLimiter.h"
#include "phone/RoomControls.h"

class QJsonObject;

namespace reelvista::phone {

// The request page's rules, apart from any socket: the page's own files, the actions a phone
// asks for over HTTP, and the messages of its WebSocket. Everything but the page's files needs
// the access key of this period (in the header "X-Reelvista-Key", or in the WebSocket's first
// message, never in a cookie); a request from another site's page is refused by its Origin; a
// phone is known by the random id its browser keeps ("X-Reelvista-Phone"). Without the host's
// PIN a phone may add songs, move up and remove its own rows, and change the channel and the
// key; with it (or when no PIN is set) also skip, pause, change the volume and remove or move
// anyone's rows. Songs are named by the search's ids, never by a path.
class PhoneRequests {
  public:
    static constexpr qsizetype kLongestBody = 4096;
    static constexpr qsizetype kLongestMessage = 4096;
    static constexpr qsizetype kLongestQuery = 200;
    // The rows of the list a phone is shown; it is told how many more there are.
    static constexpr int kShownRows = 200;

    explicit PhoneRequests(RoomControls& room);

    // A new period of the page: a new key, and no phone known yet.
    void begin(const QByteArray& key, const HostPin& pin);
    const QByteArray& key() const { return key_; }
    // A changed PIN takes the host's rights from every phone.
    void setPin(const HostPin& pin);
    const HostPin& pin() const { return pin_; }
    PhoneRoster& roster() { return roster_; }
    const PhoneRoster& roster() const { return roster_; }
    // Whether the phone has the host's rights: it gave the PIN, or no PIN is set.
    bool mayHost(const QString& phone) const;

    HttpReply handle(const HttpRequest& request, qint64 nowMs);

    // A WebSocket upgrade may go on: its path is the page's socket and its Origin, if any, is
    // the page's own.
    bool upgradeAllowed(const HttpRequest& request, qint64 nowMs);

    struct Greeting {
        QString phone;  // empty when refused
        int closeCode = 0;
        QString reason;
    };
    // The WebSocket's first message: {"t":"hello","key":…,"phone":…}.
    Greeting greet(QByteArrayView message, const QString& address, qint64 nowMs);

    struct SearchAsk {
        qint64 sequence = 0;
        QString text;
    };
    // A later message of a greeted phone; a search it asks for, if any.
    std::optional<SearchAsk> message(const QString& phone, QByteArrayView message, qint64 nowMs);

    // Forgets the rates of senders that have been quiet long enough to be full again.
    void prune(qint64 nowMs);

    // What the phone is shown of the room: the state message its WebSocket receives.
    QByteArray stateFor(const QString& phone, const RoomSnapshot& snapshot) const;

    // After an action that changed the room or the phones.
    std::function<void()> roomChanged;
    std::function<void()> phonesChanged;

  private:
    HttpReply staticFile(const HttpRequest& request) const;
    HttpReply api(const HttpRequest& request, qint64 nowMs);
    HttpReply act(const QByteArray& action, const QString& phone, const QJsonObject& body,
                  qint64 nowMs);
    HttpReply moveOrRemove(const QString& phone, const QJsonObject& body, bool remove);
    HttpReply unlock(const QString& phone, const QString& address, const QJsonObject& body,
                     qint64 nowMs);
    bool originAllowed(const HttpRequest& request) const;
    QJsonObject stateObject(const QString& phone, const RoomSnapshot& snapshot) const;
    void changed();

    RoomControls& room_;
    QByteArray key_;
    HostPin pin_;
    PhoneRoster roster_;
    RateLimiter perAddress_;
    RateLimiter perPhone_;
    RateLimiter searches_;
    RateLimiter unlocks_;
    RateLimiter unlocksPerAddress_;
};

}  // namespace reelvista::phone
