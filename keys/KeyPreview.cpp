#include "keys/KeyPreview.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace reelvista::keys {

KeyPreview::KeyPreview(Accepts accepts, Handler handler, QObject* parent)
    : QObject(parent), accepts_(std::move(accepts)), handler_(std::move(handler)) {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    // A stroke reaches the window first and is then passed to the focused control; taking it
    // at the window sees each stroke once, before any control.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    auto* window = static_cast<QWindow*>(watched);
    if (!accepts_(window))
        return false;
    return handler_(translateKey(*static_cast<QKeyEvent*>(event), QGuiApplication::mouseButtons()));
}

}  // namespace reelvista::keys
