/*
 * Shows a local help page in a text browser that fills the dialog, or a message naming the path
 * when no such file exists. The launcher keeps a single window and reuses it.
 */
#include "dialogs/HelpViewer.h"

#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace reelvista::dialogs {

HelpViewer::HelpViewer(const QString& page, QWidget* parent)
    : QDialog(parent, Qt::Window), browser_(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Reelvista 帮助"));
    resize(860, 640);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    // Links that are clicked load in this widget; none is passed on to the desktop.
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    if (QFileInfo(page).isFile())
        browser_->setSource(QUrl::fromLocalFile(page));
    else
        browser_->setPlainText(QStringLiteral("找不到帮助文件：%1").arg(page));
}

HelpViewer* showHelpViewer(QWidget* parent, const QString& page) {
    static QPointer<HelpViewer> open;
    // Closing deletes the window, which resets the QPointer, so the next call builds a new one.
    // While a window is open, the page and parent passed in are ignored.
    if (!open) {
        open = new HelpViewer(page, parent);
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}

}  // namespace reelvista::dialogs
