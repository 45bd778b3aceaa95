#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace reelvista::test {

// A program a test starts and ends: terminated, then killed, when the object goes.
class OwnedProcess {
  public:
    OwnedProcess() = default;
    ~OwnedProcess();
    OwnedProcess(const OwnedProcess&) = delete;
    OwnedProcess& operator=(const OwnedProcess&) = delete;

    QProcess& process() { return process_; }
    const QProcess& process() const { return process_; }
    bool running() const { return process_.state() == QProcess::Running; }

  private:
    QProcess process_;
};

// Runs a program to its end; false with the reason (its error output) when it fails.
bool runTool(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment, QString* why, QString* output = nullptr);

// An X server of its own on the dummy driver with two outputs side by side, monitor 0
// 1280 x 720 at (0, 0) and monitor 1 1024 x 768 at (1280, 0), managed by openbox.
class TwoMonitorX {
  public:
    static constexpr QRect kMonitor0{0, 0, 1280, 720};
    static constexpr QRect kMonitor1{1280, 0, 1024, 768};

    bool start(QString* why);
    // Monitor 1 plugged in (placed right of monitor 0) or pulled out.
    bool setMonitorOne(bool on, QString* why);
    // The environment of a client on this server.
    QProcessEnvironment clientEnvironment() const;

  private:
    QTemporaryDir work_;
    OwnedProcess server_;
    OwnedProcess windowManager_;
    QString display_;
};

// Xvfb of its own, one 1280 x 720 screen, no window manager.
class PlainX {
  public:
    // One 1280 x 720 screen of that many bits a pixel.
    bool start(QString* why, int depth = 24);
    QProcessEnvironment clientEnvironment() const;
    qint64 pid() const { return server_.process().processId(); }

  private:
    OwnedProcess server_;
    QString display_;
};

// A headless Wayland compositor of its own with the desktop shell, one 1280 x 720 output.
class HeadlessWeston {
  public:
    static constexpr QSize kOutput{1280, 720};

    bool start(QString* why);
    QProcessEnvironment clientEnvironment() const;
    // What the output shows now.
    QImage screenshot(QString* why);
    qint64 pid() const { return compositor_.process().processId(); }

  private:
    QTemporaryDir work_;
    OwnedProcess compositor_;
    QString socket_;
};

// What the probe program says of its video window.
struct ProbeState {
    bool fullScreen = false;
    QRect window;   // in global coordinates
    QRect picture;  // inside the window
    QString screen;
    int screens = 0;
    quint64 painted = 0;
    quint64 delivered = 0;
    quint64 drawn = 0;  // by the sink itself, into the window
    bool box = false;
    quint64 xid = 0;
    bool overButton = false;  // the pointer is over a DVD menu button
    bool inTitle = false;     // a DVD title plays
};

// The video probe (tests/app/video/probe) driven line by line.
class VideoProbe {
  public:
    bool start(const QProcessEnvironment& environment, QString* why,
               const QStringList& arguments = {});
    // Sends a command line and returns the answer line (empty when none came in time).
    QString ask(const QString& command, int timeoutMs = 15000);
    ProbeState state();
    // Asks for the state until it satisfies the predicate or the time runs out.
    bool waitForState(const std::function<bool(const ProbeState&)>& predicate,
                      ProbeState* last = nullptr, int timeoutMs = 10000);
    QString errors();
    qint64 pid() const { return process_.process().processId(); }

  private:
    QString answer(int timeoutMs);

    OwnedProcess process_;
    QByteArray pending_;
};

// Share of the pixels in the area that are not near black.
double litShare(const QImage& image, const QRect& area);

}  // namespace reelvista::test
