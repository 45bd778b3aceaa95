#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QWebSocket>

#include <map>
#include <memory>

namespace reelvista::test {

// Debian's chromium, headless, driven over its DevTools protocol with Qt's own WebSocket: one
// browser, and pages in contexts of their own (each with its own storage, as two phones).
class HeadlessBrowser {
  public:
    HeadlessBrowser();
    ~HeadlessBrowser();

    // False, with the reason in problem(), when the browser did not start.
    bool start();
    const QString& problem() const { return problem_; }

    // Opens the address in a new context; the page's session, or empty when it failed.
    QString openPage(const QString& url);
    // Runs the script in the page and gives its value (a promise is awaited).
    QVariant evaluate(const QString& session, const QString& script);
    // Types the text into whatever has the focus, as a keyboard would.
    void insertText(const QString& session, const QString& text);

  private:
    QJsonObject call(const QString& method, const QJsonObject& params = {},
                     const QString& session = {});

    QProcess process_;
    QTemporaryDir profile_;
    QWebSocket socket_;
    QString problem_;
    int lastId_ = 0;
    std::map<int, QJsonObject> answers_;
};

}  // namespace reelvista::test
