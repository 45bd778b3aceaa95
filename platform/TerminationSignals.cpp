/*
 * Carries a signal from its handler to the event loop through a pipe. The handler writes the
 * signal's number as one byte, the notifier wakes on the read end, and readPending() emits once
 * for each byte. The write end is a file-wide atomic because a handler gets no object pointer.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "platform/LogCategories.h"

namespace reelvista::platform {

namespace {

constexpr std::array<int, 2> kSignals = {SIGTERM, SIGINT};

// Written by the handler, which may only use async-signal-safe calls.
std::atomic<int> writeEnd{-1};

void onSignal(int signalNumber) {
    const int fd = writeEnd.load();
    if (fd < 0)
        return;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    const ssize_t written = ::write(fd, &byte, 1);
    (void)written;  // a full pipe already holds a request
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // Non-blocking, so the handler cannot hang on a full pipe and the loop in readPending() ends
    // once the pipe is empty.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcWindow) << "cannot watch the termination signals";
        return;
    }
    writeEnd = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed_ = true;
    // The call stands before installed_ in the condition, so the second signal is handled even if
    // the first failed.
    for (const int signalNumber : kSignals)
        installed_ = ::sigaction(signalNumber, &action, nullptr) == 0 && installed_;
}

TerminationSignals::~TerminationSignals() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // The order matters: handlers out first, then the descriptor they use, and the pipe closed
    // last.
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
    writeEnd = -1;
    notifier_.reset();
    for (const int fd : pipe_)
        if (fd >= 0)
            ::close(fd);
}

void TerminationSignals::readPending() {
    unsigned char byte = 0;
    while (::read(pipe_[0], &byte, 1) == 1) {
        qCDebug(lcWindow) << "termination signal" << int(byte);
        emit terminationRequested(byte);
    }
}

}  // namespace reelvista::platform
