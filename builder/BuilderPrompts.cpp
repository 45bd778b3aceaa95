/*
 * Shows the builder's prompts as dialogs opened with open(), so no nested event loop runs and the
 * caller goes on at once. Each dialog lives on the heap and deletes itself on closing, and the
 * chosen folder comes back later through the callback.
 */
#include "builder/BuilderPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "builder/BuilderTexts.h"

namespace reelvista::builder {

namespace {

void openBox(QWidget* parent, QMessageBox::Icon icon, const char* name, const QString& text) {
    // A box on the stack would vanish as soon as this function returns, since open() does not
    // wait.
    auto* box = new QMessageBox(icon, texts::kApplicationTitle, text, QMessageBox::Ok, parent);
    box->setObjectName(QLatin1String(name));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace

void DialogPrompts::chooseFolder(QWidget* parent, std::function<void(const QString&)> chosen) {
    // The user's movies are found from the home folder, not from where the program was started.
    auto* dialog = new QFileDialog(parent, texts::kFolderDialogTitle, QDir::homePath());
    dialog->setObjectName(QStringLiteral("FolderDialog"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With the dialog as context, the connection and the stored callback go when it is destroyed.
    // Cancelling emits no fileSelected, so the callback then stays uncalled.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString& folder) {
                         if (!folder.isEmpty())
                             chosen(folder);
                     });
    dialog->open();
}

void DialogPrompts::showError(QWidget* parent, const QString& text) {
    openBox(parent, QMessageBox::Critical, "BuilderErrorBox", text);
}

void DialogPrompts::showInformation(QWidget* parent, const QString& text) {
    openBox(parent, QMessageBox::Information, "BuilderInformationBox", text);
}

void DialogPrompts::beep() {
    QApplication::beep();
}

}  // namespace reelvista::builder
