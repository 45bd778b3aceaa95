// Test entry shared by every suite: one QApplication (offscreen unless a display is asked
// for) and GStreamer initialised before the first test.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>

#include "platform/ProgramPaths.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the program keeps in the user's folders goes to a folder of this run.
    QTemporaryDir userFolders;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(userFolders.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(userFolders.filePath("data")));
    // The settings the program keeps beside itself in a build folder ("Reelvista.ini" and the
    // others) are this process's own: the test programs of one build run at once.
    const QString settings = userFolders.filePath(QStringLiteral("settings"));
    QDir().mkpath(settings);
    reelvista::platform::keepSettingsIn(settings);
    ::testing::InitGoogleTest(&argc, argv);
    gst_init(&argc, &argv);
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    return RUN_ALL_TESTS();
}
