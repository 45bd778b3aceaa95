// The player's MPRIS service on a private bus, called the way desktops and playerctl call it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QUrl>

#include "platform/MprisService.h"
#include "tests/support/TestSupport.h"

using reelvista::platform::MediaControls;
using reelvista::platform::MprisService;
using reelvista::test::processEventsFor;
using reelvista::test::waitUntil;
using namespace std::chrono_literals;

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
// The standard D-Bus interface through which properties are read (Get), written (Set) and
// announced (PropertiesChanged).
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A player whose commands change its state at once.
class FakePlayer : public MediaControls {
  public:
    void play() override { record("play", Status::Playing); }
    // Pausing works only from Playing; a stopped player stays stopped, though the call is still
    // logged.
    void pause() override {
        record("pause", status_ == Status::Playing ? Status::Paused : status_);
    }
    void playPause() override {
        record("playPause", status_ == Status::Playing ? Status::Paused : Status::Playing);
    }
    void stop() override { record("stop", Status::Stopped); }
    // Moving to another row is only logged; status, title and path stay as the test set them.
    void next() override { calls << "next"; }
    void previous() override { calls << "previous"; }
    double volume() const override { return volume_; }
    // Stores the value as given, without limiting it, so the volume test sees exactly what the
    // service passed on.
    void setVolume(double volume) override {
        calls << "setVolume";
        volume_ = volume;
    }
    Status status() const override { return status_; }
    QString title() const override { return title_; }
    QString path() const override { return path_; }

    QStringList calls;
    // The state is public so that tests can change it directly. The service is not told about such
    // a change and learns of it through refresh().
    Status status_ = Status::Stopped;
    double volume_ = 0.5;
    QString title_;
    QString path_;

  private:
    // The new status is in place before the command returns, so a service that reads status()
    // right afterwards sees the result.
    void record(const char* call, Status next) {
        calls << QLatin1String(call);
        status_ = next;
    }
};

// Collects the property changes announced on the bus. Because Q_OBJECT stands in a .cpp file, the
// generated .moc file has to be included at the end of it.
class ChangeRecorder : public QObject {
    Q_OBJECT
  public:
    QList<QVariantMap> changes;

  public slots:
    // Changes of other interfaces are dropped, so the length of the list counts only announcements
    // about the player.
    void changed(const QString& interface, const QVariantMap& properties, const QStringList&) {
        if (interface != kPlayer)
            return;
        // A map nested inside the properties arrives as a QDBusArgument that is not yet unpacked,
        // and toMap() on it would give an empty map. It is converted here, on a copy, so the tests
        // can read Metadata directly.
        QVariantMap plain = properties;
        if (plain.contains(QStringLiteral("Metadata")))
            plain[QStringLiteral("Metadata")] =
                qdbus_cast<QVariantMap>(plain.value(QStringLiteral("Metadata")));
        changes << plain;
    }
};

