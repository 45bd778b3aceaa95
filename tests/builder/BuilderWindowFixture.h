#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

#include "builder/BuilderPrompts.h"
#include "builder/BuilderSettings.h"
#include "builder/TForm_Auto.h"
#include "library/LibraryConnection.h"
#include "library/LibraryFiles.h"
#include "library/TDM.h"
#include "tests/platform/FakeRegistry.h"
#include "tests/support/TestSupport.h"

namespace reelvista::test {

// Answers the window's dialogs without showing them and keeps what they were asked.
class FakePrompts : public builder::BuilderPrompts {
  public:
    void chooseFolder(QWidget*, std::function<void(const QString&)> chosen) override {
        if (nextFolder)
            chosen(*nextFolder);
    }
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
        dm.setConnectionText(programFolder());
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

    // Creates and shows the window and lets its show handler read the grid.
    builder::TForm_Auto& open() {
        window = std::make_unique<builder::TForm_Auto>(builder::BuilderContext{
            dm, [this] { ++reloads; }, programFolder(), prompts, registry, registry});
        window->show();
        settle();
        return *window;
    }

    // Lets the window's handlers run and the worker answer them.
    void settle() {
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::waitUntil([&] { return dm.worker.idle(); }));
        QCoreApplication::processEvents();
    }

    // Starts the build and waits for its end.
    void build(builder::TForm_Auto& form) {
        form.Button_Make->click();
        EXPECT_TRUE(test::waitUntil([&] { return form.Button_Make->isEnabled(); },
                                    std::chrono::seconds(60)));
        settle();
    }

    static QStringList entries(const QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    QTemporaryDir programDir;
    TDM dm;
    int reloads = 0;
    FakePrompts prompts;
    FakeRegistry registry;
    std::unique_ptr<builder::TForm_Auto> window;
};

}  // namespace reelvista::test
