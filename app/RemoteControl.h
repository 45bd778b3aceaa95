#pragma once

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

#include "app/Command.h"
#include "keys/KeyDispatch.h"
#include "platform/MprisControls.h"

class QWidget;

namespace reelvista::keys {
class KeyPreview;
}
namespace reelvista::platform {
class MprisService;
}
namespace reelvista::playback {
class MediaGraph;
}

namespace reelvista::app {

class Commands;
class LibraryPane;
class Player;
class TransportArea;

// The keys of the keyboard and of remote controls whose receivers type keys, and the
// desktop's media controls (MPRIS): both run the main window's commands.
class RemoteControl : public QObject, private platform::MediaControls {
    Q_OBJECT
  public:
    struct Context {
        QWidget* window;
        QWidget* video;  // a window of its own while it is full screen
        Commands& commands;
        Player& player;
        playback::MediaGraph& graph;
        TransportArea& transport;
        LibraryPane& library;
    };
    explicit RemoteControl(Context context);
    ~RemoteControl() override;

    // Reads the key map from the program folder (the defaults where there is no file).
    void LoadRemoteKeys(const QString& programFolder);

    // The window's command a key or a key of the play list asks for, if any.
    static std::optional<Command> commandOf(const keys::KeyAction& action);
    static std::optional<Command> commandOf(keys::GridCommand command);

  private:
    bool handleStroke(const keys::KeyStroke& stroke);
    keys::KeyFocus focus() const;
    void MMenuRemoteClick();

    void play() override;
    void pause() override;
    void playPause() override;
    void stop() override;
    void next() override;
    void previous() override;
    double volume() const override;
    void setVolume(double volume) override;
    Status status() const override;
    QString title() const override;
    QString path() const override;

    Context context_;
    QString programFolder_;
    keys::KeyDispatch dispatch_;
    std::unique_ptr<keys::KeyPreview> preview_;
    std::unique_ptr<platform::MprisService> mpris_;
    QTimer mprisRefresh_;
};

}  // namespace reelvista::app