// Runs a bus daemon of its own for each test, so neither a real session bus nor a real player gets
// in the way. The service sits on one connection and the test calls it from another, with
// FakePlayer behind the service and ChangeRecorder listening on the client side.
class MprisServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // --nofork keeps the daemon as the direct child, so that TearDown can kill it, and
        // --print-address=1 writes the bus address to standard output, where the next lines read
        // it.
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon_.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return daemon_.canReadLine(); }, 5s));
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        // Two separately named connections to one bus have different unique names, so calls
        // between them go through the daemon as they would between two processes.
        playerBus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address_, QStringLiteral("mpris-player")));
        client_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address_, QStringLiteral("mpris-client")));
        ASSERT_TRUE(playerBus_->isConnected());
        ASSERT_TRUE(client_->isConnected());
        // Subscribed before any service starts, since startService() waits for the very first
        // announcement. The empty service name accepts the signal from whichever sender emits it.
        ASSERT_TRUE(client_->connect(QString(), kPath, kProperties,
                                     QStringLiteral("PropertiesChanged"), &recorder_,
                                     SLOT(changed(QString, QVariantMap, QStringList))));
    }

    void TearDown() override {
        // The service goes first, while its connection is still open, and the daemon last, after
        // both connections are closed.
        service_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-player"));
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-client"));
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    // Brings the service to a known state: name owned, first announcement seen and discarded. A
    // failed ASSERT in here leaves only this helper; the test body goes on.
    void startService() {
        service_ = std::make_unique<MprisService>(player_, *playerBus_);
        ASSERT_TRUE(service_->start());
        // The name is not necessarily known when start() returns, so wait until it is.
        ASSERT_TRUE(waitUntil([&] { return !service_->serviceName().isEmpty(); }));
        ASSERT_EQ(service_->serviceName(), "org.mpris.MediaPlayer2.reelvista");
        // The first state is announced as the service starts.
        ASSERT_TRUE(waitUntil([&] { return recorder_.changes.size() == 1; }));
        ASSERT_EQ(recorder_.changes.first().value(QStringLiteral("PlaybackStatus")), "Stopped");
        // From here on the list holds only what the test itself caused.
        recorder_.changes.clear();
    }

    // Calls the player the way another process does, without blocking this thread, which
    // runs the player.
    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) {
        // Addresses the service by its well-known name, so this works only while the service owns
        // exactly that name and not an instance name.
        QDBusMessage message = QDBusMessage::createMethodCall(
            QLatin1String(MprisService::kServiceName), kPath, interface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = client_->asyncCall(message);
        // An error reply also finishes the call and is returned like any other; callers that care
        // check its type.
        EXPECT_TRUE(waitUntil([&] { return pending.isFinished(); }));
        return pending.reply();
    }
    QVariant property(const QString& name,
                      const QString& interface = QStringLiteral("org.mpris.MediaPlayer2.Player")) {
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, name});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (reply.arguments().isEmpty())
            return {};
        // Get answers with a variant wrapped in a D-Bus variant, so the value has to be unwrapped
        // first. A map such as Metadata then still needs converting from its marshalled form,
        // while simple values can be returned directly.
        const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
        if (value.canConvert<QDBusArgument>())
            return qdbus_cast<QVariantMap>(value);
        return value;
    }
    QDBusMessage player(const char* method) { return call(kPlayer, QLatin1String(method)); }

    // Runs playerctl on the private bus and answers its output.
    QString playerctl(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // playerctl looks for players on the session bus, so this variable points it at the
        // private one.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("playerctl"),
                      QStringList{QStringLiteral("--player=reelvista")} + arguments);
        EXPECT_TRUE(process.waitForStarted(5000)) << "playerctl is missing";
        // Waits with waitUntil rather than waitForFinished because the player answers from this
        // same thread; blocking here would leave playerctl without a reply.
        EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    QProcess daemon_;
    QString address_;
    std::unique_ptr<QDBusConnection> playerBus_;
    std::unique_ptr<QDBusConnection> client_;
    FakePlayer player_;
    ChangeRecorder recorder_;
    // Declared last, so it is destroyed before the player and the connection it was built on.
    std::unique_ptr<MprisService> service_;
};

TEST_F(MprisServiceTest, TellsWhoThePlayerIs) {
    startService();
    // Identity and DesktopEntry belong to the root MPRIS interface, so it is named here; the
    // properties below use the default, the player interface.
    EXPECT_EQ(property(QStringLiteral("Identity"), QStringLiteral("org.mpris.MediaPlayer2")),
              "Reelvista");
    EXPECT_EQ(property(QStringLiteral("DesktopEntry"), QStringLiteral("org.mpris.MediaPlayer2")),
              "reelvista");
    EXPECT_EQ(property(QStringLiteral("PlaybackStatus")), "Stopped");
    EXPECT_EQ(property(QStringLiteral("CanControl")), true);
    EXPECT_EQ(property(QStringLiteral("CanPause")), true);
}

