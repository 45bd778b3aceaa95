#include "dialogs/DialogLaunchers.h"

#include <QPointer>

#include "dialogs/TAboutBox.h"
#include "dialogs/TFrmMediaInfo.h"

namespace reelvista::dialogs {

namespace {

// Creates the window for this showing, runs it modally and destroys it after it closes.
template <class Window, class... Arguments>
bool showOnce(QPointer<Window>& open, Arguments&&... arguments) {
    if (open)
        return false;
    auto* window = new Window(std::forward<Arguments>(arguments)...);
    window->setAttribute(Qt::WA_DeleteOnClose);
    open = window;
    window->exec();
    return true;
}

}  // namespace

bool showMediaProperties(QWidget* parent, const QString& lastStartedFile) {
    static QPointer<TFrmMediaInfo> open;
    return showOnce(open, lastStartedFile, parent);
}

bool showAbout(QWidget* parent) {
    static QPointer<TAboutBox> open;
    return showOnce(open, parent);
}

}  // namespace reelvista::dialogs
