// Two real processes of the program: the first keeps running, later starts hand over.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include "tests/app/ProbeProcesses.h"
#include "tests/support/TestSupport.h"

using reelvista::test::waitUntil;

namespace {

class SingleInstance : public reelvista::test::ProbeProcesses {
  protected:
    // Hides the base class's start and passes on the one option these tests vary, the folder the
    // process runs in.
    QProcess* start(const QStringList& arguments, const QString& workingFolder = {}) {
        StartOptions options;
        options.workingFolder = workingFolder;
        return ProbeProcesses::start(arguments, options);
    }

    // Starts a first instance and waits until its window reports the empty list.
    QProcess* startFirst(QString* output) {
        QProcess* first = start({});
        EXPECT_TRUE(waitForOutput(first, output, "ROWS 0:"));
        return first;
    }

    // Adds to the output instead of replacing it, so a line that arrives in pieces is still found
    // and later checks see everything read so far. Text from an earlier wait also counts as a
    // match.
    static bool waitForOutput(QProcess* process, QString* output, const QString& expected) {
        return waitUntil([&] {
            *output += QString::fromUtf8(process->readAllStandardOutput());
            return output->contains(expected);
        });
    }

    static bool finishesPromptly(QProcess* process) { return finishedWell(process, 5000); }
};

TEST_F(SingleInstance, SecondStartHandsOverOnlyItsFirstFile) {
    QString output;
    QProcess* first = startFirst(&output);

    QProcess* second = start({"/films/a.mkv", "/films/b.mkv"});
    EXPECT_TRUE(finishesPromptly(second));
    // The line break after the path matters: it shows that the list ends with this file.
    EXPECT_TRUE(waitForOutput(first, &output, "ROWS 1:/films/a.mkv\n")) << output.toStdString();
    EXPECT_FALSE(output.contains("b.mkv"));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(SingleInstance, SecondStartWithoutFileAddsNothing) {
    QString output;
    QProcess* first = startFirst(&output);

    EXPECT_TRUE(finishesPromptly(start({})));
    // This start serves as a marker. Once its file shows up as row 1, the start without a file
    // before it can't have added a row of its own.
    QProcess* third = start({QString::fromUtf8("/影片/有 空格.mkv")});
    EXPECT_TRUE(finishesPromptly(third));
    EXPECT_TRUE(waitForOutput(first, &output, QString::fromUtf8("ROWS 1:/影片/有 空格.mkv\n")))
        << output.toStdString();
    EXPECT_FALSE(output.contains("ROWS 2"));
}

TEST_F(SingleInstance, RelativePathIsHandedOverFromTheSecondStartsFolder) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QString output;
    QProcess* first = startFirst(&output);
    // Only the second process runs in this folder, so the full path expected below has to be built
    // from the sender's folder, not the receiver's.
    QProcess* second = start({"clips/song.mkv"}, elsewhere.path());
    EXPECT_TRUE(finishesPromptly(second));
    EXPECT_TRUE(waitForOutput(first, &output, "ROWS 1:" + elsewhere.path() + "/clips/song.mkv\n"))
        << output.toStdString();
}

TEST_F(SingleInstance, StartAfterKilledFirstInstanceBecomesFirst) {
    QString output;
    QProcess* first = startFirst(&output);
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    // SIGKILL can't be caught, so the first instance has no chance to tidy up after itself. It has
    // to be gone before the replacement starts, or that would find it still running.
    ASSERT_TRUE(first->waitForFinished(5000));

    // A fresh text is needed here: the old one already holds "ROWS 0:", which would end the wait
    // in startFirst before the replacement had printed anything.
    QString newOutput;
    QProcess* replacement = startFirst(&newOutput);
    QProcess* later = start({"/films/c.mkv"});
    EXPECT_TRUE(finishesPromptly(later));
    EXPECT_TRUE(waitForOutput(replacement, &newOutput, "ROWS 1:/films/c.mkv\n"))
        << newOutput.toStdString();
}

}  // namespace
