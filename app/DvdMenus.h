#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

#include "platform/OpticalDrives.h"

class QAction;
class QFileDialog;
class QMenu;
class QWidget;

namespace reelvista::library {
class PlayList;
}

namespace reelvista::playback {
class MediaGraph;
class VideoWindow;
}  // namespace reelvista::playback

namespace reelvista::app {

class Commands;
class Player;

// The DVD items: opening a DVD folder or a disc in the file menu, and the navigation and
// language items of the play menu and of the video pop-up menu. The pop-up's language items
// are the master copy; the play menu's follow them each time that menu opens.
class DvdMenus : public QObject {
    Q_OBJECT
  public:
    // The play list and the steps that add a row to it and copy it for the player.
    struct ListAccess {
        library::PlayList& list;
        std::function<void(const QString& text, bool onePath)> ADDtoList;
        std::function<void()> GQList_TB2;
    };
    struct Context {
        QWidget* window;
        Commands& commands;
        Player& player;
        playback::MediaGraph& graph;
        ListAccess list;
        playback::VideoWindow* videoBox;
        // The machine's optical drives, asked each time the disc menu opens.
        std::function<QList<platform::OpticalDrive>()> drives = platform::opticalDrives;
    };
    explicit DvdMenus(Context context);

    void addOpenItems(QMenu* fileMenu);
    void addPlayMenuItems(QMenu* playMenu);
    void addPopupItems(QMenu* videoPopup);

    // Before a DVD starts: its language items wait for its first chapter.
    void hideDvdEntries();
    void PopupMenu_DVDPopup(bool dvdMode);
    void MsPlayer1DVDChapterStart(int chapter);
    void Play1BeforeDropDown();

    static constexpr int kAudioItems = 8;
    static constexpr int kSubtitleItems = 20;

  private:
    struct LanguageItems {
        QMenu* audioMenu = nullptr;
        QMenu* subtitleMenu = nullptr;
        std::array<QAction*, kAudioItems> audio{};
        std::array<QAction*, kSubtitleItems> subtitles{};
        QAction* subtitlesOff = nullptr;
    };

    void registerCommands();
    void addNavigation(QMenu* menu, bool popup);
    void addLanguageItems(QMenu* menu, bool popup, LanguageItems& items);
    void Menu_OpenDVDClick();
    void MMenuOpenDiscBeforeDropDown();
    void MMenucdrom1Click(QAction* item);
    void Menu_Audio_Track1Click(int tag);
    void Menu_Subtitle_Track1Click(int tag);
    void Menu_Subtitle_Track32Click();
    void VideoBoxMouseMove(QPoint at);
    void VideoBoxMouseUp(QPoint at);
    void copyAudioChecks();
    void copySubtitleChecks();

    QWidget* window_;
    Commands& commands_;
    Player& player_;
    playback::MediaGraph& graph_;
    ListAccess list_;
    playback::VideoWindow* videoBox_;
    std::function<QList<platform::OpticalDrive>()> drives_;
    std::array<QAction*, 4> discItems_{};
    QAction* noDrive_ = nullptr;  // shown alone when the machine has no optical drive
    QPointer<QFileDialog> openDialog_;
    LanguageItems popup_;
    LanguageItems main_;
};

}  // namespace reelvista::app
