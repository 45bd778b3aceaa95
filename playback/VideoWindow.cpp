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
    if (output_) {
        connect(output_, &VideoOutput::frameArrived, this, qOverload<>(&QWidget::update));
        output_->setShownArea(deviceSize());
    }
    update();
}

void VideoWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const VideoFrame frame = output_ ? output_->takeFrame() : VideoFrame{};
    if (frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The picture's place follows from the picture the stream gives; the sink scales each
    // picture to that place, and such a picture is copied as it is. One of another size (the
    // window was resized and the next picture is not there yet) is scaled here.
    const QRect target = pictureRect(size(), frame.pictureSize, frame.pictureParNumerator,
                                     frame.pictureParDenominator);
    QImage image = frame.image;
    const bool scaledBySink = image.size() == deviceSize(target.size());
    if (scaledBySink)
        image.setDevicePixelRatio(devicePixelRatioF());
    if (target.isEmpty()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The bars only: the picture covers the rest.
    const QRegion bars = QRegion(rect()).subtracted(target);
    for (const QRect& bar : bars)
        painter.fillRect(bar, Qt::black);
    if (scaledBySink) {
        painter.drawImage(target.topLeft(), image);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !frame.sharp);
        painter.drawImage(target, image);
    }
    ++paintedFrames_;
    lastPictureRect_ = target;
}

void VideoWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (output_)
        output_->setShownArea(deviceSize());
}

QSize VideoWindow::deviceSize(QSize logical) const {
    return (QSizeF(logical) * devicePixelRatioF()).toSize();
}

QSize VideoWindow::deviceSize() const {
    return deviceSize(size());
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
