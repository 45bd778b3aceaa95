#pragma once

#include <QObject>
#include <QPointer>

class QFileDialog;
class QFrame;
class QLabel;
class QSlider;
class QToolButton;
class QWidget;

namespace reelvista::app {

class Commands;
class LibraryPane;
class Player;
class TitleLabel;

// The buttons, the volume, the title and the position bar on the top band, and the
// commands that control the playing item: play and pause, stop, speeds, open files.
class TransportArea : public QObject {
    Q_OBJECT
  public:
    TransportArea(QWidget* band, Commands& commands, Player& player, LibraryPane& library);

    QFrame* inforPanel() const { return InforPanel; }
    int volumePosition() const;
    // Moves the volume bar, which sets the volume.
    void setVolumePosition(int position);
    void setPositionBar(int value);
    void showTitle(const QString& title, bool centred);

  signals:
    void volumeChanged(int position);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void registerCommands(Commands& commands);
    void Menu_OpenfileClick();
    void addAndPlay(const QStringList& files);
    void TrackBar_VolumeChange(int position);

    Player& player_;
    LibraryPane& library_;
    Commands& commands_;
    QToolButton* Btn_Lowplay;
    QToolButton* Btn_Play;
    QToolButton* Btn_Fastplay;
    QSlider* TrackBar_Volume;
    QFrame* InforPanel;
    TitleLabel* Lab_Name2;
    QSlider* TrackBar_Main;
    QPointer<QFileDialog> openDialog_;
    bool propertiesOnRelease_ = false;
};

}  // namespace reelvista::app
