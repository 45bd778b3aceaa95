/*
 * Lets a second start of the program pass its file to the one already running, over a local socket
 * in a folder private to the user. Each start calls becomeFirstInstance: a lock file decides who
 * is first, and the winner listens while the loser calls handOver. For each accepted connection a
 * ConnectionReader takes the bytes apart and emits the channel's signals. The stream is R, then
 * for a file C, an 8-byte header and the data, which the listener answers with A.
 */
#include "platform/InstanceChannel.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LogCategories.h"

namespace reelvista::platform {

namespace {

constexpr char kRestore = 'R';
constexpr char kCopyData = 'C';
constexpr char kAnswer = 'A';
constexpr int kHeaderBytes = 8;
constexpr int kIdleConnectionMs = 5000;

bool peerIsSameUser(const QLocalSocket& socket) {
#ifdef SO_PEERCRED
    // The kernel supplies the peer's uid, so it does not depend on anything the client sends. A
    // failed query counts as a different user.
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                   &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

// Reads the messages of one connection as they arrive; a message may come in pieces.
class ConnectionReader {
  public:
    ConnectionReader(QLocalSocket* socket, InstanceChannel* channel)
        : socket_(socket), channel_(channel) {}

    // A start sends at most one restore and one record. Anything more is refused, and the
    // connection ends once its record is answered: one client cannot flood the window with
    // restores or the play list with rows.
    void readAvailable() {
        // Each call resumes where the last one stopped: the flags record what was consumed, and a
        // return for too few bytes leaves those in the socket's buffer.
        while (socket_->state() == QLocalSocket::ConnectedState) {
            if (!pendingRecord_) {
                char kind = 0;
                if (!socket_->getChar(&kind))
                    return;
                if (kind == kRestore && !restored_) {
                    restored_ = true;
                    emit channel_->restoreRequested();
                    continue;
                }
                // A second R arrives here too, since restored_ is already set, and is refused like
                // an unknown byte.
                if (kind != kCopyData)
                    return refuse();
                pendingRecord_ = true;
                haveHeader_ = false;
            }
            if (!haveHeader_) {
                if (socket_->bytesAvailable() < kHeaderBytes)
                    return;
                uchar header[kHeaderBytes];
                socket_->read(reinterpret_cast<char*>(header), kHeaderBytes);
                record_.dwData = qFromLittleEndian<quint32>(header);
                cbData_ = qFromLittleEndian<quint32>(header + 4);
                // Checked before any data is awaited, so an oversized length is turned away at the
                // header.
                if (cbData_ > kMaxCopyDataBytes)
                    return refuse();
                haveHeader_ = true;
            }
            if (socket_->bytesAvailable() < cbData_)
                return;
            record_.data = socket_->read(cbData_);
            pendingRecord_ = false;
            emit channel_->copyDataReceived(record_);
            // Sent after the signal, so directly connected slots have already run when the client
            // sees the answer.
            socket_->putChar(kAnswer);
            // Closes once the answer is written.
            socket_->disconnectFromServer();
            return;
        }
    }

  private:
    // abort() ends the connection at once and drops unsent bytes, where disconnectFromServer()
    // would still write them.
    void refuse() { socket_->abort(); }

    QLocalSocket* socket_;
    InstanceChannel* channel_;
    bool restored_ = false;
    bool pendingRecord_ = false;
    bool haveHeader_ = false;
    quint32 cbData_ = 0;
    CopyDataRecord record_;
};

}  // namespace

InstanceChannel::InstanceChannel(const QString& instanceName, const QString& baseDir,
                                 QObject* parent)
    : QObject(parent) {
    const QString base = baseDir.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                             : baseDir;
    // The uid keeps users apart under a shared base: the name app and uid 1000 give app-1000.
    folder_ = QDir(base).filePath(QStringLiteral("%1-%2").arg(instanceName).arg(getuid()));
    socketPath_ = QDir(folder_).filePath(QStringLiteral("channel"));
}

InstanceChannel::~InstanceChannel() {
    // This runs before the members are destroyed, so the socket closes while lock_ is still held,
    // and a start that gets the lock next does not meet the old server.
    if (server_)
        server_->close();
}

bool InstanceChannel::listening() const {
    // server_ also exists after a failed listen(), so the pointer alone is not enough.
    return server_ && server_->isListening();
}

bool InstanceChannel::prepareFolder() {
    const QByteArray path = QFile::encodeName(folder_);
    // A folder left by an earlier run is accepted here and has to pass the checks below.
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // lstat() does not follow a symbolic link, so a link in the folder's place fails the directory
    // test.
    if (lstat(path.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return false;
    // 077 covers the rights of group and others: 0755 leaves 055 and is tightened to 0700, while
    // 0700 leaves 0 and needs no chmod.
    if ((info.st_mode & 077) != 0 && chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

// True means that this process goes on as the window, even if no channel could be set up;
// listening() tells the two cases apart. False means that the lock could not be taken.
bool InstanceChannel::becomeFirstInstance() {
    if (!prepareFolder()) {
        qCWarning(lcInstance) << folder_
                              << "is not a private folder; running without the single-instance"
                                 " channel";
        return true;
    }
    lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(QStringLiteral("instance.lock")));
    lock_->setStaleLockTime(0);  // only a lock whose process has died is stale
    if (!lock_->tryLock(0)) {
        lock_.reset();
        return false;
    }
    // The lock is ours, so a socket file left here belongs to a dead instance.
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer(this);
    // Has to be set before listen(), which creates the socket with these rights.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_)) {
        qCWarning(lcInstance) << "cannot listen on" << socketPath_ << server_->errorString();
        return true;
    }
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnections);
    return true;
}

void InstanceChannel::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Deletion is deferred because the signal can be emitted while the socket or its reader is
        // still running.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(*socket)) {
            socket->abort();
            continue;
        }
        auto reader = std::make_shared<ConnectionReader>(socket, this);
        // The connection's lambda shares ownership of the reader, which keeps it alive as long as
        // the socket.
        connect(socket, &QLocalSocket::readyRead, socket, [reader] { reader->readAvailable(); });
        // The 5000 ms count from the accept and are not restarted by data. With the socket as
        // context, the timer does nothing once the socket is deleted.
        QTimer::singleShot(kIdleConnectionMs, socket, [socket] { socket->abort(); });
        // Bytes that came in before readyRead was connected might bring no further signal, so they
        // are read here.
        reader->readAvailable();
    }
}

