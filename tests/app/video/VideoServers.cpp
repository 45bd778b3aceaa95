/*
 * Runs display servers and the video probe as child processes of a test. Starting a server waits
 * for a sign that it is ready and stores its display or socket name, which clientEnvironment then
 * hands to tools and to the probe, so start has to succeed first. The probe is driven by lines: a
 * command goes to its standard input, and an answer marked "probe: " comes back on its standard
 * output. Failures come back as false or an empty value, mostly with a text in why.
 */
#include "tests/app/video/VideoServers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <filesystem>

namespace reelvista::test {

namespace {

// Reads a process's standard output until it holds a whole line or the time runs out.
QByteArray readLine(QProcess& process, QByteArray& pending, int timeoutMs) {
    // Bytes that arrive after the line stay in pending, so the caller passes the same buffer for
    // as long as it reads from that process. On a timeout or the end of the process the result is
    // empty and a partial line is kept for the next call. A blank line also gives an empty result.
    QElapsedTimer clock;
    clock.start();
    while (!pending.contains('\n')) {
        if (clock.elapsed() >= timeoutMs || process.state() != QProcess::Running)
            break;
        // Waiting in slices of at most 200 ms lets the loop notice a process that has ended. The
        // lower bound of 1 matters because Qt takes a negative timeout as no limit.
        process.waitForReadyRead(qMax<qint64>(1, qMin<qint64>(200, timeoutMs - clock.elapsed())));
        pending += process.readAllStandardOutput();
    }
    const qsizetype end = pending.indexOf('\n');
    if (end < 0)
        return {};
    QByteArray line = pending.left(end);
    pending.remove(0, end + 1);
    return line;
}

// "160,0,960,720" becomes x 160, y 0, width 960, height 720. Any other number of parts gives a
// null rectangle.
QRect rectOf(const QString& text) {
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return {};
    return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
}

// The predicate is tried at least once, and once more after the time has run out, so a change
// during the last sleep still counts. The limit is looked at only between tries; a slow predicate
// can overrun it.
bool waitFor(const std::function<bool()>& predicate, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!predicate()) {
        if (clock.elapsed() >= timeoutMs)
            return predicate();
        QThread::msleep(50);
    }
    return true;
}

// The virtual screen has to hold both monitors side by side: 1280 + 1024 = 2304 pixels wide and
// 768 high fit into 3000 x 1200.
const char kXorgConf[] = R"(Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 131072
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 3000 1200
    EndSubSection
EndSection
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
)";

}  // namespace

// Terminating first gives a server the chance to clean up after itself; it is killed only if it
// has not ended within five seconds.
OwnedProcess::~OwnedProcess() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

// Blocks until the tool has ended, for at most 20 seconds. A tool that cannot start, crashes or
// exits with a code other than 0 counts as failed. The text in why is written only on failure and
// needs a valid pointer, while output may be null.
bool runTool(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment, QString* why, QString* output) {
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        *why = QStringLiteral("%1 %2 failed: %3 %4")
                   .arg(program, arguments.join(u' '), tool.errorString(),
                        QString::fromLocal8Bit(tool.readAllStandardError()));
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput());
    return true;
}