TEST_F(MprisServiceTest, PlayPauseTogglesAndTellsTheDesktop) {
    startService();
    ASSERT_EQ(player("PlayPause").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(player_.status_, MediaControls::Status::Playing);
    EXPECT_EQ(property(QStringLiteral("PlaybackStatus")), "Playing");
    // The change signal is a message separate from the replies, so it has to be waited for. The
    // list was cleared by startService(), hence the check before last().
    ASSERT_TRUE(waitUntil([&] {
        return !recorder_.changes.isEmpty() &&
               recorder_.changes.last().value(QStringLiteral("PlaybackStatus")) == "Playing";
    }));

    player("PlayPause");
    EXPECT_EQ(property(QStringLiteral("PlaybackStatus")), "Paused");
    // At least one change was recorded above, so last() is valid without another check for an
    // empty list.
    EXPECT_TRUE(waitUntil([&] {
        return recorder_.changes.last().value(QStringLiteral("PlaybackStatus")) == "Paused";
    }));
    EXPECT_EQ(player_.calls, (QStringList{"playPause", "playPause"}));
}

TEST_F(MprisServiceTest, StopStopsAndTheOtherCommandsReachThePlayer) {
    startService();
    player("Play");
    EXPECT_EQ(property(QStringLiteral("PlaybackStatus")), "Playing");
    player("Stop");
    EXPECT_EQ(property(QStringLiteral("PlaybackStatus")), "Stopped");
    player("Next");
    player("Previous");
    // Pausing a stopped FakePlayer does not change its status, but the command must still reach it
    // and appear in the log.
    player("Pause");
    EXPECT_EQ(player_.calls, (QStringList{"play", "stop", "next", "previous", "pause"}));
}

TEST_F(MprisServiceTest, MetadataFollowsTheCurrentRow) {
    startService();
    const QVariantMap empty = property(QStringLiteral("Metadata")).toMap();
    // MPRIS uses this fixed object path to say that there is no current track. The title is then
    // left out of the map, not sent as an empty string.
    EXPECT_EQ(empty.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              "/org/mpris/MediaPlayer2/TrackList/NoTrack");
    EXPECT_FALSE(empty.contains(QStringLiteral("xesam:title")));

    player_.title_ = QStringLiteral("月亮代表我的心");
    player_.path_ = QStringLiteral("/srv/movies/Pop/Teresa Teng/月亮代表我的心.mkv");
    player_.status_ = MediaControls::Status::Playing;
    // The fields above were set without the service knowing, so this call is what makes it compare
    // and announce the new state.
    service_->refresh();
    ASSERT_TRUE(waitUntil([&] {
        return !recorder_.changes.isEmpty() &&
               recorder_.changes.last().contains(QStringLiteral("Metadata"));
    }));
    const QVariantMap sent = recorder_.changes.last().value(QStringLiteral("Metadata")).toMap();
    EXPECT_EQ(sent.value(QStringLiteral("xesam:title")), player_.title_);
    EXPECT_EQ(sent.value(QStringLiteral("xesam:url")),
              QUrl::fromLocalFile(player_.path_).toString());
    EXPECT_EQ(recorder_.changes.last().value(QStringLiteral("PlaybackStatus")), "Playing");

    const QVariantMap asked = property(QStringLiteral("Metadata")).toMap();
    EXPECT_EQ(asked.value(QStringLiteral("xesam:title")), player_.title_);
    const QString firstTrack =
        asked.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();

    // Nothing changed: nothing is sent.
    const qsizetype sentSoFar = recorder_.changes.size();
    service_->refresh();
    // The absence of a signal cannot be waited for as a condition, so events run for a fixed time
    // before the count is compared.
    processEventsFor(100ms);
    EXPECT_EQ(recorder_.changes.size(), sentSoFar);

    player_.title_ = QStringLiteral("Clip");
    player_.path_ = QStringLiteral("/srv/movies/Clip.avi");
    service_->refresh();
    ASSERT_TRUE(waitUntil([&] { return recorder_.changes.size() > sentSoFar; }));
    const QVariantMap next = property(QStringLiteral("Metadata")).toMap();
    EXPECT_EQ(next.value(QStringLiteral("xesam:title")), "Clip");
    // Clients tell tracks apart by this id, so another path and title must come with another id.
    EXPECT_NE(next.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              firstTrack);
}

TEST_F(MprisServiceTest, VolumeIsReadAndSetWithinRange) {
    startService();
    EXPECT_EQ(property(QStringLiteral("Volume")), 0.5);
    // Pairs of the volume asked for and the one applied: 0.25 passes unchanged, 1.7 is cut to 1.0
    // and -0.5 is raised to 0.0. FakePlayer does not limit anything, so the limiting happens in
    // the service.
    const std::pair<double, double> cases[] = {{0.25, 0.25}, {1.7, 1.0}, {-0.5, 0.0}};
    for (const auto& [asked, applied] : cases) {
        const QDBusMessage reply =
            call(kProperties, QStringLiteral("Set"),
                 {kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(asked))});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_DOUBLE_EQ(player_.volume_, applied);
        EXPECT_EQ(property(QStringLiteral("Volume")), applied);
    }
    // Waits for 0.0 because that is the result of the last case; announcements of the earlier ones
    // may come in first.
    EXPECT_TRUE(waitUntil([&] {
        return !recorder_.changes.isEmpty() &&
               recorder_.changes.last().value(QStringLiteral("Volume")) == 0.0;
    }));
}

