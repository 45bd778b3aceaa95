#pragma once

#include <QDialog>

class QTextBrowser;

namespace reelvista::dialogs {

// The help pages in a window of the program's own, for when the desktop cannot show them: web
// browsers refuse to start for the system administrator, and a desktop may have no browser.
class HelpViewer : public QDialog {
    Q_OBJECT
  public:
    // page: the help page to show; its pictures and links are read beside it.
    explicit HelpViewer(const QString& page, QWidget* parent = nullptr);

    QTextBrowser* browser() const { return browser_; }

  private:
    QTextBrowser* browser_;
};

// Shows the help page in the program's own window, one at a time, and brings an open one to
// the front. Returns the window.
HelpViewer* showHelpViewer(QWidget* parent, const QString& page);

}  // namespace reelvista::dialogs
