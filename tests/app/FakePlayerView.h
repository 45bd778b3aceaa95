#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <utility>

#include "app/Player.h"
#include "app/PlayerPhase.h"
#include "app/PlayerView.h"

namespace reelvista::test {

// Records what the player asks of the window and what it announces. The missing-file message
// is closed at once unless holdMissingFile is set; closeMissingFile() closes a held one.
class FakePlayerView : public app::PlayerView {
  public:
    using Kind = app::PlayerPhase::Kind;

    // The phases so far, in order, and the last one.
    QList<Kind> phases;
    app::PlayerPhase last;
    // The rows the started, broken and missing items were at; the title of the last item.
    QList<int> itemRows;
    QString title;
    // The last time shown: position and length in ms.
    std::pair<qint64, qint64> time{-1, -1};

    QStringList missingFiles;
    bool holdMissingFile = false;
    int beeps = 0;
    QStringList errorBoxes;
    int volume = 32750;
    int positionBar = -1;
    bool fullScreen = false;

    // Follows what the player announces from now on.
    void watch(app::Player& player) {
        QObject::connect(&player, &app::Player::phase, &context_,
                         [this](const app::PlayerPhase& phase) { record(phase); });
        QObject::connect(&player, &app::Player::timeShown, &context_,
                         [this](qint64 position, qint64 length) {
                             time = {position, length};
                         });
    }
    Kind lastKind() const { return last.kind; }
    bool announced(Kind kind) const { return phases.contains(kind); }

    void showMissingFile(const QString& path, std::function<void()> closed) override {
        missingFiles << path;
        closeBox_ = std::move(closed);
        if (!holdMissingFile)
            closeMissingFile();
    }
    void closeMissingFile() {
        if (auto close = std::exchange(closeBox_, nullptr))
            close();
    }
    void showErrorBox(const QString& text) override { errorBoxes << text; }
    void beep() override { ++beeps; }
    int volumePosition() const override { return volume; }
    void setPositionBar(int value) override { positionBar = value; }
    bool videoFullScreen() const override { return fullScreen; }
    void leaveFullScreen() override { fullScreen = false; }

  private:
    void record(const app::PlayerPhase& phase) {
        if (phase.kind == Kind::ItemStarting)
            return;  // not news for what a window shows
        phases << phase.kind;
        last = phase;
        if (phase.kind == Kind::ItemStarted || phase.kind == Kind::ItemBroken ||
            phase.kind == Kind::ItemMissing)
            itemRows << phase.row;
        if (phase.kind == Kind::ItemStarted || phase.kind == Kind::ItemBroken)
            title = phase.title;
    }

    QObject context_;
    std::function<void()> closeBox_;
};

}  // namespace reelvista::test
