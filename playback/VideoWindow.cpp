#include "playback/VideoWindow.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "playback/VideoOutput.h"

namespace reelvista::playback {

VideoWindow::VideoWindow(QWidget* parent) : QWidget(parent) {
    // Every paint covers the whole window, bars included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setMouseTracking(true);  // DVD menu buttons light up under the pointer
    setMinimumSize(16, 16);
}

void VideoWindow::setFrameSource(VideoOutput* output) {
    if (output_)
        disconnect(output_, nullptr, this, nullptr);
    output_ = output;
    if (output_)
        connect(output_, &VideoOutput::frameArrived, this, qOverload<>(&QWidget::update));
    update();
}

void VideoWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const VideoFrame frame = output_ ? output_->takeFrame() : VideoFrame{};
    const QRect target = frame.isNull() ? QRect()
                                        : pictureRect(size(), frame.image.size(),
                                                      frame.parNumerator, frame.parDenominator);
    if (target.isEmpty()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The bars only: the picture covers the rest.
    const QRegion bars = QRegion(rect()).subtracted(target);
    for (const QRect& bar : bars)
        painter.fillRect(bar, Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame.image);
    ++paintedFrames_;
    lastPictureRect_ = target;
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
    emit fullScreenChanged(on);
}

}  // namespace reelvista::playback
