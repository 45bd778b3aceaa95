#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <memory>

#include "app/PlayerView.h"
#include "library/PlayList.h"

class QMenu;
class QMenuBar;
class QSplitter;
class QStatusBar;
class TDM;

namespace reelvista::app {
class AudioPath;
class Commands;
class DvdMenus;
class HelpArea;
class KeyTempoMenus;
class LibraryPane;
class PhoneArea;
class Player;
class RemoteControl;
class SongMemory;
class SoundMenus;
class StatusArea;
class StatusPanels;
class TransportArea;
class VideoArea;
}  // namespace reelvista::app
namespace reelvista::playback {
class GstMediaGraph;
}
namespace reelvista::platform {
class InstanceChannel;
struct CopyDataRecord;
}  // namespace reelvista::platform

// The main window. It lays out the frame (menu band, video, library pane, status bar),
// runs the window's life cycle, and composes the areas that own the controls: transport,
// library pane, video, sound menus, DVD menus and help. Tests and other parts find the
// controls and the player by their object names.
class TForm_Main : public QMainWindow, private reelvista::app::PlayerView {
    Q_OBJECT
  public:
    // dm: the data module with the library connection. channel: the single-instance channel
    // whose messages this window handles (may be null).
    explicit TForm_Main(TDM& dm, reelvista::platform::InstanceChannel* channel = nullptr,
                        QWidget* parent = nullptr);
    ~TForm_Main() override;

    // The parameters that the command-line tick takes over (parameter 0 is the program).
    void setCommandLine(const QStringList& arguments) { commandLine_ = arguments; }
    // The folder of the library file; the program folder unless set otherwise.
    void setLibraryFolder(const QString& folder);
    // Closes the window as its close box does, but whatever runs: the session is ending.
    void closeWithoutRefusal();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void CreateParams();
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void FormResize();
    void TPlaySongTimer();
    void MMExit1Click();
    void handleCopyData(const reelvista::platform::CopyDataRecord& record);
    void handleRestore();

    QWidget* buildTopBand();
    void buildMiddle();
    void buildStatusBar();
    void buildAreas(QWidget* band);
    void buildMenus();
    void buildMainPopupMenu();
    void setUpKeyboardOrder();

    // What the player asks of the window.
    void showMissingFile(const QString& path, std::function<void()> closed) override;
    void showErrorBox(const QString& text) override;
    void showSongMemoryWarning(const QString& text);
    void beep() override;
    int volumePosition() const override;
    void setPositionBar(int value) override;
    bool videoFullScreen() const override;
    void leaveFullScreen() override;

    void setUpDecoders();
    void writeRendererValues();
    void LoadRemoteKeys();

    TDM& dm_;
    reelvista::library::PlayList playList_;
    reelvista::app::Commands* commands_ = nullptr;
    reelvista::playback::GstMediaGraph* MsPlayer1 = nullptr;
    reelvista::app::AudioPath* audioPath_ = nullptr;
    reelvista::app::StatusArea* statusArea_ = nullptr;
    reelvista::app::Player* player_ = nullptr;
    reelvista::app::TransportArea* transport_ = nullptr;
    reelvista::app::LibraryPane* library_ = nullptr;
    reelvista::app::VideoArea* video_ = nullptr;
    reelvista::app::SoundMenus* sound_ = nullptr;
    reelvista::app::KeyTempoMenus* keyTempo_ = nullptr;
    reelvista::app::SongMemory* songMemory_ = nullptr;
    reelvista::app::DvdMenus* dvd_ = nullptr;
    reelvista::app::HelpArea* help_ = nullptr;
    reelvista::app::RemoteControl* remote_ = nullptr;
    reelvista::app::PhoneArea* phone_ = nullptr;

    QMenuBar* MainMenu1 = nullptr;
    QWidget* BasicPanel1 = nullptr;
    QSplitter* MainSplitter1 = nullptr;
    QWidget* PlayPanel = nullptr;
    QWidget* ListPanel = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    reelvista::app::StatusPanels* statusPanels = nullptr;
    QMenu* PopupMenu_Main = nullptr;
    QTimer TPlaySong;

    QString ProgramFolder;
    QStringList commandLine_;
    bool shown_ = false;
    bool closeForced_ = false;
    bool centred_ = false;
};
