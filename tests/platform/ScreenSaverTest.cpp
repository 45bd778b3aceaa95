// The screen-saver switch against a stand-in screen-saver service on a private bus.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QProcess>

#include "platform/ScreenSaver.h"
#include "tests/support/TestSupport.h"

using reelvista::platform::ScreenSaver;
using reelvista::test::processEventsFor;
using reelvista::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// Stands in for the desktop's service and records the calls it gets. The class info sets the D-Bus
// interface name under which the exported slots are called; without it Qt would derive a name from
// the class.
class FakeScreenSaverService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
  public:
    QList<uint> inhibits;
    QList<uint> releases;

  public slots:
    uint Inhibit(const QString&, const QString&) {
        // The cookies are 40, 41 and so on, taken from the size before the append, so a release
        // with a default such as 0 would be noticed.
        inhibits << 40 + inhibits.size();
        return inhibits.last();
    }
    void UnInhibit(uint cookie) { releases << cookie; }
};

class ScreenSaverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without forking, the daemon stays the direct child of this process, so TearDown can kill
        // it. The address goes to descriptor 1, standard output, where QProcess can read it.
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon_.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return daemon_.canReadLine(); }, 5s));
        const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
        // Service and client get separate connections, so the calls really travel over the bus.
        // The slots of the fake run from this thread's event loop, which is why the tests wait by
        // processing events.
        service_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("screensaver-service")));
        client_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("screensaver-client")));
        ASSERT_TRUE(service_->isConnected());
        ASSERT_TRUE(service_->registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        ASSERT_TRUE(service_->registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &fake_,
                                             QDBusConnection::ExportAllSlots));
    }

    void TearDown() override {
        // The names have to be given up, or connectToBus in the next test would return the old
        // connection to a daemon that is gone.
        QDBusConnection::disconnectFromBus(QStringLiteral("screensaver-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("screensaver-client"));
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    QProcess daemon_;
    FakeScreenSaverService fake_;
    std::unique_ptr<QDBusConnection> service_;
    std::unique_ptr<QDBusConnection> client_;
};

TEST_F(ScreenSaverTest, InhibitsOnceAndReleasesWithItsCookie) {
    ScreenSaver saver(*client_);
    saver.inhibit();
    // The second request goes out before the first one has been answered, and must not reach the
    // service.
    saver.inhibit();
    ASSERT_TRUE(waitUntil([&] { return fake_.inhibits.size() == 1; }));
    // The wait above ends at the first call; this pause gives a wrong second one time to arrive.
    processEventsFor(100ms);
    EXPECT_EQ(fake_.inhibits.size(), 1);
    EXPECT_TRUE(saver.inhibited());

    saver.release();
    ASSERT_TRUE(waitUntil([&] { return fake_.releases.size() == 1; }));
    EXPECT_EQ(fake_.releases.first(), fake_.inhibits.first());
    EXPECT_FALSE(saver.inhibited());
    saver.release();
    processEventsFor(100ms);
    EXPECT_EQ(fake_.releases.size(), 1);
}

TEST_F(ScreenSaverTest, ReleaseBeforeTheAnswerStillReleases) {
    ScreenSaver saver(*client_);
    saver.inhibit();
    saver.release();  // the cookie has not arrived yet
    ASSERT_TRUE(waitUntil([&] { return fake_.releases.size() == 1; }));
    EXPECT_EQ(fake_.releases.first(), fake_.inhibits.first());
}

TEST_F(ScreenSaverTest, ClosingReleases) {
    {
        ScreenSaver saver(*client_);
        saver.inhibit();
        ASSERT_TRUE(waitUntil([&] { return saver.inhibited() && fake_.inhibits.size() == 1; }));
        // The service has recorded the call, but its answer may still be on the way. The pause
        // lets the cookie arrive before the destructor runs, unlike in the test above.
        processEventsFor(50ms);
    }
    EXPECT_TRUE(waitUntil([&] { return fake_.releases.size() == 1; }));
}

// A bus on which no screen saver answers: the failed call leaves nothing pending, so the
// service is used as soon as it appears.
TEST_F(ScreenSaverTest, ServiceThatAppearsLaterIsUsed) {
    ASSERT_TRUE(service_->unregisterService(QStringLiteral("org.freedesktop.ScreenSaver")));
    ScreenSaver saver(*client_);
    saver.inhibit();
    processEventsFor(300ms);  // the call fails: nobody owns the name
    EXPECT_TRUE(fake_.inhibits.isEmpty());
    // Nothing was granted, so this must send no release. A stray one would make the two lists
    // differ in the last check.
    saver.release();

    // The object stayed registered on the connection, so taking back the name is enough to be
    // reachable again.
    ASSERT_TRUE(service_->registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    saver.inhibit();
    ASSERT_TRUE(waitUntil([&] { return fake_.inhibits.size() == 1; }));
    saver.release();
    EXPECT_TRUE(waitUntil([&] { return fake_.releases == fake_.inhibits; }));
}

}  // namespace

#include "ScreenSaverTest.moc"
