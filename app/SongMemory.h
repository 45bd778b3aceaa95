#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

#include "songs/SongSettings.h"

class QAction;
class QMenu;

namespace reelvista::songs {
class SongMemoryStore;
}
namespace reelvista::playback {
struct KeyTempo;
}

namespace reelvista::app {

class Commands;
class KeyTempoMenus;
class Player;
class SoundMenus;
struct PlayerPhase;
struct ItemRendering;

// Each song remembers how it was sung: the sound item chosen for it (its channel mode or
// audio stream), its key and its tempo, by its path, and starts that way when it plays
// again, also after a restart. The store is read once, on a thread of its own, into memory;
// each change is written there too. The item "记住每首歌的设置(&M)" of the play menu turns
// remembering off and on; the choice is kept in the settings file.
class SongMemory : public QObject {
    Q_OBJECT
  public:
    struct Context {
        Player& player;
        SoundMenus& sound;
        KeyTempoMenus& keyTempo;
        Commands& commands;
    };
    // settingsFolder ends with the separator; the store and the setting live there.
    SongMemory(const QString& settingsFolder, Context context, QObject* parent = nullptr);
    ~SongMemory() override;

    // Adds the setting's item to the menu.
    void addMenuItem(QMenu* menu);
    bool remembering() const { return remembering_; }
    bool loaded() const { return loaded_; }
    // What the song at the path remembers; its own settings when nothing.
    songs::SongSettings recalled(const QString& path) const;

  signals:
    // The store was read (or could not be); what was remembered applies from now on.
    void storeLoaded();
    // The store was damaged and set aside, or could not be opened: words for the user.
    void storeWarning(const QString& text);
    // A change was written to the store (for tests).
    void stored(const QString& path);

  private:
    void followPhase(const PlayerPhase& phase);
    void applyBeforeRender();
    void remember();
    void toggle();
    void post(std::function<void(songs::SongMemoryStore*)> work);

    Context context_;
    QString settingsFile_;
    QThread thread_;
    QObject* worker_ = nullptr;  // lives on thread_
    std::shared_ptr<std::unique_ptr<songs::SongMemoryStore>> store_;
    QHash<QString, songs::SongSettings> songs_;
    QString path_;  // the file of the item being started or played
    songs::SongSettings current_;
    bool remembering_ = true;
    bool loaded_ = false;
    QAction* item_ = nullptr;
};

}  // namespace reelvista::app
