// The library file in a bad state when a build starts or while it runs: damaged, locked by
// another writer, on a read-only or a full disk, and the headless build killed half-way. The
// build must stop with a message that says what is wrong, and the file must still open with the
// library it held before.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "library/LibraryError.h"
#include "tests/builder/BuildFixture.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/TestSupport.h"

namespace reelvista::builder {
namespace {

using namespace std::chrono_literals;
using test::BuildFixture;

// The messages a failed build must begin with. The tests compare only the start or the end of the
// error text, as more may stand between.
const QString kDamaged = QStringLiteral("电影数据库文件已损坏，或者不是数据库文件。");
const QString kInUse = QStringLiteral("电影数据库文件正被另一个程序使用，请稍后再试。");
const QString kReadOnly = QStringLiteral("电影数据库文件是只读的，不能写入。");
const QString kCannotOpen = QStringLiteral("无法打开电影数据库文件。");
const QString kDiskFull = QStringLiteral("磁盘已满，电影数据库不能写入。");

// The same size and seed give the same bytes, so a damaged file is the same on every run.
QByteArray noise(qsizetype size, unsigned seed) {
    std::mt19937 generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xff);
    return bytes;
}

// A file that cannot be opened gives an empty array, just like an empty file.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content and returns true only when the file took every byte.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Entries for a tree: genre folders G0000 … with `movies` files each, under main folder "m".
QStringList genreFolders(int genres, int movies, const QString& padding = {}) {
    // With 1 genre and 2 movies and no padding, the entries are "m/G0000/movie 000 .mkv" and
    // "m/G0000/movie 001 .mkv". The zeros in front make the order of the names the order of the
    // numbers, which checkWholeFolders relies on.
    QStringList entries;
    for (int g = 0; g < genres; ++g) {
        const QString genre =
            QStringLiteral("m/G%1%2/").arg(g, 4, 10, QLatin1Char('0')).arg(padding);
        for (int i = 0; i < movies; ++i)
            entries << genre + QStringLiteral("movie %1 %2.mkv")
                                   .arg(i, 3, 10, QLatin1Char('0'))
                                   .arg(padding);
        // A genre without movies would otherwise not appear at all, so its folder is listed
        // itself.
        if (movies == 0)
            entries << genre;
    }
    return entries;
}

// The library holds whole folders only: each stored genre with every one of its movies, and
// the genres stored are the first ones of the walk. Returns the number of genres stored.
int checkWholeFolders(BuildFixture& fixture, int moviesPerGenre) {
    // The file's structure is checked first, over a connection that is closed again before the
    // fixture's own queries.
    fixture.connection.open();
    QSqlQuery query(fixture.connection.database());
    EXPECT_TRUE(query.exec(QStringLiteral("PRAGMA integrity_check")));
    EXPECT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("ok"));
    // Ends the statement before the connection closes, since an active one would keep the database
    // in use.
    query.finish();
    fixture.connection.close();

    const QStringList genres = fixture.genres();
    // The join gives no row for a genre without movies, so the comparison of sizes below finds a
    // genre that was stored without its movies.
    const QStringList perGenre = fixture.rows(QStringLiteral(
        "SELECT g.name, COUNT(*) FROM Movie m JOIN Genre g ON g.YYID = m.YYID GROUP BY g.YYID "
        "ORDER BY g.YYID"));
    // The genre at place g must begin with that number: with G0000 and G0002 stored, the second
    // one fails because G0001 is expected.
    for (int g = 0; g < genres.size(); ++g) {
        EXPECT_TRUE(genres[g].startsWith(QStringLiteral("G%1").arg(g, 4, 10, QLatin1Char('0'))))
            << genres[g].toStdString();
    }
    EXPECT_EQ(perGenre.size(), genres.size());
    // The count is the last column, so it is taken from the end of the row.
    for (const QString& row : perGenre)
        EXPECT_EQ(row.section(u'|', -1).toInt(), moviesPerGenre) << row.toStdString();
    return static_cast<int>(genres.size());
}

