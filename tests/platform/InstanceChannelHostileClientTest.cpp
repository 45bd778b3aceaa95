// Clients the first instance must not trust: a process of another user that can reach the
// socket, and a client that says more than a second start does.
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/InstanceChannel.h"
#include "tests/support/TestSupport.h"

using reelvista::platform::CopyDataRecord;
using reelvista::platform::copyDataText;
using reelvista::platform::InstanceChannel;
using reelvista::platform::makeCopyDataRecord;
using reelvista::test::waitUntil;

namespace {

// How the client process ended.
enum ClientExit { kAnswered = 10, kRefused, kCannotSwitchUser, kCannotConnect };

QByteArray recordMessage(const QString& text) {
    const CopyDataRecord record = makeCopyDataRecord(text);
    QByteArray message("C");
    uchar header[8];
    qToLittleEndian<quint32>(record.dwData, header);
    qToLittleEndian<quint32>(record.cbData(), header + 4);
    message.append(reinterpret_cast<const char*>(header), 8);
    message.append(record.data);
    return message;
}

QByteArray handOverMessage(const QString& text) {
    return QByteArray("R") + recordMessage(text);
}

// A first instance in a folder of its own, with what it reported.
struct FirstInstance {
    FirstInstance() {
        if (!base.isValid() || !channel.becomeFirstInstance() || !channel.listening())
            return;
        QObject::connect(&channel, &InstanceChannel::copyDataReceived,
                         [this](const CopyDataRecord& record) { records.push_back(record); });
        QObject::connect(&channel, &InstanceChannel::restoreRequested, [this] { ++restores; });
        ready = true;
    }

    QTemporaryDir base;
    InstanceChannel channel{QStringLiteral("Reelvista"), base.path()};
    std::vector<CopyDataRecord> records;
    int restores = 0;
    bool ready = false;
};

// Runs in a forked child, so only plain system calls. The effective user becomes `uid`, which
// is what the receiver sees as the peer; the file-system user stays root, so the private
// folder can still be entered: the test reaches the receiver's own check, not the folder's.
[[noreturn]] void runClient(const QByteArray& socketPath, const QByteArray& message, uid_t uid) {
    if (uid != ::geteuid()) {
        if (::setresuid(static_cast<uid_t>(-1), uid, static_cast<uid_t>(-1)) != 0)
            ::_exit(kCannotSwitchUser);
        ::setfsuid(0);
        if (static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) != 0)
            ::_exit(kCannotSwitchUser);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        ::_exit(kCannotConnect);
    const timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    static_cast<void>(::send(fd, message.constData(), message.size(), MSG_NOSIGNAL));
    char answer = 0;
    const bool answered = ::recv(fd, &answer, 1, 0) == 1 && answer == 'A';
    ::_exit(answered ? kAnswered : kRefused);
}

struct PeerCase {
    const char* name;
    bool otherUser;
    int exitCode;
    int records;
    int restores;
};

void PrintTo(const PeerCase& c, std::ostream* out) {
    *out << c.name;
}

class InstanceChannelPeer : public ::testing::TestWithParam<PeerCase> {};

TEST_P(InstanceChannelPeer, OnlyTheSameUserIsHeard) {
    const PeerCase& c = GetParam();
    uid_t uid = ::geteuid();
    if (c.otherUser) {
        // Taking another user's identity needs root; tests run as root in CI.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to act as another user";
        const passwd* nobody = ::getpwnam("nobody");
        uid = nobody ? nobody->pw_uid : 65534;
    }
    FirstInstance first;
    ASSERT_TRUE(first.ready);
    const QByteArray path = QFile::encodeName(first.channel.socketPath());
    const QByteArray message = handOverMessage(QStringLiteral("/films/a.mkv"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        runClient(path, message, uid);

    int status = 0;
    ASSERT_TRUE(waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    EXPECT_EQ(static_cast<int>(first.records.size()), c.records);
    EXPECT_EQ(first.restores, c.restores);
    if (!first.records.empty()) {
        EXPECT_EQ(copyDataText(first.records.front()), QStringLiteral("/films/a.mkv"));
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, InstanceChannelPeer,
                         ::testing::Values(PeerCase{"SameUser", false, kAnswered, 1, 1},
                                           PeerCase{"OtherUser", true, kRefused, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second start says "restore" once and hands over one record; a client that goes on is
// cut off, so that it can neither keep the window busy nor fill the play list.
struct TalkCase {
    const char* name;
    QByteArray bytes;
    int restores;
    QStringList texts;
    bool answered;
};

void PrintTo(const TalkCase& c, std::ostream* out) {
    *out << c.name;
}

class InstanceChannelTalk : public ::testing::TestWithParam<TalkCase> {};

TEST_P(InstanceChannelTalk, OneRestoreAndOneRecordPerConnection) {
    const TalkCase& c = GetParam();
    FirstInstance first;
    ASSERT_TRUE(first.ready);
    QLocalSocket client;
    client.connectToServer(first.channel.socketPath());
    ASSERT_TRUE(client.waitForConnected(2000));
    client.write(c.bytes);
    ASSERT_TRUE(client.waitForBytesWritten(2000));

    // The first instance ends the connection itself, well before its idle limit.
    ASSERT_TRUE(waitUntil([&] { return client.state() == QLocalSocket::UnconnectedState; },
                          std::chrono::seconds(3)));
    EXPECT_EQ(first.restores, c.restores);
    QStringList texts;
    for (const CopyDataRecord& record : first.records)
        texts << copyDataText(record);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(client.readAll(), c.answered ? QByteArray("A") : QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    Talks, InstanceChannelTalk,
    ::testing::Values(TalkCase{"HandOver",
                               handOverMessage(QStringLiteral("/films/a.mkv")),
                               1,
                               {QStringLiteral("/films/a.mkv")},
                               true},
                      TalkCase{"SecondRestoreIsRefused",
                               QByteArray("RR") + recordMessage(QStringLiteral("/films/a.mkv")),
                               1,
                               {},
                               false},
                      TalkCase{"ManyRestoresAreRefused", QByteArray(4096, 'R'), 1, {}, false},
                      TalkCase{"SecondRecordIsNotRead",
                               handOverMessage(QStringLiteral("/films/a.mkv")) +
                                   recordMessage(QStringLiteral("/films/b.mkv")),
                               1,
                               {QStringLiteral("/films/a.mkv")},
                               true},
                      TalkCase{"RestoreAfterTheRecordIsNotRead",
                               recordMessage(QStringLiteral("/films/a.mkv")) + QByteArray("R"),
                               0,
                               {QStringLiteral("/films/a.mkv")},
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