// Uses blocking waits and so needs no event loop. timeoutMs limits each wait on its own, and the
// whole call can take longer.
bool InstanceChannel::handOver(const std::optional<QString>& fileName, int timeoutMs) {
    handOverError_.clear();
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(timeoutMs)) {
        handOverError_ = QStringLiteral("无法连接正在运行的窗口（%1）").arg(socket.errorString());
        return false;
    }
    socket.putChar(kRestore);
    if (fileName) {
        const CopyDataRecord record = makeCopyDataRecord(*fileName);
        uchar header[kHeaderBytes];
        // Bytes 0 to 3 hold dwData and 4 to 7 the length, in the order readAvailable expects; a
        // length of 20 is sent as 14 00 00 00.
        qToLittleEndian<quint32>(record.dwData, header);
        qToLittleEndian<quint32>(record.cbData(), header + 4);
        socket.putChar(kCopyData);
        socket.write(reinterpret_cast<const char*>(header), kHeaderBytes);
        socket.write(record.data);
    }
    // The wait also returns false when nothing was left to write, so only bytes still queued count
    // as a failure.
    if (!socket.waitForBytesWritten(timeoutMs) && socket.bytesToWrite() > 0) {
        handOverError_ =
            QStringLiteral("无法把文件交给正在运行的窗口（%1）").arg(socket.errorString());
        return false;
    }
    // Only a record is answered; waiting after a lone R would run into the timeout.
    if (fileName) {
        char answer = 0;
        while (!socket.getChar(&answer)) {
            if (!socket.waitForReadyRead(timeoutMs)) {
                handOverError_ =
                    QStringLiteral("正在运行的窗口在 %1 秒内没有接收文件").arg(timeoutMs / 1000.0);
                return false;
            }
        }
        if (answer != kAnswer) {
            handOverError_ = QStringLiteral("正在运行的窗口的应答无效");
            return false;
        }
    }
    socket.disconnectFromServer();
    return true;
}

}  // namespace reelvista::platform
