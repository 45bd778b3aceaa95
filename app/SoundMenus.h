#pragma once

#include <QObject>

#include <array>

class QAction;
class QMenu;

namespace reelvista::app {

// The six sound items, twice: in "声音(&A)" of the play menu and in "声音" of the video
// pop-up menu; the items of a pair share their tag.
class SoundMenus : public QObject {
    Q_OBJECT
  public:
    static constexpr int kItems = 6;

    SoundMenus(QMenu* playMenu, QMenu* videoPopup, QObject* parent);

    // Items 4 to 6 of both menus are hidden.
    void hideExtraEntries();

  private:
    std::array<QAction*, kItems> mainItems_{};
    std::array<QAction*, kItems> popupItems_{};
};

}  // namespace reelvista::app
