#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace reelvista::library {

class LibraryConnection;

// Only one build at a time may fill a library, from whatever program or machine. A library file
// is locked by a lock file beside it, which names the machine and the process; a server's
// library by a lock the build's session holds on the server, with the machine's name written
// for the others to read. Either goes when its build ends or dies.
class LibraryBuildLock {
  public:
    // Takes the lock for the connection's library; a server's library must be open. Throws
    // LibraryError naming the machine whose build holds it.
    explicit LibraryBuildLock(LibraryConnection& connection);
    ~LibraryBuildLock();

    LibraryBuildLock(const LibraryBuildLock&) = delete;
    LibraryBuildLock& operator=(const LibraryBuildLock&) = delete;

  private:
    void lockServer();

    LibraryConnection& connection_;
    std::unique_ptr<QLockFile> file_;
    bool serverLocked_ = false;
};

// The text of a build refused because another one runs, naming where that one runs.
QString buildRunsElsewhereText(const QString& machine, qint64 process);

}  // namespace reelvista::library
