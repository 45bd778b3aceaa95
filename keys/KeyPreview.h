#pragma once

#include <QObject>

#include <functional>

#include "keys/KeyStroke.h"

class QWindow;

namespace reelvista::keys {

// Hands every key stroke typed into the chosen windows to a handler before any control of the
// window sees it; a stroke the handler takes goes no further. The windows are chosen by a test
// on each stroke's window, so a window that appears later (the video in full screen) is covered
// as soon as the test accepts it.
class KeyPreview : public QObject {
    Q_OBJECT
  public:
    using Accepts = std::function<bool(QWindow*)>;
    // Answers whether it took the stroke.
    using Handler = std::function<bool(const KeyStroke&)>;

    // Watches the application's key events until destroyed.
    KeyPreview(Accepts accepts, Handler handler, QObject* parent = nullptr);
    ~KeyPreview() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Accepts accepts_;
    Handler handler_;
};

}  // namespace reelvista::keys
