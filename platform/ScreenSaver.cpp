/*
 * Asks the session bus to hold the screen saver off, and hands that hold back later. The request
 * is asynchronous: its reply brings a cookie, which the release must name. wanted_ keeps the
 * latest wish, so a reply that arrives after release() is answered with UnInhibit at once.
 */
#include "platform/ScreenSaver.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <malloc.h>

namespace reelvista::platform {

namespace {

QDBusMessage screenSaverCall(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

}  // namespace

ScreenSaver::~ScreenSaver() {
    release();
}

void ScreenSaver::inhibit() {
    wanted_ = true;
    // At most one request or cookie at a time. While a reply is on its way, a new inhibit() only
    // renews the wish, and that reply then keeps its cookie.
    if (cookie_ || pending_)
        return;
    if (!bus_.isConnected())
        return;
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("Reelvista") << QStringLiteral("正在播放");
    pending_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                pending_ = false;
                QDBusPendingReply<uint> reply = *finished;
                // pending_ is already clear and no cookie is held, so the next inhibit() asks
                // again.
                if (reply.isError())
                    return;
                if (wanted_)
                    cookie_ = reply.value();
                else
                    sendRelease(reply.value());
            });
}

void ScreenSaver::release() {
    wanted_ = false;
    if (!cookie_)
        return;
    sendRelease(*cookie_);
    cookie_.reset();
}

void ScreenSaver::sendRelease(uint cookie) {
    if (!bus_.isConnected())
        return;
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << cookie;
    // Does not wait for an answer, so the destructor is not held up.
    bus_.call(call, QDBus::NoBlock);
}

void trimWorkingSet() {
    malloc_trim(0);
}

}  // namespace reelvista::platform
