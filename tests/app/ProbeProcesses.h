#pragma once

// Real processes of the program (the probe build, which reports its play list on standard
// output), each with its own runtime folder, so that a test can start it several times and
// see what the first instance received.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <unistd.h>

namespace reelvista::test {

class ProbeProcesses : public ::testing::Test {
  protected:
    struct StartOptions {
        QString workingFolder;
        // Standard output is kept for reading; otherwise it is thrown away.
        bool readOutput = true;
        // Standard error is kept for reading; otherwise it goes to warnings.log in the
        // runtime folder.
        bool readErrors = false;
    };

    void SetUp() override {
        ASSERT_TRUE(runtime_.isValid());
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    void TearDown() override {
        for (auto& process : processes_) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    QProcess* start(const QStringList& arguments, const StartOptions& options) {
        auto process = std::make_unique<QProcess>();
        if (!options.workingFolder.isEmpty())
            process->setWorkingDirectory(options.workingFolder);
        process->setProcessEnvironment(environment_);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        if (!options.readOutput)
            process->setStandardOutputFile(QProcess::nullDevice());
        if (!options.readErrors)
            process->setStandardErrorFile(runtime_.filePath(QStringLiteral("warnings.log")),
                                          QIODevice::Append);
        process->start(QStringLiteral(REELVISTA_PROBE), arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        processes_.push_back(std::move(process));
        return processes_.back().get();
    }
    QProcess* start(const QStringList& arguments) { return start(arguments, StartOptions{}); }

    // The first instance's channel.
    QString socketPath() const {
        return QStringLiteral("%1/Reelvista-%2/channel").arg(runtime_.path()).arg(::getuid());
    }

    static bool endedWell(const QProcess* process) {
        return process->state() == QProcess::NotRunning &&
               process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    }

    static bool finishedWell(QProcess* process, int timeoutMs) {
        process->waitForFinished(timeoutMs);
        return endedWell(process);
    }

    QTemporaryDir runtime_;
    QProcessEnvironment environment_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

}  // namespace reelvista::test
