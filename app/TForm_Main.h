#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <memory>

#include "app/PlayerView.h"
#include "library/PlayList.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QSlider;
class QSplitter;
class QProgressBar;
class QStandardItemModel;
class QStatusBar;
class TDM;
class QToolButton;
class QTreeView;

namespace reelvista {
class TBalancer;
}
namespace reelvista::app {
class Player;
class StatusPanels;
}  // namespace reelvista::app
namespace reelvista::playback {
class GstMediaGraph;
class VideoWindow;
}  // namespace reelvista::playback
namespace reelvista::library {
class PlayListModel;
class PlayListView;
}  // namespace reelvista::library
namespace reelvista::platform {
class InstanceChannel;
struct CopyDataRecord;
}  // namespace reelvista::platform

// The main window: menus, buttons, title and position, video, library tree, play list and
// status bar. Handlers forward to the plain classes that hold the logic.
class TForm_Main : public QMainWindow, private reelvista::app::PlayerView {
    Q_OBJECT
  public:
    // dm: the data module with the library connection. channel: the single-instance channel
    // whose messages this window handles (may be null).
    explicit TForm_Main(TDM& dm, reelvista::platform::InstanceChannel* channel = nullptr,
                        QWidget* parent = nullptr);
    ~TForm_Main() override;

    // ---- state shared with the other parts of the program
    QString ProgramFolder;
    QString DBFileName;
    QStringList MoviePaths;
    QStringList MovieTitles;
    int SelectedMovie = 0;
    bool libraryBusy = false;
    // The folder of the library file; the program folder unless set otherwise.
    QString libraryFolder;

    reelvista::library::PlayList& playList() { return playList_; }
    reelvista::app::Player& player() { return *player_; }

    // ---- published operations
    void ADDtoList(const QString& text, bool onePath);
    void GQList_TB2();
    void GQList_TB1();
    void UpdateMovielist();
    void StartPlayRow(int row);

    // The parameters that the command-line tick takes over (parameter 0 is the program).
    void setCommandLine(const QStringList& arguments) { commandLine_ = arguments; }

    // ---- controls, named as the program knows them
    QMenuBar* MainMenu1 = nullptr;
    QToolButton* Btn_Lowplay = nullptr;
    QToolButton* Btn_Play = nullptr;
    QToolButton* Btn_Fastplay = nullptr;
    QSlider* TrackBar_Volume = nullptr;
    QFrame* InforPanel = nullptr;
    QLabel* Lab_Name2 = nullptr;
    QSlider* TrackBar_Main = nullptr;
    QWidget* BasicPanel1 = nullptr;
    QWidget* PlayPanel = nullptr;
    reelvista::playback::VideoWindow* VideoBox = nullptr;
    QWidget* VideoIdle = nullptr;
    reelvista::playback::GstMediaGraph* MsPlayer1 = nullptr;
    std::unique_ptr<reelvista::TBalancer> Bal_KTV1;
    QSplitter* MainSplitter1 = nullptr;
    QWidget* ListPanel = nullptr;
    QTreeView* TreeView_list = nullptr;
    QStandardItemModel* libraryTree = nullptr;
    QMenu* PopupMenu_List = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    reelvista::library::PlayListView* epGrid_List = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    reelvista::app::StatusPanels* statusPanels = nullptr;
    QMenu* PopupMenu_eplist = nullptr;
    QMenu* PopupMenu_DVD = nullptr;
    QMenu* PopupMenu_Main = nullptr;
    QAction* Menu_list = nullptr;
    QAction* MMExit1 = nullptr;
    QAction* Menu_Fullscr = nullptr;
    QAction* Menu_Fullscr_Re = nullptr;

    QTimer TPlaySong;
    QTimer Timerupdatelist;

  public slots:
    void FormResize();
    void MMExit1Click();
    void Menu_listClick();
    void Menu_RemoveClick();
    void Menu_ClearClick();
    void MenuUPClick();
    void MenuDownClick();
    void epGrid_ListDblClick();
    void TPlaySongTimer();
    void TreeView_listChange(const QModelIndex& current);
    void TreeView_listDblClick();
    void Menu_AddListClick();
    void Menu_MoviedatabaseClick();
    void TimerupdatelistTimer();
    void Btn_PlayClick();
    void MMStopClick();
    void Menu_DVD_PauseClick();
    void Btn_FastplayClick();
    void Btn_LowplayClick();
    void Menu_OpenfileClick();
    void TrackBar_VolumeChange(int position);
    void handleCopyData(const reelvista::platform::CopyDataRecord& record);
    void handleRestore();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void CreateParams();
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();

    void buildTopBand();
    void buildMiddle();
    void buildStatusBar();
    void buildMenus();
    void buildPlayListMenu();
    void buildMainPopupMenu();
    void connectPlayer();
    void showVideoWhenActive();
    void buildTree();
    bool addSelectedMovie();
    void refreshPlayList();
    bool epGrid_ListKey(QKeyEvent* event);

    // What the player shows.
    void setStatusText(int panel, const QString& text) override;
    void selectPlayListRow(int row) override;
    void showTitle(const QString& title, bool centred) override;
    void setChannelHint(const QString& letter) override;
    void showMissingFile(const QString& path) override;
    void beep() override;
    int volumePosition() const override;
    void setPositionBar(int value) override;
    bool videoFullScreen() const override;
    void leaveFullScreen() override;

    // Work that belongs to parts of the program not built yet; each is one place to call.
    void setUpDecoders();
    void writeRendererValues();
    void LoadRemoteKeys();
    void closeLibraryConnection();

    TDM& dm_;
    reelvista::library::PlayList playList_;
    reelvista::library::PlayListModel* playListModel_ = nullptr;
    reelvista::app::Player* player_ = nullptr;
    QStringList commandLine_;
    bool shown_ = false;
    bool centred_ = false;
};
