#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "platform/CopyDataRecord.h"

class QLocalServer;
class QLockFile;

namespace reelvista::platform {

// One running instance per user. The first instance holds a lock file and listens on a
// local socket; a later start finds the lock taken and hands its request to the first
// instance over that socket. Both live in a folder that only the user can open, and the
// receiver checks that a peer runs as the same user.
//
// Messages on the socket: 'R' (restore the window), or 'C' followed by dwData and cbData
// (32-bit little-endian each) and cbData bytes of a copy-data record, which the receiver
// answers with 'A' once it has handled it. A connection carries at most one of each, the
// restore first; the receiver closes it after the answer.
class InstanceChannel : public QObject {
    Q_OBJECT
  public:
    // baseDir: where the per-user folder is made; empty means the user's runtime folder.
    explicit InstanceChannel(const QString& instanceName, const QString& baseDir = {},
                             QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Takes the instance lock. True: this is the first instance (it listens from now on,
    // or runs without a channel when the folder is unsafe). False: another instance runs.
    bool becomeFirstInstance();

    // Second instance: sends the restore message and, when a file name is given, the
    // copy-data record, and waits until the first instance has handled it. False when no
    // first instance answered (it is still starting, or closing).
    bool handOver(const std::optional<QString>& fileName, int timeoutMs = 5000);
    // Why the last hand-over failed, for the user.
    const QString& handOverError() const { return handOverError_; }

    QString socketPath() const { return socketPath_; }
    bool listening() const;

  signals:
    void restoreRequested();
    void copyDataReceived(const reelvista::platform::CopyDataRecord& record);

  private:
    bool prepareFolder();
    void acceptConnections();

    QString folder_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;  // owned through the QObject parent
    QString handOverError_;
};

}  // namespace reelvista::platform
