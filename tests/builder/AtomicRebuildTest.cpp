// A rebuild that no reader ever sees half-done, in a library file and in a library on a
// PostgreSQL server alike: rooms in processes of their own read the library again and again
// while the headless build runs to its end, while it is killed with SIGKILL half-way, and while
// it is cancelled; a second build is refused while one runs.
#include <gtest/gtest.h>

#include <QSysInfo>

#include <iostream>

#include "builder/BuildCommand.h"
#include "builder/BuildMessages.h"
#include "builder/LibraryBuild.h"
#include "library/LibraryConnection.h"
#include "library/LibraryFiles.h"
#include "tests/builder/BuildFixture.h"
#include "tests/builder/FolderTree.h"
#include "tests/builder/RoomProcesses.h"
#include "tests/support/ServerLibrary.h"

namespace reelvista::builder {
namespace {

using test::BuildProcess;
using test::ReadingRooms;

// Enough folders that a build's progress does not fit into a pipe that nobody reads: the 51
// characters of each genre name alone come to 76,500 bytes, while a Linux pipe holds 65,536 by
// default. A build whose progress is left unread therefore waits in the middle of its walk.
constexpr int kNewGenres = 1500;
// "Nine rooms load their trees while one rebuilds."
constexpr int kRooms = 9;

// The parameter chooses where the library lies: true for the PostgreSQL server, false for a file.
// Each test starts with a finished old library and keeps the text of one reading of it, which
// later readings are compared with.
class AtomicRebuildTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        // The old library is small and easy to tell from the new one: three movies in two genres,
        // against one movie in each of 1500 genres.
        QStringList entries = {"old/Old 1/o1.mkv", "old/Old 1/Singer/o2.mkv", "old/Old 2/o3.mkv"};
        for (int g = 0; g < kNewGenres; ++g)
            entries << QStringLiteral("new/Genre %1 with a name long enough to fill the pipe/m.mkv")
                           .arg(g, 4, 10, QLatin1Char('0'));
        tree_.make(entries);
        tree_.make({"lib/"});
        // library_ is the address as text, for the other processes; location_ is the same place
        // for the builds run in this process.
        if (server()) {
            location_ = test::freshServerLibrary();
            library_ = location_.serverAddress.text();
        } else {
            library_ = tree_.path(QStringLiteral("lib/") + library::DBFileName);
            location_ = library::LibraryLocation::file(library_);
        }
        ASSERT_EQ(build({"old"}).outcome, BuildResult::Outcome::Finished);
        oldLibrary_ = test::readLibraryOnce(library_);
        // The reading begins with the number of movies, then of genres: 3 and 2 here, 1500 and
        // 1500 after a build of "new".
        ASSERT_TRUE(oldLibrary_.startsWith(QLatin1String("ok 3 2 "))) << oldLibrary_.toStdString();
    }

    bool server() const { return GetParam(); }

    // Builds in this process over a connection of its own. The folders are named relative to the
    // test's tree, and an empty cancelled function means that nothing stops the build.
    BuildResult build(const QStringList& mainFolders, std::function<bool()> cancelled = {}) {
        library::LibraryConnection connection;
        connection.setLocation(location_);
        BuildSettings settings;
        for (const QString& folder : mainFolders)
            settings.mainFolders << tree_.path(folder);
        settings.cancelled = std::move(cancelled);
        return LibraryBuild(connection, observer_).run(settings);
    }

    QStringList commandFor(const QString& mainFolder) const {
        return {QStringLiteral("--database"), library_, tree_.path(mainFolder)};
    }

    // A killed build's session on the server ends as the server sees its client gone.
    bool killedSessionGone() {
        // A library file has no server session to wait for.
        if (!server())
            return true;
        // A session still inside its transaction would keep its locks and refuse the next build.
        // The pattern's ending also matches the state of an aborted transaction.
        return test::waitUntil([&] {
            return test::sharedServer()
                .rows(location_.serverAddress.database,
                      QStringLiteral("SELECT pid FROM pg_stat_activity WHERE application_name = "
                                     "'Reelvista' AND state LIKE 'idle in transaction%'"))
                .isEmpty();
        });
    }

    test::FolderTree tree_;
    library::LibraryLocation location_;
    QString library_;
    QString oldLibrary_;
    test::RecordingObserver observer_;
};

