#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include "platform/ScreenSaver.h"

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
    int switchMs = 800;     // after tearing the previous graph down
    int playStartMs = 250;  // before a play-start request takes effect
};

// Plays the play list from the row it was started at to its end, one item per tick of
// Timer1, and carries out the user's play, pause, stop, speed, volume and seek commands.
class Player : public QObject {
    Q_OBJECT
  public:
    enum class StartPrelude { None, Wait, StopGraph };

    Player(playback::MediaGraph& graph, library::PlayList& list, PlayerView& view,
           QObject* parent = nullptr);

    int PlayRow = 1;
    bool Stopped = true;
    bool StreamError = false;
    bool DvdMode = false;
    bool CdgMode = false;
    bool LrcMode = false;
    bool KarMode = false;
    bool MultiStream = false;
    bool SeekDragging = false;
    QString channelLetter = QStringLiteral("S");
    QString ProgramFolder;
    PlayerWaits waits;

    QTimer Timer1;
    QTimer Timer_error;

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

    // Plays a clip of the program's own outside the play list (intro, start clip).
    void playCompanionClip(const QString& path, bool restartGraph);
    // Stops and releases everything at close.
    void shutDown();

  public slots:
    void Timer1Timer();
    void Timer_errorTimer();
    void MsPlayer1GraphComplete();
    void MsPlayer1GraphStreamErrorStopped();

  private:
    void restartTimer1();
    void resetItemState();
    bool startItem(const QString& path);
    void speed(double rate);
    void wait(int milliseconds);

    // Work of the stream, filter and DVD parts, called at their moments.
    void detachFilters() {}
    void attachFilters() {}
    void hideExtraSoundEntries() {}
    void hideDvdEntries() {}
    void UpdateStreamMenus(const QString& /*path*/) {}
    void MenuStream1Click() {}
    void PopupMenu_DVDPopup() {}
    bool PlayDVD(const QString& path);
    void dvdFastForward() {}
    void dvdRewind() {}
    void seekDvdTitle(int /*position*/) {}

    playback::MediaGraph& graph_;
    library::PlayList& list_;
    PlayerView& view_;
    platform::ScreenSaver screenSaver_;
    bool inTick_ = false;
    bool shutDown_ = false;
};

}  // namespace reelvista::app
