#pragma once

#include <QStringList>

#include <array>

#include "app/PlayerView.h"

namespace reelvista::test {

// Records what the player shows.
class FakePlayerView : public app::PlayerView {
  public:
    std::array<QString, 4> status;
    QStringList statusHistory;  // panel 0, in order
    QList<int> selectedRows;
    QString title;
    bool titleCentred = true;
    QStringList missingFiles;
    int beeps = 0;
    int volume = 32750;
    int positionBar = -1;
    bool fullScreen = false;
    QString channelHint;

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
    void setChannelHint(const QString& letter) override { channelHint = letter; }
    void showMissingFile(const QString& path) override { missingFiles << path; }
    void beep() override { ++beeps; }
    int volumePosition() const override { return volume; }
    void setPositionBar(int value) override { positionBar = value; }
    bool videoFullScreen() const override { return fullScreen; }
    void leaveFullScreen() override { fullScreen = false; }
};

}  // namespace reelvista::test