bool TwoMonitorX::start(QString* why) {
    if (!work_.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    QFile conf(work_.filePath(QStringLiteral("xorg.conf")));
    if (!conf.open(QIODevice::WriteOnly) || conf.write(kXorgConf) < 0) {
        *why = QStringLiteral("cannot write the X server configuration");
        return false;
    }
    // Closing flushes the buffered text, which has to be in the file before Xorg reads it.
    conf.close();
    QProcess& server = server_.process();
    // Standard output carries the display number here, so messages on standard error must not be
    // mixed into it.
    server.setProcessChannelMode(QProcess::SeparateChannels);
    // With -displayfd the server picks a free display number itself and writes it to descriptor 1
    // once it accepts clients, so no number has to be fixed beforehand.
    server.start(QStringLiteral("Xorg"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-config"),
                  conf.fileName(), QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-logfile"),
                  work_.filePath(QStringLiteral("Xorg.log"))});
    // The result is not needed: if the server could not start, the read below finds no running
    // process and returns an empty number.
    server.waitForStarted(10000);
    QByteArray pending;
    const QByteArray number = readLine(server, pending, 30000).trimmed();
    if (number.isEmpty()) {
        QFile log(work_.filePath(QStringLiteral("Xorg.log")));
        log.open(QIODevice::ReadOnly);
        *why = QStringLiteral("Xorg did not start: %1 %2\n%3")
                   .arg(server.errorString(), QString::fromLocal8Bit(server.readAllStandardError()),
                        QString::fromLocal8Bit(log.readAll().right(3000)));
        return false;
    }
    // From here on clientEnvironment names the new server; the xrandr calls below depend on it.
    display_ = QLatin1Char(':') + QString::fromLatin1(number);
    const QProcessEnvironment environment = clientEnvironment();
    // The order counts: the 1024x768 mode has to be added to DUMMY1 before setMonitorOne can
    // select it, and DUMMY0 gets its width first, so that the second monitor begins at x = 1280.
    if (!runTool(QStringLiteral("xrandr"),
                 {QStringLiteral("--output"), QStringLiteral("DUMMY0"), QStringLiteral("--mode"),
                  QStringLiteral("1280x720")},
                 environment, why) ||
        !runTool(
            QStringLiteral("xrandr"),
            {QStringLiteral("--addmode"), QStringLiteral("DUMMY1"), QStringLiteral("1024x768")},
            environment, why) ||
        !setMonitorOne(true, why))
        return false;

    QProcess& manager = windowManager_.process();
    manager.setProcessEnvironment(environment);
    manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!manager.waitForStarted(10000)) {
        *why = QStringLiteral("openbox did not start: ") + manager.errorString();
        return false;
    }
    // The window manager is in charge once it names itself on the root window.
    QString root;
    // A failed xprop is simply tried again, so its reason is dropped. The last output stays in
    // root for the message below.
    const bool managed = waitFor(
        [&] {
            QString ignored;
            return runTool(QStringLiteral("xprop"),
                           {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                           environment, &ignored, &root) &&
                   root.contains(QLatin1String("window id"));
        },
        15000);
    if (!managed) {
        *why = QStringLiteral("openbox did not take the screen: ") + root;
        return false;
    }
    return true;
}

// A single 1280 x 720 screen at the requested colour depth, with no window manager. The display
// number is read in the same way as for the server with two monitors.
bool PlainX::start(QString* why, int depth) {
    QProcess& server = server_.process();
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1280x720x%1").arg(depth),
                  QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    server.waitForStarted(10000);
    QByteArray pending;
    const QByteArray number = readLine(server, pending, 20000).trimmed();
    if (number.isEmpty()) {
        *why = QStringLiteral("Xvfb did not start: ") + server.errorString();
        return false;
    }
    display_ = QLatin1Char(':') + QString::fromLatin1(number);
    return true;
}

// Naming the xcb platform and removing the Wayland display keeps clients on this server even when
// the tests run inside a Wayland session.
QProcessEnvironment PlainX::clientEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

// Needs the display name and the mode that start sets up. Start uses it to switch the monitor on,
// and tests use it afterwards to unplug the monitor and plug it in again.
bool TwoMonitorX::setMonitorOne(bool on, QString* why) {
    QStringList arguments{QStringLiteral("--output"), QStringLiteral("DUMMY1")};
    if (on)
        arguments << QStringLiteral("--mode") << QStringLiteral("1024x768")
                  << QStringLiteral("--right-of") << QStringLiteral("DUMMY0");
    else
        arguments << QStringLiteral("--off");
    return runTool(QStringLiteral("xrandr"), arguments, clientEnvironment(), why);
}

QProcessEnvironment TwoMonitorX::clientEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The server is started without an authority file of its own, so the one of the surrounding
    // session does not belong to it.
    environment.remove(QStringLiteral("XAUTHORITY"));
    // Clients look for their settings in the temporary folder, so the user's own openbox
    // configuration does not affect the windows.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), work_.filePath(QStringLiteral("config")));
    return environment;
}

