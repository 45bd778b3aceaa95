// The program started from a temporary prefix on the X display, as the desktop menu starts
// it: each user's library and settings go to that user's XDG folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

#include "tests/install/InstalledPrefix.h"
#include "tests/install/X11Windows.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VirtualDisplay.h"

namespace reelvista::test {
namespace {

// Tells the main window from message boxes, which closeUntilItEnds() closes first.
const QString kMainWindowTitle = QStringLiteral("Reelvista和播放器");
const QString kLibraryName = QStringLiteral("MovieDataBaseEN.db");

// Runs a query on a library file; -1 when it fails.
int countRows(const QString& file, const QString& statement) {
    // A new connection name for each call keeps it apart from connections that are already
    // registered.
    const QString name = QUuid::createUuid().toString();
    int count = -1;
    {
        // The inner block destroys the query and the database object before removeDatabase(),
        // which must not run while either still uses the connection. SQLite creates a missing file
        // on opening, so a wrong path in an existing folder fails at the query and still gives -1.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(file);
        if (database.open()) {
            QSqlQuery query(database);
            if (query.exec(statement) && query.next())
                count = query.value(0).toInt();
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}

// Each test gets its own home folder, display and window list, while the installed prefix is
// shared. SetUp() only prepares the environment: tests of the main program call startProgram(),
// and the others pass environment_ to runProgram().
class InstalledProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        prefix_ = installedPrefix();
        ASSERT_FALSE(prefix_.isEmpty()) << installLog().toStdString();
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(QDir().mkpath(path("run")));
        // The XDG rules ask for a runtime folder that its owner alone can access.
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment_ = QProcessEnvironment::systemEnvironment();
        // Of the folders named here only run exists so far, so the programs have to make the
        // others themselves.
        environment_.insert("HOME", path("home"));
        environment_.insert("XDG_DATA_HOME", path("home/data"));
        environment_.insert("XDG_CONFIG_HOME", path("home/config"));
        environment_.insert("XDG_RUNTIME_DIR", path("run"));
        // Keeps the program off the session bus of the user who runs the tests.
        environment_.remove("DBUS_SESSION_BUS_ADDRESS");
        environment_.insert("DISPLAY", display_.name());
    }

    void TearDown() override {
        // Also runs after a failed ASSERT, so no program is left behind. program_ is null in tests
        // that never call startProgram().
        if (program_ && program_->state() != QProcess::NotRunning) {
            program_->kill();
            program_->waitForFinished(5000);
        }
    }

    QString path(const QString& relative) const { return home_.filePath(relative); }
    QString userLibrary() const { return path("home/data/reelvista/") + kLibraryName; }

    // The program on a display of the test's own, with or without $DISPLAY.
    void startProgram() {
        ASSERT_FALSE(display_.name().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(windows_.connected()) << "cannot open " << display_.name().toStdString();
        environment_.insert("QT_QPA_PLATFORM", "xcb");
        program_ = std::make_unique<QProcess>();
        program_->setProcessEnvironment(environment_);
        // The program starts in the temporary folder, so it cannot rely on the working directory
        // to find its installed files.
        program_->setWorkingDirectory(path("."));
        program_->start(prefix_ + "/bin/reelvista", {});
        ASSERT_TRUE(program_->waitForStarted(5000)) << program_->errorString().toStdString();
    }

    QStringList windowTitles() const {
        QStringList titles;
        for (const X11Windows::Window& window : windows_.windowsOf(program_->processId()))
            titles.append(window.title);
        return titles;
    }

    bool waitForWindow(const QString& title) {
        // Titles are compared whole, so waiting for "Reelvista" is not satisfied by the main
        // window, whose longer title starts the same way.
        return waitUntil([&] { return windowTitles().contains(title); }, std::chrono::seconds(30));
    }

    // Closes every window of the program, message boxes first, as a user would, until the
    // program ends. True when it ended by itself with exit code 0.
    bool closeUntilItEnds() {
        const bool ended = waitUntil(
            [&] {
                // The list is fetched anew in each round, because closing one window can remove or
                // open others.
                const auto shown = windows_.windowsOf(program_->processId());
                for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
                    if (it->title != kMainWindowTitle)
                        windows_.close(it->id);
                }
                // The main window is closed once it stands alone. With one message box open, the
                // first round sees two windows and closes the box; a later round sees one and
                // closes the main window.
                if (shown.size() == 1)
                    windows_.close(shown.front().id);
                // Gives the program up to 200 ms to react before the next round.
                return program_->waitForFinished(200);
            },
            std::chrono::seconds(30));
        // Read after the wait and kept in output_, which is empty until then. Checks on the
        // program's output must therefore follow this call.
        output_ =
            QString::fromUtf8(program_->readAllStandardOutput() + program_->readAllStandardError());
        return ended && program_->exitStatus() == QProcess::NormalExit && program_->exitCode() == 0;
    }

    QString prefix_;
    QTemporaryDir home_;
    QProcessEnvironment environment_;
    VirtualDisplay display_;
    // Uses display_, which must stay declared above it. Members are destroyed in reverse order, so
    // the process object and this one go before the display.
    X11Windows windows_{display_.name()};
    std::unique_ptr<QProcess> program_;
    QString output_;
};

TEST_F(InstalledProgram, StartsMakesTheEmptyLibraryInTheUsersFolderAndQuits) {
    // An ASSERT inside startProgram() leaves only that function; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(waitForWindow(kMainWindowTitle)) << windowTitles().join(", ").toStdString();
    // The tree's first load opens the library, which makes the empty one.
    EXPECT_TRUE(
        waitUntil([&] { return QFileInfo(userLibrary()).isFile(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(QFileInfo(path("home/config/reelvista")).isDir());
    EXPECT_TRUE(closeUntilItEnds()) << output_.toStdString();
    // 0 shows that the Genre table exists and is empty; a missing table would give -1. The count
    // is taken after the attempt to close the program.
    EXPECT_EQ(countRows(userLibrary(), "SELECT COUNT(*) FROM Genre"), 0);
    // Nothing was written beside the program or into its data.
    EXPECT_FALSE(QFileInfo::exists(prefix_ + "/bin/" + kLibraryName));
    EXPECT_FALSE(QFileInfo::exists(prefix_ + "/share/reelvista/" + kLibraryName));
}

TEST_F(InstalledProgram, AnExistingLibraryIsKept) {
    ASSERT_TRUE(QDir().mkpath(path("home/data/reelvista")));
    // The empty library as earlier builds shipped it, with one genre added.
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(REELVISTA_BUILD_DIR "/bin/") + kLibraryName, userLibrary()));
    // QFile::copy() carries the permissions over, so a read-only source would otherwise leave a
    // library that cannot be written.
    QFile::setPermissions(userLibrary(), QFile::ReadOwner | QFile::WriteOwner);
    // Makes sure the genre counted at the end can only be the one added below.
    ASSERT_EQ(countRows(userLibrary(), "SELECT COUNT(*) FROM Genre"), 0);
    {
        const QString name = QUuid::createUuid().toString();
        {
            // The same scope rule as in countRows(): the query and the database object must be
            // gone before the connection is removed.
            QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", name);
            database.setDatabaseName(userLibrary());
            ASSERT_TRUE(database.open());
            QSqlQuery query(database);
            ASSERT_TRUE(query.exec("INSERT INTO Genre (name) VALUES ('老电影')"));
            database.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(waitForWindow(kMainWindowTitle)) << windowTitles().join(", ").toStdString();
    EXPECT_TRUE(closeUntilItEnds()) << output_.toStdString();
    // A library that was replaced by an empty one would give 0 here.
    EXPECT_EQ(countRows(userLibrary(), "SELECT COUNT(*) FROM Genre WHERE name = '老电影'"), 1);
}

TEST_F(InstalledProgram, AUserFolderThatCannotBeMadeIsReportedAndTheProgramGoesOn) {
    // A file where the data folder should be: it cannot become a folder, not even for root.
    QFile blocker(path("home/data"));
    // The parent folder must exist before the blocking file can be created in it.
    ASSERT_TRUE(QDir().mkpath(path("home")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(waitForWindow(kMainWindowTitle)) << windowTitles().join(", ").toStdString();
    // The message box, captioned with the program's name.
    EXPECT_TRUE(waitForWindow(QStringLiteral("Reelvista")))
        << windowTitles().join(", ").toStdString();
    // The program must still be running with its message box on screen.
    EXPECT_EQ(program_->state(), QProcess::Running);
    EXPECT_TRUE(closeUntilItEnds()) << output_.toStdString();
    // The output must name the folder that could not be made, and the next check looks for the
    // message itself.
    EXPECT_TRUE(output_.contains(path("home/data/reelvista/"))) << output_.toStdString();
    EXPECT_TRUE(output_.contains(QStringLiteral("无法保存"))) << output_.toStdString();
    // The blocking file must neither be removed nor turned into a folder.
    EXPECT_TRUE(QFileInfo(path("home/data")).isFile());
}

TEST_F(InstalledProgram, TheBuildCommandWritesTheUsersLibrary) {
    ASSERT_TRUE(QDir().mkpath(path("films/喜剧/卓别林")));
    // The film is an empty file two folders below films. It must still give one row, so the count
    // does not depend on readable media.
    QFile movie(path("films/喜剧/卓别林/摩登时代.mkv"));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    movie.close();
    QString output;
    EXPECT_TRUE(
        runProgram(prefix_ + "/bin/reelvista-build", {path("films")}, &output, environment_))
        << output.toStdString();
    EXPECT_EQ(countRows(userLibrary(), "SELECT COUNT(*) FROM Movie"), 1) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(prefix_ + "/bin/" + kLibraryName));
}

TEST_F(InstalledProgram, TwoUsersKeepTheirOwnLibraries) {
    ASSERT_TRUE(QDir().mkpath(path("films/喜剧/卓别林")));
    QFile movie(path("films/喜剧/卓别林/摩登时代.mkv"));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    movie.close();
    // A copy, so that environment_ keeps describing the first user.
    QProcessEnvironment other = environment_;
    other.insert("HOME", path("other"));
    // Without the two XDG variables the folders fall back to their defaults below HOME, so the
    // library is expected in other/.local/share/reelvista/.
    other.remove("XDG_DATA_HOME");
    other.remove("XDG_CONFIG_HOME");
    QString output;
    ASSERT_TRUE(runProgram(prefix_ + "/bin/reelvista-build", {path("films")}, &output, other))
        << output.toStdString();
    EXPECT_EQ(countRows(path("other/.local/share/reelvista/") + kLibraryName,
                        "SELECT COUNT(*) FROM Movie"),
              1);
    // The build for the second user must not create a library in the first user's folder.
    EXPECT_FALSE(QFileInfo::exists(userLibrary()));
}

}  // namespace
}  // namespace reelvista::test
