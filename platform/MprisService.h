#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <optional>

#include "platform/MprisControls.h"

class QDBusMessage;

namespace reelvista::platform {

// Publishes the player on the session bus as org.mpris.MediaPlayer2.reelvista, so the
// keyboard's media keys, playerctl and phone remotes drive it on any Linux desktop. Without a
// bus nothing happens; nothing here waits for the bus.
class MprisService : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.reelvista";

    explicit MprisService(MediaControls& controls,
                          QDBusConnection bus = QDBusConnection::sessionBus(),
                          QObject* parent = nullptr);
    ~MprisService() override;

    // Exports the player and asks for the bus name without waiting for the answer. False when
    // there is no bus.
    bool start();
    // The bus name the player got (a second player gets an instance name); empty until then.
    QString serviceName() const { return serviceName_; }

    // Tells the desktop what changed since the last call: the playback status, the current
    // row, the volume.
    void refresh();

    MediaControls& controls() { return controls_; }
    QString playbackStatus() const;
    QVariantMap metadata() const;

    // Runs a request of the desktop and tells it at once what the request changed.
    template <typename Request>
    void run(Request request) {
        request(controls_);
        refresh();
    }

  signals:
    // The bus name is the player's.
    void registered(const QString& name);

  private slots:
    void nameRequestAnswered(const QDBusMessage& reply);

  private:
    void requestName(const QString& name);
    QString trackId() const;

    MediaControls& controls_;
    QDBusConnection bus_;
    QObject* object_ = nullptr;
    bool exported_ = false;
    QString requestedName_;
    QString serviceName_;
    // Each new path is a new track.
    QString trackPath_;
    quint64 trackNumber_ = 0;
    // What the desktop was last told.
    std::optional<QString> sentStatus_;
    std::optional<QVariantMap> sentMetadata_;
    std::optional<double> sentVolume_;
};

}  // namespace reelvista::platform
