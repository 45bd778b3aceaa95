// The player's state and the timers that move it through the play list.
#include "app/Player.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include "app/PlayerView.h"
#include "library/PlayList.h"
#include "platform/LogCategories.h"
#include "playback/MediaGraph.h"
#include "playback/core/DvdNavigation.h"

namespace reelvista::app {

namespace {

// A fixed interval that setWaits() does not change, unlike the waits in PlayerWaits.
constexpr int kSwitchIntervalMs = 50;

}  // namespace

Player::Player(playback::MediaGraph& graph, library::PlayList& list, PlayerView& view,
               QObject* parent)
    : QObject(parent), graph_(graph), list_(list), view_(view), examiner_([](const QString& file) {
          return mediainfo::examineStreams(file);
      }) {
    setObjectName(QStringLiteral("Player"));
    qRegisterMetaType<PlayerPhase>();
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(kSwitchIntervalMs);
    Timer_error.setObjectName(QStringLiteral("Timer_error"));
    Timer_error.setInterval(waits_.watchdogMs);
    // These two fire once per start; Timer1 and Timer_error repeat until something stops them.
    playStartWait_.setSingleShot(true);
    switchWait_.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &Player::Timer1Timer);
    connect(&Timer_error, &QTimer::timeout, this, &Player::Timer_errorTimer);
    connect(&playStartWait_, &QTimer::timeout, this, &Player::armSwitch);
    connect(&switchWait_, &QTimer::timeout, this, &Player::tearDownWaitOver);
    connect(&examination_, &QFutureWatcher<mediainfo::StreamExamination>::finished, this,
            &Player::examinationFinished);
    connect(&graph_, &playback::MediaGraph::graphComplete, this, &Player::MsPlayer1GraphComplete);
    connect(&graph_, &playback::MediaGraph::streamErrorStopped, this,
            &Player::MsPlayer1GraphStreamErrorStopped);
    connect(&graph_, &playback::MediaGraph::renderFinished, this, &Player::MsPlayer1RenderFinished);
    connect(&graph_, &playback::MediaGraph::positionPolled, this, &Player::DTrack1Timer);
    connect(&graph_, &playback::MediaGraph::dvdCurrentTime, this,
            &Player::MsPlayer1DVDCurrentHMSFTime);
}

void Player::setWaits(PlayerWaits waits) {
    waits_ = waits;
    Timer_error.setInterval(laterWatchdog_ ? waits_.watchdogLaterMs : waits_.watchdogMs);
}

// Each step does its work first and announces its new state last: whoever listens may
// start another row from there.
void Player::setState(State state) {
    // A repeated state is silent: a play request during SwitchPending restarts Timer1 without a
    // second stateChanged.
    if (state == state_)
        return;
    qCDebug(lcPlayer) << "state" << int(state_) << "->" << int(state) << "row" << playRow_;
    state_ = state;
    emit stateChanged(state);
}

void Player::announce(PlayerPhase::Kind kind, int row, const QString& path, const QString& title) {
    PlayerPhase phase;
    phase.kind = kind;
    phase.row = row;
    phase.path = path;
    phase.title = title;
    // Read from item_ at this moment, which is why startItem() sets the capabilities before it
    // announces ItemStarting.
    phase.dvd = DvdMode();
    emit this->phase(phase);
}

void Player::restartTimer1() {
    Timer1.stop();
    Timer1.start();
}

void Player::cancelSwitch() {
    // Whatever remembered the old ticket (an examination, an open missing-file box, a step that
    // has just emitted a signal) finds it changed and gives up.
    ++switchTicket_;
    examining_ = false;  // what an examination under way finds is not waited for
    Timer1.stop();
    playStartWait_.stop();
    switchWait_.stop();
}

void Player::StartPlayRow(int row, StartPrelude prelude) {
    if (shutDown_)
        return;
    cancelSwitch();
    companionPending_ = false;
    // A row below 1 becomes 1. A row past the end is let through and ends the list in
    // continueSwitch().
    playRow_ = qMax(row, 1);
    Timer_error.stop();
    if (prelude == StartPrelude::StopGraph) {
        graph_.stop();
        graph_.setActive(false);
    } else if (prelude == StartPrelude::Wait && waits_.playStartMs > 0) {
        // With the default waits a Wait request takes about 250 + 50 + 800 = 1100 ms to reach the
        // new item, longer if its examination is slow.
        playStartWait_.start(waits_.playStartMs);
        setState(State::PlayStartWait);
        return;
    }
    armSwitch();
}

void Player::armSwitch() {
    // Cleared so that the end of the coming item leads Playend() to the next row instead of
    // announcing a stop.
    stopped_ = false;
    restartTimer1();
    streamError_ = false;
    Timer_error.start();
    setState(State::SwitchPending);
}

