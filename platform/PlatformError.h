#pragma once

#include <QString>

#include <stdexcept>

namespace reelvista::platform {

// A refused operation of a platform service (a settings store, a desktop file). Carries the
// text that the user is shown.
class PlatformError : public std::runtime_error {
  public:
    explicit PlatformError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}

    const QString& text() const { return text_; }

  private:
    QString text_;
};

}  // namespace reelvista::platform
