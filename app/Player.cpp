// The player's state and the timers that move it through the play list.
#include "app/Player.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

#include "app/PlayerView.h"
#include "library/PlayList.h"
#include "playback/MediaGraph.h"

namespace reelvista::app {

namespace {

constexpr int kSwitchIntervalMs = 50;
constexpr int kWatchdogMs = 4000;
constexpr int kWatchdogLaterMs = 2000;
constexpr int kLongTitle = 40;

void processEvents() {
    QCoreApplication::processEvents();
}

}  // namespace

Player::Player(playback::MediaGraph& graph, library::PlayList& list, PlayerView& view,
               QObject* parent)
    : QObject(parent), graph_(graph), list_(list), view_(view) {
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(kSwitchIntervalMs);
    Timer_error.setObjectName(QStringLiteral("Timer_error"));
    Timer_error.setInterval(kWatchdogMs);
    connect(&Timer1, &QTimer::timeout, this, &Player::Timer1Timer);
    connect(&Timer_error, &QTimer::timeout, this, &Player::Timer_errorTimer);
    connect(&graph_, &playback::MediaGraph::graphComplete, this, &Player::MsPlayer1GraphComplete);
    connect(&graph_, &playback::MediaGraph::streamErrorStopped, this,
            &Player::MsPlayer1GraphStreamErrorStopped);
    connect(&graph_, &playback::MediaGraph::positionPolled, this, &Player::DTrack1Timer);
}

void Player::wait(int milliseconds) {
    // The window keeps painting and handling input while the switch waits.
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void Player::restartTimer1() {
    Timer1.stop();
    Timer1.start();
}

void Player::StartPlayRow(int row, StartPrelude prelude) {
    PlayRow = qMax(row, 1);
    Timer_error.stop();
    if (prelude == StartPrelude::StopGraph) {
        graph_.stop();
        graph_.setActive(false);
        processEvents();
    } else if (prelude == StartPrelude::Wait) {
        processEvents();
        wait(waits.playStartMs);
    }
    Stopped = false;
    restartTimer1();
    StreamError = false;
    Timer_error.start();
}

void Player::resetItemState() {
    MultiStream = DvdMode = CdgMode = LrcMode = KarMode = SeekDragging = false;
    graph_.setRate(1.0);
}

void Player::Timer1Timer() {
    // A tick started while another waits would switch twice; the running tick goes on
    // with whatever row the interrupting handler chose.
    if (inTick_)
        return;
    inTick_ = true;
    Timer1.stop();
    Timer_error.stop();

    graph_.stop();
    graph_.setActive(false);
    graph_.clearGraph();
    processEvents();
    wait(waits.switchMs);
    if (shutDown_) {  // the window closed while the switch waited
        inTick_ = false;
        return;
    }
    detachFilters();
    resetItemState();
    hideExtraSoundEntries();
    processEvents();

    if (PlayRow >= list_.nextListRow()) {
        Stopped = true;
        view_.setStatusText(0, QStringLiteral("已停止"));
        if (view_.videoFullScreen())
            view_.leaveFullScreen();
        screenSaver_.release();
        inTick_ = false;
        return;
    }

    processEvents();
    const QString path = list_.hidden().cell(library::PlayList::PathColumn, PlayRow);
    bool broken = false;
    if (!path.isEmpty()) {
        QString file = path;
        if (!QFileInfo(file).isFile())
            file = ProgramFolder + path;
        if (QFileInfo(file).isFile()) {
            broken = !startItem(file);
        } else {
            broken = true;
            Timer_error.stop();
            view_.setStatusText(0, QStringLiteral("invalid  file"));
            view_.setStatusText(1, path);
            view_.selectPlayListRow(PlayRow);
            view_.showMissingFile(path);
        }
    }

    StreamError = false;
    if (PlayRow > 1)
        Timer_error.setInterval(kWatchdogLaterMs);
    Timer_error.stop();
    Timer_error.start();
    view_.selectPlayListRow(PlayRow);
    ++PlayRow;
    if (!broken)
        MenuStream1Click();
    PopupMenu_DVDPopup();
    channelLetter = QStringLiteral("S");
    view_.setChannelHint(channelLetter);

    const int current = PlayRow - 1;
    view_.setStatusText(1, list_.hidden().cell(library::PlayList::PathColumn, current));
    view_.setStatusText(0, broken ? QStringLiteral("残废文件") : QStringLiteral("正在播放"));
    const QString title = list_.hidden().cell(library::PlayList::TitleColumn, current);
    view_.showTitle(title, title.size() <= kLongTitle);
    if (broken)
        Timer1.start();
    inTick_ = false;
}

bool Player::startItem(const QString& file) {
    const QString extension = QFileInfo(file).suffix().toUpper();
    DvdMode = extension == QLatin1String("IFO");
    CdgMode = extension == QLatin1String("CDG");
    LrcMode = extension == QLatin1String("LRC");
    KarMode = extension == QLatin1String("KAR");
    UpdateStreamMenus(file);
    processEvents();

    bool started = false;
    if (DvdMode) {
        hideDvdEntries();
        view_.setPositionBar(0);
        graph_.setMode(playback::GraphMode::Dvd);
        started = PlayDVD(file);
    } else {
        attachFilters();
        graph_.setMode(playback::GraphMode::Normal);
        graph_.setActive(true);
        started = graph_.renderFile(file) && graph_.play();
        processEvents();
    }
    if (!started)
        view_.beep();
    processEvents();
    SetWaveVolume(view_.volumePosition());
    return started;
}

bool Player::PlayDVD(const QString& /*path*/) {
    // DVD folders and discs are not played yet: the item counts as broken.
    return false;
}

void Player::Playend() {
    if (Stopped) {
        graph_.stop();
        view_.setStatusText(0, QStringLiteral("已停止"));
    } else {
        view_.setStatusText(0, QStringLiteral("准备"));
        restartTimer1();
    }
    platform::trimWorkingSet();
    processEvents();
}

void Player::MsPlayer1GraphComplete() {
    Playend();
}

void Player::MsPlayer1GraphStreamErrorStopped() {
    if (!Stopped)
        StreamError = true;
}

void Player::Timer_errorTimer() {
    if (StreamError || !graph_.active()) {
        Timer_error.stop();
        Timer1.start();
    }
    StreamError = false;
    screenSaver_.inhibit();
    view_.setStatusText(0, QStringLiteral("正在播放"));
}

void Player::playCompanionClip(const QString& path, bool restartGraph) {
    if (restartGraph)
        graph_.setActive(false);
    graph_.setMode(playback::GraphMode::Normal);
    graph_.setActive(true);
    if (graph_.renderFile(path))
        graph_.play();
}

void Player::shutDown() {
    shutDown_ = true;
    Timer1.stop();
    Timer_error.stop();
    screenSaver_.release();
    if (graph_.active()) {
        graph_.stop();
        graph_.setActive(false);
    }
    graph_.clearGraph();
}

}  // namespace reelvista::app