TEST_P(AtomicRebuildTest, RoomsReadingDuringABuildSeeTheOldOrTheNewLibraryNeverAPart) {
    ReadingRooms rooms(library_, kRooms);
    // Readings from before the build make sure that the old library is among those counted.
    ASSERT_TRUE(rooms.readMore(1));
    BuildProcess build(commandFor(QStringLiteral("new")));
    ASSERT_EQ(build.finish(), kBuildSucceeded) << build.progress().right(2000).toStdString();
    // Readings from after the build's end do the same for the new library.
    ASSERT_TRUE(rooms.readMore(2));
    const QStringList readings = rooms.stop();
    // The text of the new library is not known beforehand, so it is read once the build is done
    // and first checked for its 1500 movies and genres.
    const QString newLibrary = test::readLibraryOnce(library_);
    ASSERT_TRUE(newLibrary.startsWith(QStringLiteral("ok %1 %1 ").arg(kNewGenres)))
        << newLibrary.toStdString();
    const qsizetype old = readings.count(oldLibrary_);
    const qsizetype now = readings.count(newLibrary);
    std::cout << "[ figures  ] " << readings.size() << " readings: " << old
              << " of the old library, " << now << " of the new one\n";
    EXPECT_GT(old, 0);
    EXPECT_GT(now, 0);
    // A reading that equals neither text is either a mixture of both libraries or an error, and
    // fails.
    for (const QString& reading : readings)
        EXPECT_TRUE(reading == oldLibrary_ || reading == newLibrary) << reading.toStdString();
}

TEST_P(AtomicRebuildTest, ABuildKilledHalfWayLeavesEveryRoomTheWholeOldLibrary) {
    ReadingRooms rooms(library_, kRooms);
    ASSERT_TRUE(rooms.readMore(1));
    {
        BuildProcess build(commandFor(QStringLiteral("new")));
        // Held in the middle of its walk by a progress that nobody reads any more.
        ASSERT_TRUE(build.readLines(kNewGenres / 5));
        // The rooms read while the unfinished build is still waiting, so these readings fall
        // inside its run.
        ASSERT_TRUE(rooms.readMore(2));
        // If the build had already ended, killing it would prove nothing.
        ASSERT_TRUE(build.running()) << "the build ended before it could be killed";
        build.kill();
        std::cout << "[ figures  ] killed after " << build.linesRead() << " of " << kNewGenres
                  << " genre folders\n";
    }
    // Readings taken after the kill must show the old library too, not just those made during the
    // build.
    ASSERT_TRUE(rooms.readMore(2));
    const QStringList readings = rooms.stop();
    for (const QString& reading : readings)
        EXPECT_EQ(reading, oldLibrary_);
    EXPECT_EQ(test::readLibraryOnce(library_), oldLibrary_);

    // The killed build's lock went with it.
    ASSERT_TRUE(killedSessionGone());
    BuildProcess next(commandFor(QStringLiteral("old/Old 2")));
    EXPECT_EQ(next.finish(), kBuildSucceeded) << next.progress().toStdString();
}

TEST_P(AtomicRebuildTest, ACancelledBuildLeavesTheOldLibraryAndSaysSo) {
    ReadingRooms rooms(library_, 2);
    ASSERT_TRUE(rooms.readMore(1));
    // Counts how often the build asks whether to stop. With 1500 genres the answer is no 750 times
    // and yes from the 751st on, so the build is stopped well after it has begun.
    int asked = 0;
    const BuildResult result = build({"new"}, [&] { return ++asked > kNewGenres / 2; });
    EXPECT_EQ(result.outcome, BuildResult::Outcome::Failed);
    // Two lines: the reason first, then the statement that the old library was kept.
    EXPECT_EQ(result.errorText, kBuildCancelled + QLatin1Char('\n') + kOldLibraryKept);
    ASSERT_TRUE(rooms.readMore(1));
    for (const QString& reading : rooms.stop())
        EXPECT_EQ(reading, oldLibrary_);
    EXPECT_EQ(test::readLibraryOnce(library_), oldLibrary_);
}

TEST_P(AtomicRebuildTest, ASecondBuildIsRefusedNamingTheMachineThatBuilds) {
    BuildProcess first(commandFor(QStringLiteral("new")));
    // After ten lines nobody reads the first build's progress, so it stays in its walk and keeps
    // the library while the second one tries.
    ASSERT_TRUE(first.readLines(10));
    ASSERT_TRUE(first.running());
    BuildProcess second(commandFor(QStringLiteral("old")));
    EXPECT_EQ(second.finish(), kBuildFailed);
    // The message names this machine, since both builds run here.
    EXPECT_TRUE(second.progress().contains(QSysInfo::machineHostName()))
        << second.progress().toStdString();
    EXPECT_TRUE(second.progress().contains(kOldLibraryKept)) << second.progress().toStdString();
    // The refusal must not disturb the first build: it still succeeds, and its 1500 movies are in
    // the library.
    EXPECT_EQ(first.finish(), kBuildSucceeded);
    EXPECT_TRUE(
        test::readLibraryOnce(library_).startsWith(QStringLiteral("ok %1 ").arg(kNewGenres)));
}

INSTANTIATE_TEST_SUITE_P(Libraries, AtomicRebuildTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Server" : "File"; });

}  // namespace
}  // namespace reelvista::builder