struct DamageCase {
    const char* name;
    // The damaged file, made from a good library's bytes.
    QByteArray (*damage)(const QByteArray& library);
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

// Every case starts from the same good library and differs only in what its damage function makes
// of the bytes.
class DamagedLibraryTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedLibraryTest, TheBuildStopsWithTheDamageNamedAndLeavesTheFileAlone) {
    BuildFixture fixture;
    // 40 genres with 25 movies each give 1000 rows with long names, so the file spans many pages
    // and the cuts fall inside its content.
    fixture.tree.make(genreFolders(40, 25, QStringLiteral(" a fairly long name to fill pages")));
    ASSERT_EQ(fixture.build({"m"}).outcome, BuildResult::Outcome::Finished);
    const QByteArray damaged = GetParam().damage(readAll(fixture.databaseFile()));
    // Written over the finished library, so the next build meets the damage in the place where it
    // expects its database.
    ASSERT_TRUE(writeAll(fixture.databaseFile(), damaged));

    const BuildResult result = fixture.build({"m"});
    EXPECT_EQ(result.outcome, BuildResult::Outcome::Failed);
    EXPECT_TRUE(result.errorText.startsWith(kDamaged)) << result.errorText.toStdString();
    EXPECT_FALSE(fixture.connection.isOpen());
    // The file must be the same byte for byte: the build may neither repair it nor replace it with
    // an empty library.
    EXPECT_EQ(readAll(fixture.databaseFile()), damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedLibraryTest,
    ::testing::Values(
        DamageCase{"RandomBytes", [](const QByteArray&) { return noise(64 * 1024, 7); }},
        DamageCase{"CutInTheHeader", [](const QByteArray& library) { return library.left(60); }},
        DamageCase{"CutAfterTheFirstPage",
                   [](const QByteArray& library) { return library.left(4096 + 100); }},
        DamageCase{"CutInTheMiddle",
                   [](const QByteArray& library) { return library.left(library.size() / 2); }},
        DamageCase{"NoiseOverTheTables",
                   [](const QByteArray& library) {
                       // The first two pages of 4096 bytes stay good and the rest is noise of the
                       // same length, so neither the header nor the file size gives the damage
                       // away.
                       return library.left(2 * 4096) + noise(library.size() - 2 * 4096, 8);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildFaultsTest, ALibraryLockedByAnotherWriterStopsTheBuildUntilItIsFree) {
    BuildFixture fixture;
    fixture.tree.make({"m/G/a.mkv", "m/G/b.mkv"});
    ASSERT_EQ(fixture.build({"m"}).outcome, BuildResult::Outcome::Finished);
    {
        // The block ends the life of both the query and the connection object, which has to happen
        // before the connection is removed by name below.
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("another-writer"));
        other.setDatabaseName(fixture.databaseFile());
        ASSERT_TRUE(other.open());
        QSqlQuery hold(other);
        // Takes the write lock at once, not at the first change, and keeps it until the rollback.
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // This row is never committed, so it must not appear in the library afterwards.
        ASSERT_TRUE(hold.exec(QStringLiteral("INSERT INTO Genre (name) VALUES ('held')")));

        const BuildResult result = fixture.build({"m"});
        EXPECT_EQ(result.outcome, BuildResult::Outcome::Failed);
        EXPECT_TRUE(result.errorText.startsWith(kInUse)) << result.errorText.toStdString();
        // A failed build closes its connection, so it holds nothing that would stand in the other
        // writer's way.
        EXPECT_FALSE(fixture.connection.isOpen());

        // Gives the lock back; the same build that was refused must now succeed.
        ASSERT_TRUE(hold.exec(QStringLiteral("ROLLBACK")));
        hold.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("another-writer"));

    ASSERT_EQ(fixture.build({"m"}).outcome, BuildResult::Outcome::Finished);
    // Just the two movies, numbered from 1 again, and no trace of the genre "held".
    EXPECT_EQ(fixture.movies(), (QStringList{"1|m/G/a.mkv|a|-|G", "2|m/G/b.mkv|b|-|G"}));
}

TEST(BuildFaultsTest, ALibraryOnAReadOnlyDiskStopsTheBuildAndStaysAsItWas) {
    BuildFixture fixture;
    fixture.tree.make({"m/G/a.mkv"});
    // Mounted before the first build, so that the library is written on this disk of 4 MiB and not
    // in the folder beneath it.
    test::ScratchMount disk(fixture.tree.path(QStringLiteral("lib")), 4 << 20);
    ASSERT_TRUE(disk.mounted()) << "cannot mount a scratch disk: " << disk.error();
    ASSERT_EQ(fixture.build({"m"}).outcome, BuildResult::Outcome::Finished);
    const QByteArray before = readAll(fixture.databaseFile());
    // Only now, as the first build needs to write.
    ASSERT_TRUE(disk.makeReadOnly()) << disk.error();

    // Gives the next build something new to store. The movie folders lie outside the mount and can
    // still be written.
    fixture.tree.make({"m/G/b.mkv"});
    const BuildResult result = fixture.build({"m"});
    EXPECT_EQ(result.outcome, BuildResult::Outcome::Failed);
    // Either text is right: the failure may show when the file is opened or at the first write.
    EXPECT_TRUE(result.errorText.startsWith(kReadOnly) || result.errorText.startsWith(kCannotOpen))
        << result.errorText.toStdString();
    EXPECT_FALSE(fixture.connection.isOpen());
    EXPECT_EQ(readAll(fixture.databaseFile()), before);
}

TEST(BuildFaultsTest, AFullDiskStopsTheBuildAndKeepsTheOldLibrary) {
    constexpr int kMovies = 20;
    BuildFixture fixture;
    // 200 genres with 20 movies each make 4000 rows. The padding of 50 characters stands twice in
    // each path, so the paths alone need more than 400,000 bytes, while the disk holds 262,144.
    fixture.tree.make(genreFolders(
        200, kMovies, QStringLiteral(" with a long name so that the rows need many pages")));
    fixture.tree.make({"old/G0000 old/a.mkv", "old/G0001 old/b.mkv"});
    test::ScratchMount disk(fixture.tree.path(QStringLiteral("lib")), 256 * 1024);
    ASSERT_TRUE(disk.mounted()) << "cannot mount a scratch disk: " << disk.error();
    // The old library with its two movies is small enough for the disk.
    ASSERT_EQ(fixture.build({"old"}).outcome, BuildResult::Outcome::Finished);

    const BuildResult result = fixture.build({"m"});
    EXPECT_EQ(result.outcome, BuildResult::Outcome::Failed);
    EXPECT_TRUE(result.errorText.startsWith(kDiskFull)) << result.errorText.toStdString();
    // The text starts with the cause and ends by saying that the old library was kept.
    EXPECT_TRUE(result.errorText.endsWith(kOldLibraryKept)) << result.errorText.toStdString();
    EXPECT_FALSE(fixture.connection.isOpen());
    // One movie in each of two genres, and the file passes SQLite's own check after the failed
    // build.
    EXPECT_EQ(checkWholeFolders(fixture, 1), 2);
    EXPECT_EQ(fixture.genres(), (QStringList{"G0000 old", "G0001 old"}));

    // Once there is room again, the next build replaces the library.
    fixture.tree.make({"n/G0000 new/c.mkv"});
    // A small library again, so it fits, which also shows that the failed build did not leave the
    // disk full.
    ASSERT_EQ(fixture.build({"n"}).outcome, BuildResult::Outcome::Finished);
    EXPECT_EQ(fixture.movies(), QStringList{"1|n/G0000 new/c.mkv|c|-|G0000 new"});
}

// The headless build killed with SIGKILL in the middle of its walk.
TEST(BuildFaultsTest, ABuildKilledHalfWayLeavesTheOldLibraryWhole) {
    // Enough progress to fill the pipe after the reading stops: a tenth is read, and the other
    // 1350 folder names of 61 characters come to 82,350 bytes, more than the 65,536 a Linux pipe
    // holds by default.
    constexpr int kGenres = 1500;
    BuildFixture fixture;
    fixture.tree.make(genreFolders(
        kGenres, 1, QStringLiteral(" a long folder name that fills the progress lines faster")));
    fixture.tree.make({"old/G0000 old/a.mkv", "old/G0001 old/b.mkv", "old/G0002 old/c.mkv"});
    ASSERT_EQ(fixture.build({"old"}).outcome, BuildResult::Outcome::Finished);

    // argv only points into these byte arrays, so they are named variables that live until the
    // child has started. They are made before the fork, which leaves the child nothing but system
    // calls.
    const QByteArray program = QByteArrayLiteral(REELVISTA_BUILD_COMMAND);
    const QByteArray database = QFile::encodeName(fixture.databaseFile());
    const QByteArray mainFolder = QFile::encodeName(fixture.tree.path(QStringLiteral("m")));
    const QByteArray option = QByteArrayLiteral("--database");
    char* const argv[] = {const_cast<char*>(program.constData()),
                          const_cast<char*>(option.constData()),
                          const_cast<char*>(database.constData()),
                          const_cast<char*>(mainFolder.constData()), nullptr};
    int progress[2];
    // Both ends close by themselves when the child executes the program. The copy that dup2 puts
    // on the error output does not inherit this, so the progress still arrives.
    ASSERT_EQ(::pipe2(progress, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child sends its errors into the pipe and its normal output to nowhere. It reaches the
    // exit with 127 only if the program could not be executed, and then skips the test process's
    // own clean-up.
    if (child == 0) {
        ::dup2(progress[1], STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ::close(progress[1]);

    // The test reads the progress until a tenth of the genre folders have been walked; then it
    // reads no more, the pipe fills, the build waits in the middle of its walk and is killed
    // there.
    QByteArray read;
    char buffer[4096];
    const auto start = std::chrono::steady_clock::now();
    // Stops after 150 lines or after 60 seconds, whichever comes first.
    while (read.count('\n') < kGenres / 10 && std::chrono::steady_clock::now() - start < 60s) {
        // Waits at most 100 milliseconds at a time, so the time limit is checked even when the
        // build prints nothing.
        pollfd ready{progress[0], POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        // The parent has closed its writing end, so this returns 0 once the build has ended
        // instead of waiting for ever.
        const ssize_t got = ::read(progress[0], buffer, sizeof buffer);
        if (got <= 0)
            break;  // the build has ended
        read.append(buffer, got);
    }
    // Time for the build to fill the pipe and come to a stop in its walk.
    std::this_thread::sleep_for(300ms);
    int status = 0;
    // With WNOHANG, 0 means that the child has not ended. It has to be asked before the kill,
    // after which the answer would say nothing about the build.
    const bool stillRunning = ::waitpid(child, &status, WNOHANG) == 0;
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ::close(progress[0]);
    // Checked only after the child has been killed and waited for, so a failure here leaves no
    // process behind.
    ASSERT_TRUE(stillRunning) << "the build ended before it could be killed";
    // May be more than 150, since a read takes up to 4096 bytes and so several lines at once.
    const int walked = int(read.count('\n'));
    std::cout << "[ figures  ] killed after " << walked << " of " << kGenres << " genre folders\n";
    ASSERT_GE(walked, kGenres / 10);

    // Three whole genres with one movie each are the old library; a genre of the killed build
    // would change the number.
    EXPECT_EQ(checkWholeFolders(fixture, 1), 3);
    EXPECT_EQ(fixture.genres(), (QStringList{"G0000 old", "G0001 old", "G0002 old"}));

    // The next build starts from that file as from any other: the killed build's lock is gone.
    fixture.tree.make({"n/G/a.mkv"});
    // A lock that outlived the killed process would make this build fail.
    ASSERT_EQ(fixture.build({"n"}).outcome, BuildResult::Outcome::Finished);
    EXPECT_EQ(fixture.movies(), QStringList{"1|n/G/a.mkv|a|-|G"});
}

}  // namespace
}  // namespace reelvista::builder
