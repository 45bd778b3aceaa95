/*
 * Finds out whether a server accepts a connection, without sending it anything. serverAnswers()
 * settles host and port, then takes a host that starts with "/" as a socket folder and any other
 * as a name or address to look up. Both ways end in connects(), where an accepted connection is
 * enough and is closed at once.
 */
#include "library/ServerProbe.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace reelvista::library {

namespace {

constexpr int kDefaultPort = 5432;
constexpr int kWaitMs = 3000;
// Debian's client library looks for the local server's socket here.
const QString kDefaultSocketFolder = QStringLiteral("/var/run/postgresql");

class Socket {
  public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// Connects without blocking for longer than the wait.
bool connects(int family, const sockaddr* address, socklen_t length) {
    const Socket socket(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0)
        return false;
    if (::connect(socket.fd(), address, length) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    pollfd ready{socket.fd(), POLLOUT, 0};
    if (::poll(&ready, 1, kWaitMs) <= 0)
        return false;
    // The socket turns writable after a failed connect too, so SO_ERROR has to tell the outcome.
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool socketAnswers(const QString& folder, int port) {
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/.s.PGSQL.%1").arg(port));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that fills sun_path exactly is refused too, which leaves room for the closing zero.
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return connects(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

bool hostAnswers(const QString& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints,
                      &found) != 0)
        return false;
    bool answered = false;
    // The wait counts per address, so three silent ones take up to 9 seconds. The first that
    // accepts ends the search.
    for (const addrinfo* entry = found; entry && !answered; entry = entry->ai_next)
        answered = connects(entry->ai_family, entry->ai_addr, entry->ai_addrlen);
    ::freeaddrinfo(found);
    return answered;
}

}  // namespace

bool serverAnswers(const ServerAddress& address) {
    QString host = address.host;
    if (host.isEmpty())
        host = qEnvironmentVariable("PGHOST");
    int port = address.port;
    if (port <= 0)
        port = qEnvironmentVariableIntValue("PGPORT");
    // Reached when PGPORT is unset or not a number, as both read as 0.
    if (port <= 0)
        port = kDefaultPort;
    // The client library tries the first of several hosts first.
    host = host.section(QLatin1Char(','), 0, 0);
    // "db1,db2" has become "db1" here, while ",db2" has become empty and gets the socket folder.
    if (host.isEmpty())
        host = kDefaultSocketFolder;
    return host.startsWith(QLatin1Char('/')) ? socketAnswers(host, port) : hostAnswers(host, port);
}

}  // namespace reelvista::library
