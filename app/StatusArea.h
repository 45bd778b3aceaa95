#pragma once

#include <QObject>

#include "app/PlayerPhase.h"

namespace reelvista::app {

class Player;
class StatusPanels;

// The status bar's words for what the player does: panel 0 the state ("正在播放", "暂停",
// "准备", "已停止", "残废文件", "invalid  file"), panel 1 the item's path, panel 3 the time.
class StatusArea : public QObject {
    Q_OBJECT
  public:
    StatusArea(StatusPanels& panels, Player& player, QObject* parent = nullptr);

    // The state word of a phase; empty for a phase that leaves panel 0 as it is.
    static QString stateWord(PlayerPhase::Kind kind);

    void showPhase(const PlayerPhase& phase);
    void showTime(qint64 positionMs, qint64 lengthMs);

  private:
    StatusPanels& panels_;
};

}  // namespace reelvista::app
