#include "playback/VideoWindow.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <functional>

#include "playback/VideoOutput.h"

namespace reelvista::playback {

// A native window of its own over the video window, for a sink to draw into. It takes no
// input: clicks, the pointer and keys go to the video window beneath. Whenever its size
// changes or part of it is uncovered, the sink is asked to draw again.
class VideoSurface : public QWindow {
  public:
    explicit VideoSurface(std::function<void()> redraw) : redraw_(std::move(redraw)) {
        setFlag(Qt::WindowTransparentForInput);
    }

  protected:
    void exposeEvent(QExposeEvent*) override {
        if (isExposed())
            redraw_();
    }
    void resizeEvent(QResizeEvent*) override { redraw_(); }

  private:
    std::function<void()> redraw_;
};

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
        if (output_->kind() == VideoOutputKind::Overlay) {
            makeSurface();
            output_->setWindowHandle(surface_->winId());
            connect(output_, &VideoOutput::drawingChanged, this, &VideoWindow::showDrawing);
        }
        showDrawing(output_->showsInWindow());
    }
    update();
}

void VideoWindow::makeSurface() {
    if (surface_)
        return;
    // The sink asks the X server for the window's size when it draws again: the toolkit's
    // change of that size reaches the server first.
    surface_ = new VideoSurface([this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (output_)
                    output_->expose();
            },
            Qt::QueuedConnection);
    });
    embedSurface(false);
}

void VideoWindow::embedSurface(bool visible) {
    surfaceBox_ = QWidget::createWindowContainer(surface_, this);
    surfaceBox_->setObjectName(QStringLiteral("VideoSurface"));
    surfaceBox_->setAttribute(Qt::WA_TransparentForMouseEvents);
    surfaceBox_->setFocusPolicy(Qt::NoFocus);
    surfaceBox_->setGeometry(rect());
    surfaceBox_->setVisible(visible);
}

bool VideoWindow::takeSurfaceOut() {
    if (!surfaceBox_)
        return false;
    // The native window leaves its container whole, keeping its id: the sink goes on drawing
    // into it, unseen until it is embedded again.
    const bool visible = surfaceBox_->isVisible();
    surfaceBox_->hide();  // not a top-level window of its own for a moment
    surface_->setParent(nullptr);
    delete surfaceBox_;
    surfaceBox_ = nullptr;
    return visible;
}

void VideoWindow::showDrawing(bool drawing) {
    if (surfaceBox_)
        surfaceBox_->setVisible(drawing);
    if (drawing)
        lastDrawnBySink_ = true;
    update();
}

quint64 VideoWindow::paintedFrames() const {
    return paintedFrames_ + (output_ ? output_->framesDrawn() : 0);
}

QRect VideoWindow::lastPictureRect() const {
    if (!output_ || !lastDrawnBySink_)
        return lastPictureRect_;
    return pictureRect(size(), output_->drawnPictureShape());
}

void VideoWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The sink's window covers this one from its first picture on; black until then.
    const bool drawnBySink = output_ && output_->drawsIntoWindow();
    const VideoFrame frame = output_ && !drawnBySink ? output_->takeFrame() : VideoFrame{};
    if (frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The picture's place follows from the picture the stream gives; the sink scales each
    // picture to that place, and such a picture is copied as it is. One of another size (the
    // window was resized and the next picture is not there yet) is scaled here.
    const QRect target = pictureRect(size(), frame.picture);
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
    lastDrawnBySink_ = false;
}

void VideoWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (surfaceBox_)
        surfaceBox_->setGeometry(rect());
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
    // A window with a native child would be made at once, before its place is known; the
    // sink's surface comes back once the window is up where it belongs.
    const bool drawing = takeSurfaceOut();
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
    if (surface_)
        embedSurface(drawing);
    fullScreen_ = on;
    emit fullScreenChanged(on);
}

}  // namespace reelvista::playback
