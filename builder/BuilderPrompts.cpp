#include "builder/BuilderPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "builder/BuilderTexts.h"

namespace reelvista::builder {

std::optional<QString> DialogPrompts::chooseFolder(QWidget* parent) {
    const QString folder = QFileDialog::getExistingDirectory(parent, texts::kFolderDialogTitle,
                                                             QString(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

void DialogPrompts::showError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, texts::kApplicationTitle, text);
}

void DialogPrompts::showInformation(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, texts::kApplicationTitle, text);
}

void DialogPrompts::beep() {
    QApplication::beep();
}

}  // namespace reelvista::builder
