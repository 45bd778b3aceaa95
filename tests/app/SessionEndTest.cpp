// The end of the desktop session: the program is sent SIGTERM (or SIGINT from a terminal) and
// closes as after its own close, leaving nothing behind in the runtime folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <csignal>

#include "tests/app/ProbeProcesses.h"
#include "tests/support/TestSupport.h"

using reelvista::test::waitUntil;

namespace {

class SessionEnd : public reelvista::test::ProbeProcesses,
                   public ::testing::WithParamInterface<int> {};

TEST_P(SessionEnd, TheSignalClosesTheWindowAndReleasesTheInstance) {
    QProcess* first = start({});
    QString output;
    ASSERT_TRUE(waitUntil([&] {
        output += QString::fromUtf8(first->readAllStandardOutput());
        return output.contains("ROWS 0:");
    }));
    const QDir folder(QFileInfo(socketPath()).absolutePath());
    ASSERT_TRUE(folder.exists("channel"));
    ASSERT_TRUE(folder.exists("instance.lock"));

    ::kill(static_cast<pid_t>(first->processId()), GetParam());
    EXPECT_TRUE(finishedWell(first, 10000))
        << "exit " << first->exitCode() << " status " << int(first->exitStatus());
    EXPECT_FALSE(folder.exists("channel"));
    EXPECT_FALSE(folder.exists("instance.lock"));

    // The next start is a first instance again, at once.
    QProcess* next = start({});
    QString nextOutput;
    EXPECT_TRUE(waitUntil([&] {
        nextOutput += QString::fromUtf8(next->readAllStandardOutput());
        return nextOutput.contains("ROWS 0:");
    }));
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEnd, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             return info.param == SIGTERM ? "SIGTERM" : "SIGINT";
                         });

}  // namespace