bool HeadlessWeston::start(QString* why) {
    if (!work_.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    // Wayland wants a runtime folder only its user can enter.
    QFile::setPermissions(work_.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The process id keeps the names of test programs running at the same time apart. Weston
    // creates the socket under this name in the runtime folder, and clients get the same name.
    socket_ = QStringLiteral("reelvista-test-%1").arg(QCoreApplication::applicationPid());
    QProcess& compositor = compositor_.process();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), work_.path());
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DISPLAY"));
    compositor.setProcessEnvironment(environment);
    compositor.setProcessChannelMode(QProcess::MergedChannels);
    // The debug protocol lets the screenshooter read the output back; an idle output would
    // stop repainting.
    compositor.start(
        QStringLiteral("weston"),
        {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + socket_,
         QStringLiteral("--use-pixman"), QStringLiteral("--width=%1").arg(kOutput.width()),
         QStringLiteral("--height=%1").arg(kOutput.height()), QStringLiteral("--no-config"),
         QStringLiteral("--idle-time=0"), QStringLiteral("--debug")});
    compositor.waitForStarted(10000);
    // The socket appearing in the runtime folder is the sign of readiness. The process must be
    // running as well, so that a compositor that made the socket and then ended does not count.
    const bool listening = waitFor(
        [&] {
            // QFile sees no sockets.
            std::error_code error;
            // With the error code argument a failed lookup gives false instead of throwing.
            return std::filesystem::exists(QFile::encodeName(work_.filePath(socket_)).toStdString(),
                                           error) &&
                   compositor.state() == QProcess::Running;
        },
        15000);
    if (!listening) {
        *why = QStringLiteral("weston did not start: %1 %2")
                   .arg(compositor.errorString(),
                        QString::fromLocal8Bit(compositor.readAll().right(3000)));
        return false;
    }
    return true;
}

// Both the runtime folder and the socket name are needed, because a client joins the two to find
// the compositor.
QProcessEnvironment HeadlessWeston::clientEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), work_.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.remove(QStringLiteral("DISPLAY"));
    return environment;
}

// The screenshooter writes into its working directory under a name of its own choosing. The folder
// is therefore emptied first, so that the picture found afterwards is the new one. On failure the
// image is null.
QImage HeadlessWeston::screenshot(QString* why) {
    const QDir shots(work_.filePath(QStringLiteral("shots")));
    QDir().mkpath(shots.path());
    for (const QString& old : shots.entryList(QDir::Files))
        QFile::remove(shots.filePath(old));
    QProcess shooter;
    shooter.setWorkingDirectory(shots.path());
    shooter.setProcessEnvironment(clientEnvironment());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(20000) || shooter.exitCode() != 0) {
        *why =
            QStringLiteral("weston-screenshooter failed: %1 %2")
                .arg(shooter.errorString(), QString::fromLocal8Bit(shooter.readAllStandardError()));
        // After a timeout the tool is still running, so it is ended here before its QProcess goes
        // away.
        shooter.kill();
        shooter.waitForFinished(5000);
        return {};
    }
    const QStringList files = shots.entryList({QStringLiteral("*.png")}, QDir::Files);
    if (files.isEmpty()) {
        *why = QStringLiteral("weston-screenshooter wrote no picture");
        return {};
    }
    return QImage(shots.filePath(files.first()));
}

// The time limit covers all lines together: each read gets only what is left of it. The mark is
// seven characters long, so "probe: played 1" is returned as "played 1". An empty string means
// that no answer came.
QString VideoProbe::answer(int timeoutMs) {
    // Lines of the libraries the probe loads are not answers.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QByteArray line =
            readLine(process_.process(), pending_, int(timeoutMs - clock.elapsed()));
        if (line.startsWith("probe: "))
            return QString::fromUtf8(line.mid(7));
        // An empty result may be a blank line or a quiet spell, so the loop gives up early only
        // when no whole line is waiting and the probe has ended.
        if (line.isEmpty() && !pending_.contains('\n') && !process_.running())
            break;
    }
    return {};
}

