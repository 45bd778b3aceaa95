#include "dialogs/DialogLaunchers.h"

#include <QPointer>

#include "dialogs/TAboutBox.h"
#include "dialogs/TFrmMediaInfo.h"

namespace reelvista::dialogs {

namespace {

// Creates the window for this showing and opens it modal to its parent's window; it is
// destroyed when it closes.
template <class Window, class... Arguments>
Window* showOnce(QPointer<Window>& open, Arguments&&... arguments) {
    if (open)
        return nullptr;
    auto* window = new Window(std::forward<Arguments>(arguments)...);
    window->setAttribute(Qt::WA_DeleteOnClose);
    open = window;
    window->open();
    return window;
}

}  // namespace

TFrmMediaInfo* showMediaProperties(QWidget* parent, const QString& lastStartedFile) {
    static QPointer<TFrmMediaInfo> open;
    return showOnce(open, lastStartedFile, parent);
}

TAboutBox* showAbout(QWidget* parent) {
    static QPointer<TAboutBox> open;
    return showOnce(open, parent);
}

}  // namespace reelvista::dialogs
