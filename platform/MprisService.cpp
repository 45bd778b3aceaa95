/*
 * Connects the desktop's media controls to the player over D-Bus without blocking on a reply.
 * start() exports the object, records the current state and then asks for the bus name; the answer
 * arrives later in nameRequestAnswered(), which may try a second name. Calls from the desktop
 * enter through the player adaptor, run on the controls and end in refresh(). That method compares
 * the player's state with what was last sent and signals only the differences.
 */
#include "platform/MprisService.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "platform/MprisAdaptors.h"

namespace reelvista::platform {

namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// The object path that MPRIS reserves for having no current track.
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// RequestName's flag and answers.
constexpr uint kDoNotQueue = 4;
constexpr uint kPrimaryOwner = 1;
constexpr uint kAlreadyOwner = 4;

}  // namespace

MprisService::MprisService(MediaControls& controls, QDBusConnection bus, QObject* parent)
    : QObject(parent), controls_(controls), bus_(std::move(bus)) {}

// Gives the name back explicitly, because the session connection is shared by the process and can
// outlive this object. send() does not wait for an answer.
MprisService::~MprisService() {
    if (!bus_.isConnected())
        return;
    if (!serviceName_.isEmpty()) {
        QDBusMessage release = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                              QStringLiteral("ReleaseName"));
        release << serviceName_;
        bus_.send(release);
    }
    if (exported_)
        bus_.unregisterObject(QLatin1String(kObjectPath));
}

bool MprisService::start() {
    if (exported_)
        return true;
    if (!bus_.isConnected())
        return false;
    object_ = new QObject(this);
    // No pointer is kept to either adaptor: object_ owns them as children, and ExportAdaptors
    // finds them there.
    new MprisRootAdaptor(object_);
    new MprisPlayerAdaptor(object_, *this);
    exported_ =
        bus_.registerObject(QLatin1String(kObjectPath), object_, QDBusConnection::ExportAdaptors);
    if (!exported_)
        return false;
    // Needs exported_ to be set, or it returns at once. Running it before the name request means
    // that the track path and number are already filled in when clients find the player by name.
    refresh();
    requestName(QLatin1String(kServiceName));
    return true;
}

void MprisService::requestName(const QString& name) {
    requestedName_ = name;
    QDBusMessage request = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                          QStringLiteral("RequestName"));
    // Without the flag the bus would queue this connection for a taken name and could hand it over
    // later. The constant is a uint because the bus method expects an unsigned argument.
    request << name << kDoNotQueue;
    bus_.callWithCallback(request, this, SLOT(nameRequestAnswered(QDBusMessage)));
}

void MprisService::nameRequestAnswered(const QDBusMessage& reply) {
    const QVariantList answer = reply.arguments();
    // A reply without arguments counts as 0, which matches neither success code.
    const uint result = answer.isEmpty() ? 0 : answer.first().toUInt();
    // Process 4711, refused the plain name, asks for
    // org.mpris.MediaPlayer2.reelvista.instance4711. If that is refused too, requestedName_ no
    // longer equals the plain name, so the attempts end and serviceName_ stays empty.
    if (result == kPrimaryOwner || result == kAlreadyOwner) {
        serviceName_ = requestedName_;
        emit registered(serviceName_);
    } else if (requestedName_ == QLatin1String(kServiceName)) {
        // Another player holds the name: the desktop tells instances apart by a suffix.
        requestName(QLatin1String(kServiceName) + QStringLiteral(".instance") +
                    QString::number(QCoreApplication::applicationPid()));
    }
}

QString MprisService::playbackStatus() const {
    switch (controls_.status()) {
        case MediaControls::Status::Playing:
            return QStringLiteral("Playing");
        case MediaControls::Status::Paused:
            return QStringLiteral("Paused");
        case MediaControls::Status::Stopped:
            break;
    }
    return QStringLiteral("Stopped");
}

// The number grows whenever the path changes, also when it becomes empty. Going from no track to
// a.avi, to none and back to a.avi gives track/1, NoTrack and track/3.
QString MprisService::trackId() const {
    if (trackPath_.isEmpty())
        return kNoTrack;
    return QStringLiteral("/org/reelvista/track/%1").arg(trackNumber_);
}

QVariantMap MprisService::metadata() const {
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId())));
    if (trackPath_.isEmpty())
        return map;
    // The title is read live while the path is the one refresh() stored, so a new title for the
    // same path is sent under an unchanged track id.
    map.insert(QStringLiteral("xesam:title"), controls_.title());
    map.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(trackPath_).toString());
    return map;
}

void MprisService::refresh() {
    if (!exported_)
        return;
    const QString path = controls_.path();
    // Has to come before metadata() below, which builds the track id and URL from these two
    // members.
    if (path != trackPath_) {
        trackPath_ = path;
        ++trackNumber_;
    }

    // Before the first call the sent values are unset and differ from any real value, so that call
    // reports all three properties.
    QVariantMap changed;
    const QString status = playbackStatus();
    if (status != sentStatus_) {
        sentStatus_ = status;
        changed.insert(QStringLiteral("PlaybackStatus"), status);
    }
    const QVariantMap currentMetadata = metadata();
    if (currentMetadata != sentMetadata_) {
        sentMetadata_ = currentMetadata;
        changed.insert(QStringLiteral("Metadata"), currentMetadata);
    }
    const double volume = controls_.volume();
    if (volume != sentVolume_) {
        sentVolume_ = volume;
        changed.insert(QStringLiteral("Volume"), volume);
    }
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1String(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The empty list stands for properties that changed without their new value being included;
    // there are none, as each change carries its value.
    signal << kPlayerInterface << changed << QStringList();
    bus_.send(signal);
}

QString MprisPlayerAdaptor::playbackStatus() const {
    return service_.playbackStatus();
}

QVariantMap MprisPlayerAdaptor::metadata() const {
    return service_.metadata();
}

double MprisPlayerAdaptor::volume() const {
    return service_.controls().volume();
}

void MprisPlayerAdaptor::setVolume(double volume) {
    // std::clamp would let NaN through, since every comparison with it is false. Other values are
    // limited: 1.5 becomes 1.0 and -0.2 becomes 0.0.
    if (std::isnan(volume))
        return;
    service_.run(
        [volume](MediaControls& controls) { controls.setVolume(std::clamp(volume, 0.0, 1.0)); });
}

qlonglong MprisPlayerAdaptor::position() const {
    return service_.controls().position();
}

void MprisPlayerAdaptor::Next() {
    service_.run([](MediaControls& controls) { controls.next(); });
}

void MprisPlayerAdaptor::Previous() {
    service_.run([](MediaControls& controls) { controls.previous(); });
}

void MprisPlayerAdaptor::Pause() {
    service_.run([](MediaControls& controls) { controls.pause(); });
}

void MprisPlayerAdaptor::PlayPause() {
    service_.run([](MediaControls& controls) { controls.playPause(); });
}

void MprisPlayerAdaptor::Stop() {
    service_.run([](MediaControls& controls) { controls.stop(); });
}

void MprisPlayerAdaptor::Play() {
    service_.run([](MediaControls& controls) { controls.play(); });
}

}  // namespace reelvista::platform
