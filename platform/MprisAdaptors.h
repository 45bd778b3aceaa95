/*
 * Presents the player on the session bus through two adaptors that sit on one exported object. The
 * root adaptor answers with fixed values, while the player adaptor forwards to MprisService. Reads
 * come straight from the service or its controls; transport calls and volume writes go through the
 * service's run(), which reports the resulting changes. Qt exposes the properties and slots under
 * their C++ names, so renaming one changes the bus interface.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace reelvista::platform {

class MprisService;

// org.mpris.MediaPlayer2: who the player is.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

  public:
    explicit MprisRootAdaptor(QObject* object) : QDBusAbstractAdaptor(object) {}

    bool canQuit() const { return false; }
    bool canRaise() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Reelvista"); }
    QString desktopEntry() const { return QStringLiteral("reelvista"); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

  public slots:
    // Does nothing, in step with CanRaise and CanQuit, which answer false.
    void Raise() {}
    void Quit() {}
};

// org.mpris.MediaPlayer2.Player: the transport, the volume and what plays.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canControl)
    Q_PROPERTY(bool CanGoPrevious READ canControl)
    Q_PROPERTY(bool CanPlay READ canControl)
    Q_PROPERTY(bool CanPause READ canControl)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

  public:
    MprisPlayerAdaptor(QObject* object, MprisService& service)
        : QDBusAbstractAdaptor(object), service_(service) {}

    QString playbackStatus() const;
    // Backs Rate, MinimumRate and MaximumRate alike, so clients see a range that holds normal
    // speed alone.
    double rate() const { return 1.0; }
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume);
    qlonglong position() const;
    // Also answers for CanGoNext, CanGoPrevious, CanPlay and CanPause, which therefore stay true
    // even while there is no current row.
    bool canControl() const { return true; }
    bool canSeek() const { return false; }

  public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // Seek, SetPosition and OpenUri accept the call and ignore it; without the slots a caller
    // would get an unknown-method error.
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

  signals:
    void Seeked(qlonglong position);

  private:
    // Not owned. The service makes the adapted object its own child, so this adaptor goes away
    // together with the service.
    MprisService& service_;
};

}  // namespace reelvista::platform
