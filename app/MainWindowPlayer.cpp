// The main window's side of the player: its controls, and what the player shows.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "app/Player.h"
#include "app/StatusPanels.h"
#include "app/TForm_Main.h"
#include "library/PlayListView.h"
#include "playback/GstMediaGraph.h"
#include "playback/VideoWindow.h"
#include "playback/balancer/TBalancer.h"

using reelvista::app::Player;

// Needs the video window, the buttons and both sliders to exist already. The graph comes first,
// since the balancer and the player are both built on it.
void TForm_Main::connectPlayer() {
    MsPlayer1 = new reelvista::playback::GstMediaGraph({}, this);
    MsPlayer1->setObjectName(QStringLiteral("MsPlayer1"));
    // Hands over the handle the window has now; the connection below covers each handle it gets
    // later.
    MsPlayer1->setVideoWindow(VideoBox->videoHandle());
    connect(VideoBox, &reelvista::playback::VideoWindow::videoHandleChanged, MsPlayer1,
            &reelvista::playback::GstMediaGraph::setVideoWindow);
    connect(VideoBox, &reelvista::playback::VideoWindow::resized, MsPlayer1,
            &reelvista::playback::GstMediaGraph::expose);
    connect(MsPlayer1, &reelvista::playback::MediaGraph::activeChanged, this,
            &TForm_Main::showVideoWhenActive);
    // Made after the connection that passes the new handle to the graph. Qt runs direct
    // connections in the order they were made, so the graph has the handle before the visibility
    // is worked out again.
    connect(VideoBox, &reelvista::playback::VideoWindow::videoHandleChanged, this,
            &TForm_Main::showVideoWhenActive);

    Bal_KTV1 = std::make_unique<reelvista::TBalancer>("Bal_KTV1");
    Bal_KTV1->setFilterGraph(MsPlayer1);

    player_ = new Player(*MsPlayer1, playList_, *this, this);

    connect(Btn_Play, &QAbstractButton::clicked, this, &TForm_Main::Btn_PlayClick);
    connect(Btn_Fastplay, &QAbstractButton::clicked, this, &TForm_Main::Btn_FastplayClick);
    connect(Btn_Lowplay, &QAbstractButton::clicked, this, &TForm_Main::Btn_LowplayClick);
    connect(TrackBar_Volume, &QSlider::valueChanged, this, &TForm_Main::TrackBar_VolumeChange);
    // The player has to know when the bar is pressed and when it is let go, which eventFilter
    // picks out of the slider's mouse events.
    TrackBar_Main->installEventFilter(this);
}

void TForm_Main::showVideoWhenActive() {
    // A full-screen video stays up between items; in the window the black panel shows
    // while no graph is active.
    const bool fullScreen = VideoBox->isFullScreenVideo();
    // In the window exactly one of the two widgets shows: the video while the graph is active, the
    // black panel otherwise. In full screen both are visible whatever the graph does.
    VideoBox->setVisible(MsPlayer1->active() || fullScreen);
    VideoIdle->setVisible(!MsPlayer1->active() || fullScreen);
}

void TForm_Main::Btn_PlayClick() {
    player_->Btn_PlayClick();
}
void TForm_Main::MMStopClick() {
    player_->MMStopClick();
}
void TForm_Main::Menu_DVD_PauseClick() {
    player_->Menu_DVD_PauseClick();
}
void TForm_Main::Btn_FastplayClick() {
    player_->Btn_FastplayClick();
}
void TForm_Main::Btn_LowplayClick() {
    player_->Btn_LowplayClick();
}
void TForm_Main::TrackBar_VolumeChange(int position) {
    player_->SetWaveVolume(position);
}

void TForm_Main::StartPlayRow(int row) {
    player_->StartPlayRow(row, Player::StartPrelude::Wait);
}

void TForm_Main::Menu_OpenfileClick() {
    // Read before anything is added, because it is the row the first new file will take. With rows
    // 1 to 3 in the list it is 4, and playing starts there however many files were chosen.
    const int firstNewRow = playList_.nextListRow();
    const QStringList files = QFileDialog::getOpenFileNames(this, QStringLiteral("打开文件"), {},
                                                            QStringLiteral("All file(*.*) (*)"));
    // A cancelled dialog returns an empty list, and then neither the play list nor the player is
    // touched.
    if (files.isEmpty())
        return;
    // The paths travel as one text with a line end after each, the last included: two files a and
    // b become "a\r\nb\r\n". The false tells ADDtoList that this is not a single path.
    ADDtoList(files.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), false);
    // nextListRow is 1 while the list has no rows, so nothing is started on an empty list.
    if (playList_.nextListRow() > 1)
        player_->StartPlayRow(firstNewRow, Player::StartPrelude::StopGraph);
}

bool TForm_Main::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TrackBar_Main) {
        if (event->type() == QEvent::MouseButtonPress) {
            player_->TrackBar_MainMouseDown();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // The slider takes its new position from this release first.
            QTimer::singleShot(0, this, [this] {
                // The value is read when the timer fires, not captured at the release; otherwise
                // the player would get the position from before the slider handled the event.
                player_->TrackBar_MainMouseUp(TrackBar_Main->value(), TrackBar_Main->maximum());
            });
        }
    }
    // The filter only watches. The slider still gets its press and release, so dragging works as
    // usual.
    return QMainWindow::eventFilter(watched, event);
}

void TForm_Main::setStatusText(int panel, const QString& text) {
    statusPanels->setText(panel, text);
}

void TForm_Main::selectPlayListRow(int row) {
    // Sets the list's row and the grid's row together, as the two selections are stored apart.
    playList_.setSelectedRow(row);
    epGrid_List->selectGridRow(row);
}

void TForm_Main::showTitle(const QString& title, bool centred) {
    Lab_Name2->setAlignment(centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    Lab_Name2->setText(title);
}

void TForm_Main::setChannelHint(const QString& letter) {
    Lab_Name2->setToolTip(letter);
}

void TForm_Main::showMissingFile(const QString& path) {
    QMessageBox::warning(this, QStringLiteral("错误 - 源文件不存在！"),
                         QStringLiteral("invalid  file \n") + path);
}

void TForm_Main::beep() {
    QApplication::beep();
}

int TForm_Main::volumePosition() const {
    return TrackBar_Volume->value();
}

void TForm_Main::setPositionBar(int value) {
    // While the blocker lives the slider emits no valueChanged, so a move made by the program
    // cannot pass for one made by the user. The slider still repaints at its new value.
    const QSignalBlocker quiet(TrackBar_Main);
    TrackBar_Main->setValue(value);
}

bool TForm_Main::videoFullScreen() const {
    return VideoBox->isFullScreenVideo();
}

void TForm_Main::leaveFullScreen() {
    VideoBox->setFullScreenVideo(false);
    // The two items are separate checkable actions with no exclusive group, so both ticks are set
    // by hand. setChecked does not emit triggered, so no menu handler runs from here.
    Menu_Fullscr->setChecked(false);
    Menu_Fullscr_Re->setChecked(true);
}
