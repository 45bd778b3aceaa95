#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "dialogs/PhoneRequestsWindow.h"
#include "phone/HostPin.h"
#include "phone/PhoneSettings.h"
#include "phone/RoomControls.h"
#include "search/LibraryRows.h"

class QAction;
class QMenu;
class QWidget;

namespace reelvista::phone {
class PhoneServer;
}
namespace reelvista::playback {
class MediaGraph;
}
namespace reelvista::search {
class SearchIndex;
}

namespace reelvista::app {

class Commands;
class KeyTempoMenus;
class LibraryPane;
class Player;
class SoundMenus;
class TransportArea;
struct PlayerPhase;

// "手机点歌(&K)" of the file menu: the request page for the phones in the room, on while the
// item is checked (remembered in "Reelvista.ini"), and the window with its address. Phones ask
// through the same commands and play-list operations as the window's own controls, so the play
// list stays the one truth, and every change of the room, whoever made it, reaches them.
class PhoneArea : public QObject, private phone::RoomControls {
    Q_OBJECT
  public:
    struct Context {
        QWidget* window;
        Commands& commands;
        Player& player;
        playback::MediaGraph& graph;
        LibraryPane& library;
        TransportArea& transport;
        SoundMenus& sound;
        KeyTempoMenus& keyTempo;
        QString settingsFolder;
    };
    explicit PhoneArea(Context context);
    ~PhoneArea() override;

    // The two items, before the item `before` of the menu (at its end when null).
    void addMenuItems(QMenu* fileMenu, QAction* before);
    // Where "Reelvista.ini" is; the program's settings folder unless set otherwise.
    void setSettingsFolder(const QString& folder);
    // Turns the page on when the settings keep it on; called once the window shows.
    void startFromSettings();
    // The server while the page is on; null while it is off.
    phone::PhoneServer* server() const { return server_.get(); }
    dialogs::PhoneRequestsWindow* window() const { return window_; }

  private:
    void Menu_PhoneRequestsClick();
    void Menu_PhoneWindowClick();
    // Reads the page's settings and keeps the PIN they name.
    phone::PhoneSettings loadSettings();
    void turnOn();
    void turnOff();
    void showWindow();
    void refreshWindow();
    void roomChanged();
    void followPhase(const PlayerPhase& phase);
    int nextRow() const;

    phone::RoomSnapshot snapshot() const override;
    quint64 addSong(int generation, int movie, bool next) override;
    bool removeRow(quint64 id) override;
    bool moveRowUp(quint64 id) override;
    bool skip() override;
    bool playPause() override;
    bool switchChannel() override;
    bool changeKey(int step) override;
    bool changeVolume(int step) override;

    Context context_;
    std::unique_ptr<phone::PhoneServer> server_;
    QPointer<dialogs::PhoneRequestsWindow> window_;
    QAction* item_ = nullptr;
    phone::HostPin pin_;
    QString problem_;
    // The window showed itself as the page came on: the first phone hides it.
    bool shownByItself_ = false;
    // The library the window shows and its index, for a page turned on later.
    int indexGeneration_ = 0;
    std::shared_ptr<const search::LibraryRows> rows_;
    std::shared_ptr<const search::SearchIndex> index_;
    // The row that plays, as its phase named it.
    quint64 nowRow_ = 0;
    QString nowTitle_;
    bool nowPlaying_ = false;
};

}  // namespace reelvista::app
