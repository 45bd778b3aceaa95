/*
 * Drives a chromium process over its DevTools WebSocket, so that tests can use a page in a real
 * browser. start() must succeed first: it launches the process, learns the endpoint from its error
 * output and connects the socket. Every later command goes through call(), which sends a numbered
 * message and waits until the handler set up in the constructor has filed the answer under that
 * number. openPage gives the session that evaluate and insertText then use to reach their page.
 */
#include "tests/phone/HeadlessBrowser.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include "tests/support/TestSupport.h"

namespace reelvista::test {

using namespace std::chrono_literals;

// Only answers to commands carry an id. DevTools events have none and are dropped, so answers_
// does not fill up with them.
HeadlessBrowser::HeadlessBrowser() {
    QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (message.contains("id"))
            answers_[message.value("id").toInt()] = message;
    });
}

// The process is waited for here because the members go next, and profile_ removes its folder
// before process_ is destroyed. A browser still running then would lose its profile under its
// feet. It gets five seconds to end by itself before it is killed.
HeadlessBrowser::~HeadlessBrowser() {
    socket_.close();
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

bool HeadlessBrowser::start() {
    if (!profile_.isValid()) {
        problem_ = "no folder for the browser's profile";
        return false;
    }
    // Root needs --no-sandbox; the rest keeps a headless browser from reaching out or waiting.
    process_.start("chromium", {"--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                "--no-default-browser-check", "--disable-extensions",
                                "--disable-background-networking", "--disable-component-update",
                                "--disable-sync", "--password-store=basic", "--use-mock-keychain",
                                "--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1",
                                "--user-data-dir=" + profile_.path(), "about:blank"});
    if (!process_.waitForStarted(10000)) {
        problem_ = "chromium did not start: " + process_.errorString();
        return false;
    }
    // With debugging port 0 the browser picks a port itself, so its address has to be read from
    // what it prints.
    QString endpoint;
    QByteArray said;
    const QRegularExpression listening("DevTools listening on (ws://\\S+)");
    waitUntil(
        [&] {
            // The output comes in pieces and is gathered, so the match runs over all of it and a
            // failure can quote its beginning.
            said += process_.readAllStandardError();
            const auto match = listening.match(QString::fromUtf8(said));
            if (match.hasMatch())
                endpoint = match.captured(1);
            // A browser that has exited ends the wait early; the endpoint is then still empty and
            // is reported below.
            return !endpoint.isEmpty() || process_.state() == QProcess::NotRunning;
        },
        30s);
    if (endpoint.isEmpty()) {
        problem_ = "chromium did not open its DevTools port: " + QString::fromUtf8(said.left(2000));
        return false;
    }
    socket_.open(QUrl(endpoint));
    if (!waitUntil([&] { return socket_.state() == QAbstractSocket::ConnectedState; })) {
        problem_ = "the DevTools socket did not open";
        return false;
    }
    return true;
}

// Gives the whole answer, with the command's own data under "result". When none comes within 30
// seconds, answers_[id] makes an empty object, so callers see missing fields and not an error.
QJsonObject HeadlessBrowser::call(const QString& method, const QJsonObject& params,
                                  const QString& session) {
    const int id = ++lastId_;
    QJsonObject message{{"id", id}, {"method", method}, {"params", params}};
    // Without a session the command is for the browser itself, as the Target commands in openPage
    // are.
    if (!session.isEmpty())
        message.insert("sessionId", session);
    socket_.sendTextMessage(
        QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    waitUntil([&] { return answers_.count(id) > 0; }, 30s);
    const QJsonObject answer = answers_[id];
    answers_.erase(id);
    return answer;
}

// Each step needs the id from the one before: context, then target, then session. "flatten" lets
// the page's traffic share this socket, told apart by the session id. A step that fails reads as
// an empty string.
QString HeadlessBrowser::openPage(const QString& url) {
    const QString context = call("Target.createBrowserContext")
                                .value("result")
                                .toObject()
                                .value("browserContextId")
                                .toString();
    const QString target =
        call("Target.createTarget", {{"url", url}, {"browserContextId", context}})
            .value("result")
            .toObject()
            .value("targetId")
            .toString();
    if (target.isEmpty())
        return {};
    return call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}})
        .value("result")
        .toObject()
        .value("sessionId")
        .toString();
}

// The value lies two results deep: the outer one is the command's reply, the inner one describes
// what the script gave. returnByValue asks for the value itself and not a handle to it. Without an
// answer the missing fields end in an invalid QVariant.
QVariant HeadlessBrowser::evaluate(const QString& session, const QString& script) {
    const QJsonObject answer =
        call("Runtime.evaluate",
             {{"expression", script}, {"returnByValue", true}, {"awaitPromise", true}}, session);
    return answer.value("result").toObject().value("result").toObject().value("value").toVariant();
}

void HeadlessBrowser::insertText(const QString& session, const QString& text) {
    call("Input.insertText", {{"text", text}}, session);
}

}  // namespace reelvista::test
