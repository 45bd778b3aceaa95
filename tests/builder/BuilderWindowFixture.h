#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <memory>

#include "builder/BuilderPrompts.h"
#include "builder/BuilderSettings.h"
#include "builder/TForm_Auto.h"
#include "library/LibraryConnection.h"
#include "library/LibraryFiles.h"
#include "tests/platform/FakeRegistry.h"

namespace reelvista::test {

// Answers the window's dialogs without showing them and keeps what they were asked.
class FakePrompts : public builder::BuilderPrompts {
  public:
    std::optional<QString> chooseFolder(QWidget*) override { return nextFolder; }
    void showError(QWidget*, const QString& text) override { errors << text; }
    void showInformation(QWidget*, const QString& text) override { informations << text; }
    void beep() override { ++beeps; }

    std::optional<QString> nextFolder;
    QStringList errors;
    QStringList informations;
    int beeps = 0;
};

// A builder window on a library in a temporary program folder, opened by a main window that
// counts its tree reloads.
class BuilderWindowFixture : public ::testing::Test {
  protected:
    BuilderWindowFixture() {
        EXPECT_TRUE(programDir.isValid());
        connection.setDatabaseFile(programFolder() + library::DBFileName);
    }

    QString programFolder() const { return programDir.path() + QLatin1Char('/'); }
    QString settingsFile() const { return builder::builderSettingsFile(programFolder()); }

    void writeSettings(const QByteArray& content) {
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray settings() const {
        QFile file(settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Creates and shows the window and lets its show handler run.
    builder::TForm_Auto& open() {
        window = std::make_unique<builder::TForm_Auto>(
            builder::BuilderContext{connection, libraryBusy, [this] { ++reloads; }, programFolder(),
                                    prompts, registry, registry});
        window->show();
        QCoreApplication::processEvents();
        return *window;
    }

    static QStringList entries(const QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    QTemporaryDir programDir;
    library::LibraryConnection connection;
    bool libraryBusy = false;
    int reloads = 0;
    FakePrompts prompts;
    FakeRegistry registry;
    std::unique_ptr<builder::TForm_Auto> window;
};

}  // namespace reelvista::test
