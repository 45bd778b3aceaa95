// The single-instance channel as the first instance reads it: any bytes a local client sends,
// delivered in pieces. What the channel reports must be what the message rules give.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/InstanceChannel.h"

using reelvista::platform::CopyDataRecord;
using reelvista::platform::InstanceChannel;
using reelvista::platform::kMaxCopyDataBytes;

namespace {

// One event as text: "R", or "C" with dwData and the record's bytes in hex.
std::string recordEvent(std::uint32_t dwData, const QByteArray& bytes) {
    return "C" + std::to_string(dwData) + ":" + bytes.toHex().toStdString();
}

// The events a stream must give: one restore, then one complete record, up to the first
// byte that is no message (a second restore included), an oversize record, or the end of the
// stream. Nothing after the record counts.
std::vector<std::string> expectedEvents(const QByteArray& stream) {
    std::vector<std::string> events;
    qsizetype at = 0;
    while (at < stream.size()) {
        const char kind = stream[at++];
        if (kind == 'R' && events.empty()) {
            events.push_back("R");
            continue;
        }
        if (kind != 'C' || stream.size() - at < 8)
            break;
        const auto* header = reinterpret_cast<const uchar*>(stream.constData() + at);
        const quint32 dwData = qFromLittleEndian<quint32>(header);
        const quint32 cbData = qFromLittleEndian<quint32>(header + 4);
        at += 8;
        if (cbData > kMaxCopyDataBytes || stream.size() - at < qsizetype(cbData))
            break;
        events.push_back(recordEvent(dwData, stream.mid(at, cbData)));
        break;
    }
    return events;
}

struct Listener {
    Listener() {
        reelvista::fuzz::ensureApplication();
        FUZZ_CHECK(channel.becomeFirstInstance() && channel.listening(), "channel not listening");
        QObject::connect(&channel, &InstanceChannel::restoreRequested,
                         [this] { events.push_back("R"); });
        QObject::connect(&channel, &InstanceChannel::copyDataReceived,
                         [this](const CopyDataRecord& record) {
                             events.push_back(recordEvent(record.dwData, record.data));
                         });
    }

    InstanceChannel channel{QStringLiteral("Reelvista"), reelvista::fuzz::scratchFolder()};
    std::vector<std::string> events;
};

Listener& listener() {
    static Listener instance;
    return instance;
}

bool serverConnectionsOpen() {
    return !listener().channel.findChildren<QLocalSocket*>().isEmpty();
}

template <typename Predicate>
bool runEventsUntil(Predicate done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    listener();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte sets the size of the pieces the stream arrives in.
    const qsizetype piece = data[0] % 64 + 1;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const std::vector<std::string> expected = expectedEvents(stream);
    Listener& state = listener();
    state.events.clear();

    {
        QLocalSocket client;
        client.connectToServer(state.channel.socketPath());
        FUZZ_CHECK(client.waitForConnected(2000), "cannot connect: %s",
                   client.errorString().toUtf8().constData());
        for (qsizetype at = 0; at < stream.size() && client.state() == QLocalSocket::ConnectedState;
             at += piece) {
            client.write(stream.mid(at, piece));
            client.flush();
            QCoreApplication::processEvents();
        }
        // Everything the rules accept arrives while the client waits.
        FUZZ_CHECK(runEventsUntil([&] { return state.events.size() >= expected.size(); }, 5000),
                   "%zu of %zu events arrived", state.events.size(), expected.size());
        client.abort();
    }
    // The first instance lets go of a connection whose client has left.
    FUZZ_CHECK(runEventsUntil([] { return !serverConnectionsOpen(); }, 5000),
               "connection still open after the client left");
    FUZZ_CHECK(state.events == expected, "%zu events, %zu expected", state.events.size(),
               expected.size());
    return 0;
}
