#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <functional>

#include "app/PlayerPhase.h"
#include "platform/ScreenSaver.h"
#include "playback/core/MediaKind.h"
#include "playback/mediainfo/StreamExamination.h"

namespace reelvista::library {
class PlayList;
}
namespace reelvista::playback {
class MediaGraph;
}

namespace reelvista::app {

class PlayerView;

// The waits of the item switch, named so tests can shorten them.
struct PlayerWaits {
    int switchMs = 800;          // after tearing the previous graph down
    int playStartMs = 250;       // before a play-start request takes effect
    int watchdogMs = 4000;       // the watchdog's first interval
    int watchdogLaterMs = 2000;  // from the first item above row 1 on
};

// Plays the play list from the row it was started at to its end and carries out the
// user's play, pause, stop, speed, volume and seek commands.
//
// The switch to the next item runs as a chain of states, each ended by a timer, by the
// examination of the next file (on a worker, during the pause after the tear-down), by the
// graph's render outcome or by the user closing a message box; nothing waits inside a
// handler. A play request in any state cancels the chain where it is and starts it again
// for the requested row.
//
// The player says what happens as phases; the status bar, the title, the play list's mark
// and the menus that follow the item listen to them. The parts that join each item's graph
// (the decoder slots, the balancer) and the sound and DVD menus listen to the item's
// preparation, its examination and its rendering.
class Player : public QObject {
    Q_OBJECT
  public:
    enum class StartPrelude { None, Wait, StopGraph };
    enum class State {
        Idle,           // nothing is being switched or played from the list
        PlayStartWait,  // a play request waits its 250 ms
        SwitchPending,  // Timer1 runs: the switch starts at its tick
        TearingDown,    // the old graph is gone; the 800 ms pause runs
        Starting,       // the new item renders
        MissingFile,    // the missing-file box is open
        Playing,        // an item of the list plays (or is paused or stopped by the user)
    };

    Player(playback::MediaGraph& graph, library::PlayList& list, PlayerView& view,
           QObject* parent = nullptr);

    // Examines the file of an item for its audio streams; runs on a worker thread.
    using Examiner = std::function<mediainfo::StreamExamination(const QString& file)>;
    void setExaminer(Examiner examiner) { examiner_ = std::move(examiner); }
    void setProgramFolder(const QString& folder) { programFolder_ = folder; }
    void setWaits(PlayerWaits waits);

    State state() const { return state_; }
    int PlayRow() const { return playRow_; }
    bool Stopped() const { return stopped_; }
    bool DvdMode() const { return item_.capabilities.dvdNavigation; }
    bool MultiStream() const { return item_.multiStream; }
    // What the kind of the item that plays allows.
    const playback::KindCapabilities& itemCapabilities() const { return item_.capabilities; }
    bool SeekDragging() const { return seekDragging_; }
    // The karaoke channel last chosen with the channel key: "S", "L" or "R".
    QString channelLetter() const { return channelLetter_; }
    void setChannelLetter(const QString& letter) { channelLetter_ = letter; }
    // The file of the list item started last; empty before the first.
    QString lastStartedFile() const { return lastStartedFile_; }
    bool watchdogActive() const { return Timer_error.isActive(); }
    int watchdogInterval() const { return Timer_error.interval(); }

    // The one way to start playing a row.
    void StartPlayRow(int row, StartPrelude prelude);
    void Playend();

    void Btn_PlayClick();
    void MMStopClick();
    void Menu_DVD_PauseClick();
    void Btn_FastplayClick();
    void Btn_LowplayClick();
    void SetWaveVolume(int volume);
    void TrackBar_MainMouseDown();
    void TrackBar_MainMouseUp(int position, int maximum);
    void DTrack1Timer(qint64 positionMs, qint64 durationMs);
    // The elapsed time of the DVD title that plays.
    void MsPlayer1DVDCurrentHMSFTime(qint64 titlePositionMs);
    // The length of the DVD title, refreshed at each chapter start; 0 when unknown.
    void setDvdTitleLength(qint64 lengthMs);
    quint32 DvdTitleSeconds() const { return dvdTitleSeconds_; }
    // Builds and starts the DVD of a row, or, with an empty path, resumes the one loaded
    // at normal speed.
    void PlayDVD(const QString& path);

    // Plays a clip of the program's own outside the play list (intro, start clip).
    void playCompanionClip(const QString& path, bool restartGraph);
    // Stops and releases everything at close.
    void shutDown();

  signals:
    void stateChanged(reelvista::app::Player::State state);
    void phase(const reelvista::app::PlayerPhase& phase);
    // The time to show: where the item (or the DVD title) stands and its length, in ms; a
    // length of 0 is unknown.
    void timeShown(qint64 positionMs, qint64 lengthMs);
    // Before the next row is looked at: what joined the last item's graph leaves it.
    void itemPreparing();
    // The next item's file was examined (examined is false when it could not be).
    void itemExamined(const reelvista::mediainfo::StreamExamination& examination);
    // The item is about to be rendered: what joins its graph joins now.
    void itemRendering(const reelvista::app::ItemRendering& rendering);

  private slots:
    void Timer1Timer();
    void Timer_errorTimer();
    void MsPlayer1GraphComplete();
    void MsPlayer1GraphStreamErrorStopped();
    void MsPlayer1RenderFinished(bool rendered);

  private:
    struct ItemFlags {
        // What the item's kind allows; between items (the intro clip), what a file allows.
        playback::KindCapabilities capabilities;
        bool multiStream = false;
    };

    void setState(State state);
    void announce(PlayerPhase::Kind kind, int row = 0, const QString& path = {},
                  const QString& title = {});
    void cancelSwitch();
    void armSwitch();
    void restartTimer1();
    QString existingFile(int row) const;
    void startExamination(const QString& file);
    void examinationFinished();
    void tearDownWaitOver();
    void continueSwitch();
    void startItem(const QString& file);
    void renderItem(const QString& file, const mediainfo::StreamExamination& examination);
    void finishStart(bool started);
    void finishItem(bool broken);
    void endList();
    void speed(double rate);

    playback::MediaGraph& graph_;
    library::PlayList& list_;
    PlayerView& view_;
    Examiner examiner_;
    platform::ScreenSaver screenSaver_;
    PlayerWaits waits_;
    QString programFolder_;
    QString lastStartedFile_;

    State state_ = State::Idle;
    int playRow_ = 1;
    bool stopped_ = true;
    bool streamError_ = false;
    bool seekDragging_ = false;
    bool laterWatchdog_ = false;  // an item above row 1 has started
    ItemFlags item_;
    QString channelLetter_ = QStringLiteral("S");
    qint64 lastDurationMs_ = 0;
    quint32 dvdTitleSeconds_ = 0;    // kept from one DVD to the next until a chapter starts
    bool companionPending_ = false;  // a companion clip renders outside the list
    bool shutDown_ = false;
    quint64 switchTicket_ = 0;  // a box closed for a cancelled switch changes nothing
    // The examination of the next item's file, started with the tear-down.
    QFutureWatcher<mediainfo::StreamExamination> examination_;
    QString examinedFile_;
    quint64 examinationTicket_ = 0;
    bool examining_ = false;
    bool tearDownWaitOver_ = false;
    QString startingFile_;  // the file whose examination the switch waits for

    QTimer Timer1;
    QTimer Timer_error;
    QTimer playStartWait_;
    QTimer switchWait_;
};

}  // namespace reelvista::app