TEST_F(MprisServiceTest, PlayerctlDrivesThePlayer) {
    startService();
    player_.title_ = QStringLiteral("Die Another Day");
    player_.path_ = QStringLiteral("/srv/movies/Action/Bond/VIDEO_TS/VIDEO_TS.IFO");
    service_->refresh();
    EXPECT_EQ(playerctl({QStringLiteral("status")}), "Stopped");
    // From Stopped, FakePlayer's toggle goes to Playing; the second play-pause below goes from
    // Playing to Paused.
    playerctl({QStringLiteral("play-pause")});
    EXPECT_EQ(player_.status_, MediaControls::Status::Playing);
    EXPECT_EQ(playerctl({QStringLiteral("status")}), "Playing");
    playerctl({QStringLiteral("play-pause")});
    EXPECT_EQ(player_.status_, MediaControls::Status::Paused);
    playerctl({QStringLiteral("stop")});
    EXPECT_EQ(player_.status_, MediaControls::Status::Stopped);
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}),
              "Die Another Day");
    playerctl({QStringLiteral("volume"), QStringLiteral("0.8")});
    EXPECT_DOUBLE_EQ(player_.volume_, 0.8);
    playerctl({QStringLiteral("next")});
    EXPECT_EQ(player_.calls.last(), "next");
}

TEST_F(MprisServiceTest, ASecondPlayerTakesAnInstanceName) {
    // The client takes the plain name first, so the service finds it occupied. The service is
    // built here by hand because startService() insists on the plain name.
    ASSERT_TRUE(client_->registerService(QLatin1String(MprisService::kServiceName)));
    MprisService service(player_, *playerBus_);
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(waitUntil([&] { return !service.serviceName().isEmpty(); }));
    // The process id makes the fallback name unique among players running at the same time.
    EXPECT_EQ(service.serviceName(), QStringLiteral("org.mpris.MediaPlayer2.reelvista.instance%1")
                                         .arg(QCoreApplication::applicationPid()));
}

TEST_F(MprisServiceTest, ClosingGivesTheNameBack) {
    startService();
    service_.reset();
    // The daemon is asked through the client's connection, which stays open, so the name must have
    // been released by the service itself and not by a closing connection.
    EXPECT_TRUE(waitUntil([&] {
        return !client_->interface()->isServiceRegistered(
            QLatin1String(MprisService::kServiceName));
    }));
}

TEST(MprisServiceWithoutBusTest, StartsNothingAndWaitsForNothing) {
    // The connection and the service live in an inner block because a QDBusConnection should be
    // out of scope before its name is disconnected.
    const QString name = QStringLiteral("mpris-nowhere");
    {
        QDBusConnection nowhere =
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name);
        ASSERT_FALSE(nowhere.isConnected());
        FakePlayer player;
        MprisService service(player, nowhere);
        // With no bus, start() reports failure, refresh() must still be harmless to call, and the
        // service name stays empty.
        EXPECT_FALSE(service.start());
        service.refresh();
        EXPECT_TRUE(service.serviceName().isEmpty());
    }
    QDBusConnection::disconnectFromBus(name);
}

}  // namespace

#include "MprisServiceTest.moc"
