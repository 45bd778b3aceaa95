/*
 * Talks to a first InstanceChannel over its local socket with hand-made bytes and checks what it
 * reports through its signals. A message is "R" for a restore, or "C" followed by an eight-byte
 * header and a payload for a record. The fixture becomes the first instance and counts what
 * arrives; the tests then send whole, split, oversize and unknown messages. The last tests work
 * without the fixture and cover a leftover socket file and a missing first instance.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/stat.h>

#include "platform/InstanceChannel.h"
#include "tests/support/TestSupport.h"

using reelvista::platform::CopyDataRecord;
using reelvista::platform::InstanceChannel;
using reelvista::test::processEventsFor;
using reelvista::test::waitUntil;

namespace {

// Lays out "C", a zero and cbData as little-endian 32-bit numbers, then the payload. The size is
// passed separately so that a header can claim more than is sent.
QByteArray copyDataMessage(quint32 cbData, const QByteArray& payload) {
    QByteArray message(1, 'C');
    uchar header[8];
    qToLittleEndian<quint32>(0, header);
    qToLittleEndian<quint32>(cbData, header + 4);
    message.append(reinterpret_cast<const char*>(header), 8);
    message.append(payload);
    return message;
}

class InstanceChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(base_.isValid());
        ASSERT_TRUE(first_.becomeFirstInstance());
        ASSERT_TRUE(first_.listening());
        QObject::connect(&first_, &InstanceChannel::copyDataReceived,
                         [this](const CopyDataRecord& r) { records_.push_back(r); });
        QObject::connect(&first_, &InstanceChannel::restoreRequested, [this] { ++restores_; });
    }

    // The caller owns the socket, so the connection stays open after this returns and the test can
    // wait for an answer or for the channel to hang up.
    bool sendRaw(const QByteArray& bytes, QLocalSocket& socket) {
        socket.connectToServer(first_.socketPath());
        if (!socket.waitForConnected(2000))
            return false;
        socket.write(bytes);
        return socket.waitForBytesWritten(2000);
    }

    QTemporaryDir base_;
    InstanceChannel first_{QStringLiteral("Reelvista"), base_.path()};
    std::vector<CopyDataRecord> records_;
    int restores_ = 0;
};

TEST_F(InstanceChannelTest, SecondChannelOfTheSameNameIsNotFirst) {
    // Same name and same folder as first_, which is still alive. The failed attempt must not
    // disturb the socket that first_ listens on.
    InstanceChannel second(QStringLiteral("Reelvista"), base_.path());
    EXPECT_FALSE(second.becomeFirstInstance());
    EXPECT_TRUE(first_.listening());
}

TEST_F(InstanceChannelTest, FolderIsPrivateToTheUser) {
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(first_.socketPath()).constData(), &info), 0);
    // Cuts the last part off the socket path, which leaves the folder that holds it. The mask
    // keeps only the permission bits.
    const QByteArray folder = QFile::encodeName(first_.socketPath().section('/', 0, -2));
    ASSERT_EQ(stat(folder.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(InstanceChannelTest, RestoreAndRecordArriveInOrder) {
    QLocalSocket socket;
    QByteArray message("R");
    // The payload is "ab" in UTF-16 little-endian with a two-byte terminator, six bytes in all;
    // the text read back has no terminator. The explicit length is needed because the literal
    // contains zero bytes.
    message += copyDataMessage(6, QByteArray("a\0b\0\0\0", 6));
    ASSERT_TRUE(sendRaw(message, socket));
    ASSERT_TRUE(waitUntil([&] { return records_.size() == 1; }));
    EXPECT_EQ(restores_, 1);
    EXPECT_EQ(reelvista::platform::copyDataText(records_[0]), QStringLiteral("ab"));
    ASSERT_TRUE(
        waitUntil([&] { return socket.bytesAvailable() > 0 || socket.waitForReadyRead(10); }));
    EXPECT_EQ(socket.read(1), QByteArray("A"));
}

TEST_F(InstanceChannelTest, RecordInPiecesIsReassembled) {
    QLocalSocket socket;
    const QByteArray message = copyDataMessage(4, QByteArray("x\0y\0", 4));
    socket.connectToServer(first_.socketPath());
    ASSERT_TRUE(socket.waitForConnected(2000));
    // Sends 13 bytes one at a time, 1 for the type, 8 of header and 4 of payload, and lets events
    // run between them, so both header and payload arrive in fragments.
    for (char byte : message) {
        socket.write(&byte, 1);
        socket.flush();
        processEventsFor(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(waitUntil([&] { return records_.size() == 1; }));
    EXPECT_EQ(reelvista::platform::copyDataText(records_[0]), QStringLiteral("xy"));
}

TEST_F(InstanceChannelTest, OversizeRecordIsRefusedUnread) {
    QLocalSocket socket;
    // The header claims 65538 bytes but only 16 follow. The channel therefore has to refuse on the
    // header alone; waiting for the rest would keep the connection open.
    ASSERT_TRUE(sendRaw(copyDataMessage(64 * 1024 + 2, QByteArray(16, 'a')), socket));
    EXPECT_TRUE(waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(records_.empty());

    // The channel keeps serving later starts.
    QLocalSocket next;
    ASSERT_TRUE(sendRaw(copyDataMessage(4, QByteArray("o\0k\0", 4)), next));
    EXPECT_TRUE(waitUntil([&] { return records_.size() == 1; }));
}

TEST_F(InstanceChannelTest, UnknownMessageDropsTheConnection) {
    QLocalSocket socket;
    // "Z" is neither of the known message types, so the bytes after it cannot be interpreted
    // either.
    ASSERT_TRUE(sendRaw(QByteArray("Zjunk"), socket));
    EXPECT_TRUE(waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(restores_, 0);
    EXPECT_TRUE(records_.empty());
}

TEST(InstanceChannelStale, LeftoverSocketFileDoesNotStopTheFirstInstance) {
    QTemporaryDir base;
    QString path;
    {
        InstanceChannel crashed(QStringLiteral("Reelvista"), base.path());
        ASSERT_TRUE(crashed.becomeFirstInstance());
        path = crashed.socketPath();
    }
    // A crash leaves the socket file behind (a clean close removes it).
    QFile leftover(path);
    // If closing removed the socket, an empty plain file takes its place. Binding a local socket
    // fails on a path that exists, whatever kind of file is there, so the next instance still has
    // to clear it.
    if (!leftover.exists()) {
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.close();
    }
    InstanceChannel next(QStringLiteral("Reelvista"), base.path());
    EXPECT_TRUE(next.becomeFirstInstance());
    EXPECT_TRUE(next.listening());
}

TEST(InstanceChannelStale, HandOverWithoutFirstInstanceFailsQuietly) {
    QTemporaryDir base;
    InstanceChannel lone(QStringLiteral("Reelvista"), base.path());
    // No channel has become first in this folder, so there is nobody to connect to and the call
    // must report that by returning false.
    EXPECT_FALSE(lone.handOver(QStringLiteral("/films/a.mkv"), 500));
}

}  // namespace
