#include "playback/VideoWindow.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace reelvista::playback {

VideoWindow::VideoWindow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setMouseTracking(true);  // DVD menu buttons light up under the pointer
    setMinimumSize(16, 16);
}

quintptr VideoWindow::videoHandle() {
    return static_cast<quintptr>(winId());
}

void VideoWindow::paintEvent(QPaintEvent*) {
    // Without a paint engine the window system paints; the sink redraws on expose.
    emit resized();
}

void VideoWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit resized();
}

void VideoWindow::mouseDoubleClickEvent(QMouseEvent*) {
    emit doubleClicked();
}

void VideoWindow::mouseMoveEvent(QMouseEvent* event) {
    emit pointerMoved(event->position().toPoint());
}

void VideoWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit pointerReleased(event->position().toPoint());
}

void VideoWindow::setFullScreenVideo(bool on, QScreen* screen) {
    if (on == fullScreen_)
        return;
    if (on) {
        home_ = parentWidget();
        auto* layout = home_ ? qobject_cast<QBoxLayout*>(home_->layout()) : nullptr;
        homeIndex_ = layout ? layout->indexOf(this) : -1;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
        if (screen) {
            setScreen(screen);
            setGeometry(screen->geometry());
        }
        showFullScreen();
    } else {
        setParent(home_);
        setWindowFlags(Qt::Widget);
        if (auto* layout = home_ ? qobject_cast<QBoxLayout*>(home_->layout()) : nullptr)
            layout->insertWidget(qMax(0, homeIndex_), this);
        show();
    }
    fullScreen_ = on;
    emit videoHandleChanged(videoHandle());
}

}  // namespace reelvista::playback
