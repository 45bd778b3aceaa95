#pragma once

#include <QObject>

#include <array>

class QAction;
class QMenu;

namespace reelvista {
class TBalancer;
}
namespace reelvista::playback {
class MediaGraph;
}
namespace reelvista::mediainfo {
struct StreamExamination;
}

namespace reelvista::app {

class Commands;
class Player;
struct PlayerPhase;

// The six sound items, twice: in "声音(&A)" of the play menu and in "声音" of the video
// pop-up menu; the items of a pair share their tag. On a file with several audio streams an
// item picks a stream; otherwise items 1 to 3 pick both channels, the right or the left one;
// while a DVD plays they pick the DVD's audio stream.
class SoundMenus : public QObject {
    Q_OBJECT
  public:
    static constexpr int kItems = 6;

    struct Context {
        Player& player;
        playback::MediaGraph& graph;
        TBalancer& balancer;
    };
    SoundMenus(QMenu* playMenu, QMenu* videoPopup, Commands& commands, Context context,
               QObject* parent);

    // Items 4 to 6 of both menus are hidden.
    void hideExtraEntries();
    // Names the items after the examined file's audio streams; an item that was not
    // examined leaves the captions as they were.
    void UpdateStreamMenus(const mediainfo::StreamExamination& examination);
    // What the items with the tag do: tags 1 to 3 as MenuStream1Click … MenuStream3Click,
    // tags 4 to 6 as MenuStream4Click.
    void MenuStreamClick(int tag);
    // The check mark moves to the two items with the tag (none for another tag).
    void MenuCheckedGN(int tag);
    // The tag of the checked items; 0 when none is checked.
    int checkedTag() const;

  signals:
    // The check mark moved, whoever moved it.
    void checkMoved(int tag);
    // The user chose the item with the tag (from a menu or with a key).
    void soundItemChosen(int tag);

  private:
    void followPhase(const PlayerPhase& phase);
    void fill(QMenu* menu, const char* prefix, std::array<QAction*, kItems>& items);
    void selectStreamOfList(int entry);
    void showItem(int tag);
    void DVDChlSet(int stream);

    Commands& commands_;
    Player& player_;
    playback::MediaGraph& graph_;
    TBalancer& balancer_;
    std::array<QAction*, kItems> mainItems_{};
    std::array<QAction*, kItems> popupItems_{};
};

}  // namespace reelvista::app
