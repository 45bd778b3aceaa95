#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace reelvista::platform {

// Turns SIGTERM (sent when the user logs out of the desktop) and SIGINT into a signal of the
// event loop, so the program closes as the user would close it instead of ending on the spot.
// One object at a time; the signals go back to their former handling when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT
  public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the handlers could not be installed; the system's default then holds.
    bool installed() const { return installed_; }

  signals:
    // On the thread of the event loop, once per signal received.
    void terminationRequested(int signalNumber);

  private:
    void readPending();

    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
};

}  // namespace reelvista::platform
