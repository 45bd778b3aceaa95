// The video area and the real media graph in a window of their own, driven line by line on
// standard input by the tests and benchmarks that need a display server of their own (two
// monitors under Xorg, Wayland under weston). Each command answers one line, after "probe: "
// (libraries print on standard output too):
//   play PATH      renders and plays the file: "played 1", or "played 0 REASON"
//   dvd PATH       the same with a DVD; the pointer over the video then works its menus
//   do HANDLER     runs the command of that handler name: "done"
//   state          "state fullscreen=F window=X,Y,W,H picture=X,Y,W,H screen=NAME screens=N
//                  painted=P delivered=D box=B xid=X over=O title=T drawn=R" (X: the native
//                  window of the video's top-level window, 0 where there is none; O: the
//                  pointer is over a DVD menu button; T: a DVD title plays; R: pictures the
//                  sink drew into the window itself)
//   frames N       waits until N more pictures are painted: "frames 1 MS" or "frames 0 MS"
//   timed HANDLER  runs the command and answers the time to the first picture painted
//                  afterwards: "timed MS" (-1 when none came within 5 s)
//   closebox       closes the missing-monitor box: "done"
//   shot PATH      saves what the screen shows as a PNG file: "shot 1", or "shot 0"
//   release        lets the graph's pipeline go, as between two items: "done"
//   quit           ends the program
// The window is 640 x 480 with the video right of a 200-pixel margin; with --fill it fills
// the screen, so a compositor's screenshot shows the video at a known place.
#include <gst/gst.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>

#include <unistd.h>

#include "app/Commands.h"
#include "app/VideoArea.h"
#include "playback/GstMediaGraph.h"
#include "playback/VideoOutput.h"
#include "playback/VideoWindow.h"
#include "playback/dvd/GstDvdNavigation.h"

using reelvista::app::Command;
using reelvista::app::commandNamed;
using reelvista::app::Commands;
using reelvista::app::VideoArea;
using reelvista::playback::GstMediaGraph;
using reelvista::playback::VideoWindow;

namespace {

constexpr qint64 kFrameWaitMs = 5000;

void answer(const QString& line) {
    std::fputs(qPrintable(QStringLiteral("probe: ") + line + u'\n'), stdout);
    std::fflush(stdout);
}

QString rectText(const QRect& rect) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

class Probe : public QObject {
  public:
    explicit Probe(bool fill) {
        window_.setWindowTitle(QStringLiteral("Reelvista video probe"));
        window_.resize(640, 480);
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(200, 0, 0, 0);
        auto* playPanel = new QWidget(&window_);
        layout->addWidget(playPanel);
        commands_.add(Command::Btn_PlayClick, [this] { graph_.play(); });
        commands_.add(Command::Menu_DVD_PauseClick, [this] { graph_.pause(); });
        area_ = new VideoArea(playPanel, commands_, graph_);
        video_ = window_.findChild<VideoWindow*>(QStringLiteral("VideoBox"));
        if (fill) {
            // Without a window manager X11 leaves the placing to the program.
            window_.setGeometry(QGuiApplication::primaryScreen()->geometry());
            window_.showFullScreen();
        } else
            window_.show();
        connect(&graph_, &GstMediaGraph::renderFinished, this, [this](bool rendered) {
            if (rendered && graph_.play())
                answer(QStringLiteral("played 1"));
            else
                answer(QStringLiteral("played 0 ") + graph_.errorText());
        });
        // As the DVD menus of the main window do.
        connect(video_, &VideoWindow::pointerMoved, this, [this](QPoint at) {
            if (auto* dvd = graph_.dvdNavigation())
                dvd->pointerMoved(at, video_->size());
        });
        connect(video_, &VideoWindow::pointerReleased, this, [this](QPoint at) {
            if (auto* dvd = graph_.dvdNavigation())
                dvd->pointerClicked(at, video_->size());
        });
        connect(&waitTimer_, &QTimer::timeout, this, &Probe::checkWait);
        waitTimer_.setInterval(5);
    }
    ~Probe() override {
        delete area_;
        graph_.setActive(false);
    }

