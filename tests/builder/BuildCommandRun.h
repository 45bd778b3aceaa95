#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace reelvista::builder {

// One run of the library-building command to its end: its exit code and what it printed.
struct CommandRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline CommandRun runCommand(const QStringList& arguments,
                             const QString& program = QStringLiteral(REELVISTA_BUILD_COMMAND),
                             const QString& workingFolder = QString()) {
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace reelvista::builder
