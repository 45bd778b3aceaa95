#pragma once

#include <QDBusConnection>
#include <QObject>

#include <optional>

namespace reelvista::platform {

// Keeps the desktop's screen saver off while something plays, through the session's
// org.freedesktop.ScreenSaver service. Without such a service both calls do nothing.
class ScreenSaver : public QObject {
    Q_OBJECT
  public:
    explicit ScreenSaver(QDBusConnection bus = QDBusConnection::sessionBus(),
                         QObject* parent = nullptr)
        : QObject(parent), bus_(std::move(bus)) {}
    ~ScreenSaver() override;

    void inhibit();
    void release();
    bool inhibited() const { return wanted_; }

  private:
    void sendRelease(uint cookie);

    QDBusConnection bus_;
    bool wanted_ = false;
    bool pending_ = false;
    std::optional<uint> cookie_;
};

// Gives memory the allocator no longer uses back to the system.
void trimWorkingSet();

}  // namespace reelvista::platform