    void run(const QString& line) {
        const QString command = line.section(u' ', 0, 0);
        const QString argument = line.section(u' ', 1);
        if (command == QLatin1String("play") || command == QLatin1String("dvd")) {
            // The path tells a DVD from a file.
            graph_.renderFile(argument);
        } else if (command == QLatin1String("do")) {
            if (const auto named = commandNamed(argument))
                commands_.trigger(*named);
            answer(QStringLiteral("done"));
        } else if (command == QLatin1String("state")) {
            answer(state());
        } else if (command == QLatin1String("frames")) {
            waitFor(video_->paintedFrames() + argument.toULongLong(), [](bool came, qint64 ms) {
                answer(QStringLiteral("frames %1 %2").arg(came ? 1 : 0).arg(ms));
            });
        } else if (command == QLatin1String("timed")) {
            const quint64 painted = video_->paintedFrames();
            waitFor(painted + 1, [](bool came, qint64 ms) {
                answer(QStringLiteral("timed %1").arg(came ? ms : -1));
            });
            if (const auto named = commandNamed(argument))
                commands_.trigger(*named);
        } else if (command == QLatin1String("closebox")) {
            if (auto* box = window_.findChild<QMessageBox*>(QStringLiteral("NoSecondMonitorBox")))
                box->close();
            answer(QStringLiteral("done"));
        } else if (command == QLatin1String("shot")) {
            QScreen* screen = QGuiApplication::primaryScreen();
            const bool saved = screen && screen->grabWindow(0).save(argument, "PNG");
            answer(QStringLiteral("shot %1").arg(saved ? 1 : 0));
        } else if (command == QLatin1String("release")) {
            graph_.setActive(false);
            answer(QStringLiteral("done"));
        } else if (command == QLatin1String("quit")) {
            QCoreApplication::quit();
        } else {
            answer(QStringLiteral("unknown ") + command);
        }
    }

  private:
    QString state() {
        const QRect window(video_->mapToGlobal(QPoint(0, 0)), video_->size());
        QScreen* screen = video_->screen();
        const auto* box = window_.findChild<QMessageBox*>(QStringLiteral("NoSecondMonitorBox"));
        const auto* dvd =
            dynamic_cast<reelvista::playback::dvd::GstDvdNavigation*>(graph_.dvdNavigation());
        return QStringLiteral(
                   "state fullscreen=%1 window=%2 picture=%3 screen=%4 screens=%5 painted=%6 "
                   "delivered=%7 box=%8 xid=%9 over=%10 title=%11 drawn=%12")
            .arg(video_->isFullScreenVideo() ? 1 : 0)
            .arg(rectText(window), rectText(video_->lastPictureRect()),
                 screen ? screen->name() : QStringLiteral("-"))
            .arg(QGuiApplication::screens().size())
            .arg(video_->paintedFrames())
            .arg(graph_.videoOutput().framesDelivered())
            .arg(box && box->isVisible() ? 1 : 0)
            .arg(quint64(video_->window()->internalWinId()))
            .arg(dvd && dvd->pointerOverButton() ? 1 : 0)
            .arg(dvd && dvd->inTitle() ? 1 : 0)
            .arg(graph_.videoOutput().framesDrawn());
    }

    void waitFor(quint64 painted, std::function<void(bool, qint64)> done) {
        wantedFrames_ = painted;
        waitDone_ = std::move(done);
        clock_.start();
        waitTimer_.start();
    }

    void checkWait() {
        const bool came = video_->paintedFrames() >= wantedFrames_;
        if (!came && clock_.elapsed() < kFrameWaitMs)
            return;
        waitTimer_.stop();
        auto done = std::move(waitDone_);
        done(came, clock_.elapsed());
    }

    GstMediaGraph graph_;
    Commands commands_;
    QWidget window_;
    VideoArea* area_ = nullptr;
    VideoWindow* video_ = nullptr;
    QTimer waitTimer_;
    QElapsedTimer clock_;
    quint64 wantedFrames_ = 0;
    std::function<void(bool, qint64)> waitDone_;
};

}  // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    QApplication app(argc, argv);
    Probe probe(QCoreApplication::arguments().contains(QStringLiteral("--fill")));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &probe, [&] {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(chunk, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty())
                probe.run(line);
        }
    });
    answer(QStringLiteral("ready ") + QGuiApplication::platformName());
    return app.exec();
}
