#pragma once

#include <QList>
#include <QString>

#include <xcb/xcb.h>

#include <memory>

namespace reelvista::test {

// The top-level windows that another process shows on the X display, and the window
// manager's close request, which a window handles as a click on its close box.
class X11Windows {
  public:
    struct Window {
        xcb_window_t id = 0;
        QString title;
    };

    // Connects to the display (":N"), or to $DISPLAY when none is named.
    explicit X11Windows(const QString& display = {});

    bool connected() const { return connection_ != nullptr; }

    // The mapped top-level windows of the process.
    QList<Window> windowsOf(qint64 pid) const;

    // Asks the window to close (WM_DELETE_WINDOW).
    void close(xcb_window_t window) const;

  private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };

    xcb_atom_t atom(const char* name) const;
    QString title(xcb_window_t window) const;

    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = 0;
    xcb_atom_t protocolsAtom_ = 0;
    xcb_atom_t deleteAtom_ = 0;
    xcb_atom_t nameAtom_ = 0;
    xcb_atom_t utf8Atom_ = 0;
};

}  // namespace reelvista::test
