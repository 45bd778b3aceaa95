#pragma once

#include <QStringList>

#include <array>
#include <functional>

#include "app/PlayerView.h"

namespace reelvista::test {

// Records what the player shows. The missing-file message is closed at once unless
// holdMissingFile is set; closeMissingFile() closes a held one.
class FakePlayerView : public app::PlayerView {
  public:
    std::array<QString, 4> status;
    QStringList statusHistory;  // panel 0, in order
    QList<int> selectedRows;
    QString title;
    bool titleCentred = true;
    QStringList missingFiles;
    bool holdMissingFile = false;
    int beeps = 0;
    QStringList errorBoxes;
    int volume = 32750;
    int positionBar = -1;
    bool fullScreen = false;

    void setStatusText(int panel, const QString& text) override {
        status.at(panel) = text;
        if (panel == 0)
            statusHistory << text;
    }
    void selectPlayListRow(int row) override { selectedRows << row; }
    void showTitle(const QString& text, bool centred) override {
        title = text;
        titleCentred = centred;
    }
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
    std::function<void()> closeBox_;
};

}  // namespace reelvista::test
