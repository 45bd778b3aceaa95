#pragma once

#include <QObject>

#include <array>

#include "playback/core/KeyTempo.h"

class QAction;
class QMenu;

namespace reelvista::playback {
class GstMediaGraph;
}

namespace reelvista::app {

class Commands;
class Player;
struct PlayerPhase;

// The key and the tempo of the item that plays, twice: the submenus "音调(K)" ("升调",
// "降调", "原调") and "节奏(E)" ("加快节奏", "减慢节奏", "原节奏") of the play menu and of
// the video pop-up menu. The first item of each submenu shows what is in force ("原调",
// "+2", "−3"; "原节奏", "80%"). Each item starts in its own key and tempo unless a
// remembered one is given for it before it renders.
//
// A change is refused while nothing plays (no item of the list is started, or it ended), on a
// DVD's menu (no title plays), and for the tempo of an item whose speed does not change (a
// DVD, a Blu-ray playlist).
class KeyTempoMenus : public QObject {
    Q_OBJECT
  public:
    struct Context {
        Player& player;
        playback::GstMediaGraph& graph;
    };
    KeyTempoMenus(QMenu* playMenu, QMenu* videoPopup, Commands& commands, Context context,
                  QObject* parent);

    const playback::KeyTempo& keyTempo() const { return keyTempo_; }
    // The key and the tempo of the item about to render (the song's remembered ones), or of
    // the one that plays; shown at once.
    void setKeyTempo(const playback::KeyTempo& keyTempo);
    // Whether a change by the user would be taken now: of the key, of the tempo.
    bool keyChanges() const;
    bool tempoChanges() const;

  signals:
    // The user changed the key or the tempo of the item that plays.
    void changed(const reelvista::playback::KeyTempo& keyTempo);
    // The key or the tempo in force changed, whoever changed it.
    void inForceChanged();

  private:
    void followPhase(const PlayerPhase& phase);
    void change(const playback::KeyTempo& wanted);
    void show();
    QMenu* keyMenu(QMenu* parent, const char* prefix);
    QMenu* tempoMenu(QMenu* parent, const char* prefix);

    Player& player_;
    playback::GstMediaGraph& graph_;
    Commands& commands_;
    playback::KeyTempo keyTempo_;
    bool plays_ = false;   // an item of the list started and has not ended
    bool onMenu_ = false;  // a DVD shows a menu
    std::array<QAction*, 2> keyInForce_{};
    std::array<QAction*, 2> tempoInForce_{};
};

}  // namespace reelvista::app