bool VideoProbe::start(const QProcessEnvironment& environment, QString* why,
                       const QStringList& arguments) {
    QProcess& probe = process_.process();
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.start(QStringLiteral(REELVISTA_VIDEO_PROBE), arguments);
    probe.waitForStarted(10000);
    // The greeting has to be read here, or the first ask would take it for its own answer.
    const QString ready = answer(30000);
    if (!ready.startsWith(QLatin1String("ready "))) {
        *why = QStringLiteral("the video probe did not start: %1 %2")
                   .arg(probe.errorString(), errors());
        return false;
    }
    return true;
}

// Answers are matched to commands by order alone, so each command has to be answered before the
// next is sent, and a command must not contain a line break.
QString VideoProbe::ask(const QString& command, int timeoutMs) {
    QProcess& probe = process_.process();
    probe.write((command + u'\n').toUtf8());
    probe.waitForBytesWritten(5000);
    return answer(timeoutMs);
}

// The answer is a row of name=value fields in any order, for example "screens=2
// window=1280,0,1024,768". Values end at white space. Unknown names are ignored, and a missing
// field keeps the default of ProbeState, as do all of them when no answer came.
ProbeState VideoProbe::state() {
    const QString line = ask(QStringLiteral("state"));
    ProbeState state;
    static const QRegularExpression field(QStringLiteral("(\\w+)=(\\S+)"));
    for (const auto& match : field.globalMatch(line)) {
        const QString key = match.captured(1);
        const QString value = match.captured(2);
        if (key == QLatin1String("fullscreen"))
            state.fullScreen = value == QLatin1String("1");
        else if (key == QLatin1String("window"))
            state.window = rectOf(value);
        else if (key == QLatin1String("picture"))
            state.picture = rectOf(value);
        else if (key == QLatin1String("screen"))
            state.screen = value;
        else if (key == QLatin1String("screens"))
            state.screens = value.toInt();
        else if (key == QLatin1String("painted"))
            state.painted = value.toULongLong();
        else if (key == QLatin1String("delivered"))
            state.delivered = value.toULongLong();
        else if (key == QLatin1String("drawn"))
            state.drawn = value.toULongLong();
        else if (key == QLatin1String("box"))
            state.box = value == QLatin1String("1");
        else if (key == QLatin1String("xid"))
            state.xid = value.toULongLong();
        else if (key == QLatin1String("over"))
            state.overButton = value == QLatin1String("1");
        else if (key == QLatin1String("title"))
            state.inTitle = value == QLatin1String("1");
    }
    return state;
}

// The state is asked for at least once, then about every 100 ms until the predicate holds, the
// time is up or the probe has ended. The last state is handed out on failure too, so that callers
// can print it.
bool VideoProbe::waitForState(const std::function<bool(const ProbeState&)>& predicate,
                              ProbeState* last, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    ProbeState state = this->state();
    while (!predicate(state) && clock.elapsed() < timeoutMs && process_.running()) {
        QThread::msleep(100);
        state = this->state();
    }
    if (last)
        *last = state;
    // The predicate runs once more on the same state, so one with side effects, such as moving the
    // pointer, has them again.
    return predicate(state);
}

// Reading empties the buffer, so a second call returns only what has been written since. Only the
// last 4000 bytes are kept.
QString VideoProbe::errors() {
    return QString::fromLocal8Bit(process_.process().readAllStandardError().right(4000));
}

// Looks at every second pixel of every second row, about a quarter of the area. The part outside
// the image is left out, and an area wholly outside gives 0, which a check for black bars would
// accept.
double litShare(const QImage& image, const QRect& area) {
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty())
        return 0;
    qint64 lit = 0;
    for (int y = inside.top(); y <= inside.bottom(); y += 2)
        for (int x = inside.left(); x <= inside.right(); x += 2) {
            const QRgb pixel = image.pixel(x, y);
            // The sum is compared first and the result, 0 or 1, is added. A grey of 20, 20, 20
            // makes 60 and is dark; 21, 21, 21 makes 63 and is lit.
            lit += qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 60;
        }
    // Rounding up matches the loops: a width of 5 is sampled at offsets 0, 2 and 4, which is (5 +
    // 1) / 2 = 3. The empty area was handled above, so this is never 0.
    const qint64 sampled = qint64((inside.width() + 1) / 2) * ((inside.height() + 1) / 2);
    return double(lit) / double(sampled);
}

}  // namespace reelvista::test
