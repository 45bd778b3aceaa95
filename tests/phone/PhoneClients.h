#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QWebSocket>

#include <memory>

#include "tests/support/TestSupport.h"

namespace reelvista::test {

// Status 0 means that no HTTP answer came. json() gives an empty object when the body is not a
// JSON object.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Qt's own HTTP client against the page's server on 127.0.0.1.
class PhoneHttp {
  public:
    explicit PhoneHttp(quint16 port) : port_(port) {}

    // The reply belongs to the caller, who hands it to finish(). A GET ignores the body.
    QNetworkReply* start(const QByteArray& method, const QString& path, const QByteArray& key,
                         const QByteArray& phone, const QByteArray& body = "{}",
                         const QList<QPair<QByteArray, QByteArray>>& extra = {}) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // Tests for null, not for empty: a null key or phone leaves its header out, while an empty
        // one is still set, so both cases can be tried.
        if (!key.isNull())
            request.setRawHeader("X-Reelvista-Key", key);
        if (!phone.isNull())
            request.setRawHeader("X-Reelvista-Phone", phone);
        // Set last, so an extra header replaces one of the same name from above.
        for (const auto& [name, value] : extra)
            request.setRawHeader(name, value);
        return method == "GET" ? manager_.get(request)
                               : manager_.sendCustomRequest(request, method, body);
    }
    // Takes over the reply and deletes it on both ways out, so the pointer must not be used
    // afterwards. A reply that finished without an HTTP status, as when the connection failed,
    // also gives 0.
    static HttpAnswer finish(QNetworkReply* reply) {
        std::unique_ptr<QNetworkReply> owned(reply);
        if (!waitUntil([&] { return reply->isFinished(); }))
            return {};
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->readAll()};
    }
    HttpAnswer send(const QByteArray& method, const QString& path, const QByteArray& key,
                    const QByteArray& phone, const QByteArray& body = "{}",
                    const QList<QPair<QByteArray, QByteArray>>& extra = {}) {
        return finish(start(method, path, key, phone, body, extra));
    }

  private:
    quint16 port_;
    // Replies are children of the manager and go with it, so finish them while this object lives.
    QNetworkAccessManager manager_;
};

// Qt's own WebSocket client as a phone: it greets with the key and keeps what it is sent.
class PhoneSocket {
  public:
    // The handlers are connected before open(), so no message or close is missed. Opening goes on
    // after the constructor returns, so call waitOpen() before sending anything.
    PhoneSocket(quint16 port, QByteArray phone, const QString& origin = {})
        : socket_(origin), phone_(std::move(phone)) {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived,
                         [this](const QString& message) { messages << message; });
        QObject::connect(&socket_, &QWebSocket::disconnected, [this] { closed = true; });
        socket_.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    }
    // A close also ends the wait, so the state is looked at once more to tell an open socket from
    // a closed one.
    bool waitOpen() {
        return waitUntil(
                   [&] { return socket_.state() == QAbstractSocket::ConnectedState || closed; }) &&
               socket_.state() == QAbstractSocket::ConnectedState;
    }
    // The JSON is pieced together without escaping, so the key and the phone must hold no quote or
    // backslash.
    void greet(const QByteArray& key) {
        socket_.sendTextMessage(
            QString::fromUtf8(R"({"t":"hello","key":")" + key + R"(","phone":")" + phone_ + "\"}"));
    }
    void send(const QString& message) { socket_.sendTextMessage(message); }
    // The last message of that type, once one has come.
    QJsonObject last(const QString& type) const {
        // Goes from the newest back. A message that is not a JSON object parses to an empty one
        // and is passed over.
        for (qsizetype i = messages.size() - 1; i >= 0; --i) {
            const QJsonObject object = QJsonDocument::fromJson(messages.at(i).toUtf8()).object();
            if (object.value("t").toString() == type)
                return object;
        }
        return {};
    }
    QWebSocket& socket() { return socket_; }
    const QByteArray& phone() const { return phone_; }

    // last() removes nothing, so a message from earlier in the test still answers for its type.
    QStringList messages;
    bool closed = false;

  private:
    QWebSocket socket_;
    QByteArray phone_;
};

// Pads on the left to 32 characters: phoneId(7) is 31 times 'p' and then "7". Different numbers
// give different ids.
inline QByteArray phoneId(int n) {
    return QByteArray::number(n).rightJustified(32, 'p');
}

}  // namespace reelvista::test
