// A second start whose file the first instance does not take: it must say why and end with a
// failure, not as if the file had arrived.
#include <gtest/gtest.h>

#include <QFile>

#include <csignal>

#include "tests/app/ProbeProcesses.h"
#include "tests/support/TestSupport.h"

namespace {

class HandOverFailure : public reelvista::test::ProbeProcesses {
  protected:
    // Starts the first instance and waits until its window reports the empty list.
    QProcess* startFirst() {
        QProcess* first = start({});
        QString output;
        EXPECT_TRUE(reelvista::test::waitUntil([&] {
            output += QString::fromUtf8(first->readAllStandardOutput());
            return output.contains(QLatin1String("ROWS 0:"));
        }));
        return first;
    }

    // Runs a second start with one file to its end; its exit code and what it wrote on
    // standard error.
    std::pair<int, QString> secondStart() {
        StartOptions options;
        options.readErrors = true;
        QProcess* second = start({QStringLiteral("/films/late.mkv")}, options);
        EXPECT_TRUE(second->waitForFinished(30000)) << "the second start did not end";
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        return {second->exitCode(), QString::fromUtf8(second->readAllStandardError())};
    }
};

TEST_F(HandOverFailure, AFirstInstanceThatDoesNotAnswerFailsTheSecondStart) {
    QProcess* first = startFirst();
    ASSERT_EQ(::kill(static_cast<pid_t>(first->processId()), SIGSTOP), 0);
    const auto [exitCode, errors] = secondStart();
    ::kill(static_cast<pid_t>(first->processId()), SIGCONT);
    EXPECT_NE(exitCode, 0);
    EXPECT_TRUE(errors.contains(QStringLiteral("正在运行的窗口在 5 秒内没有接收文件")))
        << errors.toStdString();
}

TEST_F(HandOverFailure, AFirstInstanceWithoutItsChannelFailsTheSecondStart) {
    startFirst();
    ASSERT_TRUE(QFile::remove(socketPath()));
    const auto [exitCode, errors] = secondStart();
    EXPECT_NE(exitCode, 0);
    EXPECT_TRUE(errors.contains(QStringLiteral("无法连接正在运行的窗口"))) << errors.toStdString();
}

}  // namespace