void Player::Timer1Timer() {
    // The tick takes a ticket of its own, so the examination it starts can be told from those of
    // earlier switches.
    ++switchTicket_;
    Timer1.stop();
    Timer_error.stop();
    graph_.stop();
    graph_.setActive(false);
    graph_.clearGraph();
    tearDownWaitOver_ = false;
    examining_ = false;
    switchWait_.start(qMax(0, waits_.switchMs));
    setState(State::TearingDown);
    // The next file is examined meanwhile, so the pause hides the examination's time.
    if (playRow_ < list_.nextListRow())
        if (const QString file = existingFile(playRow_); !file.isEmpty())
            startExamination(file);
}

// The file of the row as it lies on disk (a relative path lies in the program folder), or
// nothing when there is none.
QString Player::existingFile(int row) const {
    const QString path = list_.hidden().cell(library::PlayList::PathColumn, row);
    if (path.isEmpty())
        return {};
    if (QFileInfo(path).isFile())
        return path;
    // The folder and the path are joined without a separator, so one of them has to bring it.
    if (QFileInfo(programFolder_ + path).isFile())
        return programFolder_ + path;
    return {};
}

void Player::startExamination(const QString& file) {
    examinedFile_ = file;
    // The file and ticket stamp the result: startItem() uses it only if both still match,
    // otherwise it examines again.
    examinationTicket_ = switchTicket_;
    examining_ = true;
    examination_.setFuture(QtConcurrent::run(examiner_, file));
}

void Player::examinationFinished() {
    if (!examining_ || examinationTicket_ != switchTicket_)
        return;  // an examination for a switch that was given up
    examining_ = false;
    // The pause and the examination run side by side and the later one continues the switch: with
    // an 800 ms pause, an examination of 300 ms continues at 800, one of 1200 ms at 1200. In
    // Starting, the result belongs to an examination startItem() had to begin itself, so rendering
    // follows at once.
    if (state_ == State::TearingDown) {
        if (tearDownWaitOver_)
            continueSwitch();
    } else if (state_ == State::Starting && startingFile_ == examinedFile_)
        renderItem(startingFile_, examination_.result());
}

void Player::tearDownWaitOver() {
    tearDownWaitOver_ = true;
    if (examining_)
        return;  // the switch goes on when the examination is done
    continueSwitch();
}

void Player::continueSwitch() {
    // Emitted before item_ is reset, so listeners still see the flags of the item they are
    // leaving.
    emit itemPreparing();
    item_ = {};
    seekDragging_ = false;
    lastDurationMs_ = 0;
    graph_.setRate(1.0);

    // With nextListRow() at 4, rows 1 to 3 play and playRow_ 4 ends the list.
    if (playRow_ >= list_.nextListRow()) {
        endList();
        return;
    }
    const QString path = list_.hidden().cell(library::PlayList::PathColumn, playRow_);
    // Nothing is rendered, yet the row counts as started; the graph is inactive since the
    // tear-down, so the watchdog's next tick moves on.
    if (path.isEmpty()) {
        finishItem(false);
        return;
    }
    if (const QString file = existingFile(playRow_); !file.isEmpty()) {
        startItem(file);
        return;
    }
    // With no active graph, a watchdog tick would start Timer1 behind the open box.
    Timer_error.stop();
    const quint64 ticket = switchTicket_;
    announce(PlayerPhase::Kind::ItemMissing, playRow_, path);
    setState(State::MissingFile);
    if (ticket != switchTicket_)
        return;  // a request while the state changed took over
    // Closing the box treats the row as broken, which leads on to the next one.
    view_.showMissingFile(path, [this, ticket] {
        if (ticket == switchTicket_ && state_ == State::MissingFile)
            finishItem(true);
    });
}

void Player::endList() {
    stopped_ = true;
    announce(PlayerPhase::Kind::ListEnded);
    if (view_.videoFullScreen())
        view_.leaveFullScreen();
    // Gives up the hold that Timer_errorTimer() takes at its ticks.
    screenSaver_.release();
    setState(State::Idle);
}

void Player::startItem(const QString& file) {
    lastStartedFile_ = file;
    // The time and the bar of the previous item would stand until the first poll.
    emit timeShown(0, 0);
    view_.setPositionBar(0);
    item_.capabilities = playback::capabilitiesOf(file);
    // Set before any examination can finish, because examinationFinished() compares it with the
    // examined file.
    startingFile_ = file;
    const quint64 ticket = switchTicket_;
    announce(PlayerPhase::Kind::ItemStarting, playRow_, file,
             list_.hidden().cell(library::PlayList::TitleColumn, playRow_));
    setState(State::Starting);
    if (ticket != switchTicket_)
        return;  // a request while the state changed took over
    // The row may have changed since its examination began (the list was edited).
    if (examinedFile_ != file || examinationTicket_ != switchTicket_) {
        startExamination(file);
        return;
    }
    if (!examining_)
        renderItem(file, examination_.result());
}

void Player::renderItem(const QString& file, const mediainfo::StreamExamination& examination) {
    // An examination that failed counts as a single stream.
    item_.multiStream = examination.examined && examination.multiStream;
    const quint64 ticket = switchTicket_;
    emit itemExamined(examination);
    emit itemRendering({item_.capabilities, item_.multiStream});
    if (ticket != switchTicket_ || state_ != State::Starting)
        return;  // a listener started another row
    if (DvdMode()) {
        view_.setPositionBar(0);
        PlayDVD(file);  // the outcome arrives in MsPlayer1RenderFinished
        return;
    }
    graph_.setActive(true);
    graph_.renderFile(file);  // the outcome arrives in MsPlayer1RenderFinished
}

