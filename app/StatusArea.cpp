/*
 * Turns what the player reports into text on the status panels. The constructor connects the
 * player's phase and time signals, and from then on each signal writes straight to a panel. A
 * phase may change the path, the state word, both or neither; the time has a panel of its own.
 * Nothing is remembered between signals, so a panel keeps its last text until another one is
 * written.
 */
#include "app/StatusArea.h"

#include "app/Player.h"
#include "app/StatusPanels.h"
#include "playback/TimeText.h"

namespace reelvista::app {

namespace {

constexpr int kStatePanel = 0;
constexpr int kPathPanel = 1;
constexpr int kTimePanel = 3;

}  // namespace

StatusArea::StatusArea(StatusPanels& panels, Player& player, QObject* parent)
    : QObject(parent), panels_(panels) {
    setObjectName(QStringLiteral("StatusArea"));
    connect(&player, &Player::phase, this, &StatusArea::showPhase);
    connect(&player, &Player::timeShown, this, &StatusArea::showTime);
}

QString StatusArea::stateWord(PlayerPhase::Kind kind) {
    using Kind = PlayerPhase::Kind;
    switch (kind) {
        case Kind::ItemStarted:
        case Kind::Playing:
        case Kind::StillPlaying:
            return QStringLiteral("正在播放");
        case Kind::ItemBroken:
            return QStringLiteral("残废文件");
        case Kind::ItemMissing:
            return QStringLiteral("invalid  file");  // two blanks
        case Kind::Paused:
            return QStringLiteral("暂停");
        case Kind::Stopped:
        case Kind::ListEnded:
            return QStringLiteral("已停止");
        case Kind::ItemEnded:
            return QStringLiteral("准备");
        // The empty word keeps the previous state on the panel while an item is still starting.
        case Kind::ItemStarting:
            return {};
    }
    return {};
}

void StatusArea::showPhase(const PlayerPhase& phase) {
    using Kind = PlayerPhase::Kind;
    // The path of the item the phase is about, as the list holds it.
    if (phase.kind == Kind::ItemStarted || phase.kind == Kind::ItemBroken ||
        phase.kind == Kind::ItemMissing)
        panels_.setText(kPathPanel, phase.path);
    // ItemMissing, for example, writes both path and word, Paused only the word, and ItemStarting
    // neither.
    if (const QString word = stateWord(phase.kind); !word.isEmpty())
        panels_.setText(kStatePanel, word);
}

void StatusArea::showTime(qint64 positionMs, qint64 lengthMs) {
    panels_.setText(kTimePanel, playback::positionText(positionMs, lengthMs));
}

}  // namespace reelvista::app