void Player::MsPlayer1RenderFinished(bool rendered) {
    // One signal reports both kinds of render. A companion clip is only played; the state and
    // playRow_ stay untouched.
    if (companionPending_) {
        companionPending_ = false;
        if (rendered)
            graph_.play();
        return;
    }
    if (state_ != State::Starting)
        return;  // the switch was cancelled while the file rendered
    // Only a DVD shows the graph's error text; other files that fail just beep in finishStart().
    if (!rendered && DvdMode() && !graph_.errorText().isEmpty())
        view_.showErrorBox(graph_.errorText());
    // play() is tried only after a successful render, and a failure of either makes the row
    // broken.
    finishStart(rendered && graph_.play());
}

void Player::finishStart(bool started) {
    if (!started) {
        qCDebug(lcPlayer) << "cannot play row" << playRow_ << graph_.errorText();
        view_.beep();
    }
    SetWaveVolume(view_.volumePosition());
    finishItem(!started);
}

void Player::finishItem(bool broken) {
    streamError_ = false;
    // Tested before playRow_ advances: row 1 keeps the 4000 ms watchdog, and the first higher row
    // switches to 2000 ms for good.
    if (playRow_ > 1) {
        laterWatchdog_ = true;
        Timer_error.setInterval(waits_.watchdogLaterMs);
    }
    Timer_error.stop();
    Timer_error.start();
    const int current = playRow_;
    // From here playRow_ names the next row. After row 3 starts it is 4, so Playend() and the
    // watchdog report playRow_ - 1, which is 3.
    ++playRow_;
    channelLetter_ = QStringLiteral("S");
    const quint64 ticket = switchTicket_;
    announce(broken ? PlayerPhase::Kind::ItemBroken : PlayerPhase::Kind::ItemStarted, current,
             list_.hidden().cell(library::PlayList::PathColumn, current),
             list_.hidden().cell(library::PlayList::TitleColumn, current));
    if (ticket != switchTicket_)
        return;  // a listener started another row
    if (broken) {
        // The next row goes through the full tear-down as well, so a list with nothing but broken
        // rows still arrives at endList().
        Timer1.start();
        setState(State::SwitchPending);
    } else {
        setState(State::Playing);
    }
}

void Player::PlayDVD(const QString& path) {
    // An empty path resumes what is loaded and does nothing when the graph is inactive.
    if (path.isEmpty()) {
        if (!graph_.active())
            return;
        graph_.play();
        if (playback::DvdNavigation* dvd = graph_.dvdNavigation())
            dvd->normalSpeed();
        return;
    }
    graph_.setActive(true);
    graph_.renderFile(path);
}

void Player::Playend() {
    // After a stop or the end of the list the row does not advance; only the stop is announced.
    if (stopped_) {
        graph_.stop();
        announce(PlayerPhase::Kind::Stopped);
    } else {
        announce(PlayerPhase::Kind::ItemEnded, playRow_ - 1);
        // While a switch is under way it already leads to the next item.
        if (state_ == State::Playing) {
            restartTimer1();
            setState(State::SwitchPending);
        }
    }
    platform::trimWorkingSet();
}

void Player::MsPlayer1GraphComplete() {
    // The poller's last look was up to a second before the end.
    if (lastDurationMs_ > 0)
        DTrack1Timer(lastDurationMs_, lastDurationMs_);
    Playend();
}

void Player::MsPlayer1GraphStreamErrorStopped() {
    // The error is only noted; the watchdog's next tick acts on it, unless a new start clears it
    // first.
    if (!stopped_)
        streamError_ = true;
}

void Player::Timer_errorTimer() {
    // A stream error or an inactive graph sends the player on. playRow_ already names the next
    // row, so starting Timer1 is enough.
    if (streamError_ || !graph_.active()) {
        Timer_error.stop();
        Timer1.start();
        if (state_ == State::Playing)
            setState(State::SwitchPending);
    }
    streamError_ = false;
    screenSaver_.inhibit();
    announce(PlayerPhase::Kind::StillPlaying, playRow_ - 1);
}

void Player::playCompanionClip(const QString& path, bool restartGraph) {
    if (restartGraph)
        graph_.setActive(false);
    graph_.setActive(true);
    // Set before rendering, so the outcome is taken for the clip's whenever it arrives.
    companionPending_ = true;
    graph_.renderFile(path);
}

void Player::shutDown() {
    // Set first, so a listener that asks for a row during the steps below is refused by
    // StartPlayRow().
    shutDown_ = true;
    cancelSwitch();
    companionPending_ = false;
    Timer_error.stop();
    screenSaver_.release();
    if (graph_.active()) {
        graph_.stop();
        graph_.setActive(false);
    }
    graph_.clearGraph();
    setState(State::Idle);
}

}  // namespace reelvista::app
