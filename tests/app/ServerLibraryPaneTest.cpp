// The main window on a library that "Reelvista.ini" puts on a PostgreSQL server, or whose paths
// it maps to this machine: the tree loaded from the server, kept while the server is away with
// a notice in the status bar, loaded again once the library is used after the server is back;
// the path map applied where a row is played and in the properties; two rooms with their own
// mounts; and no password in the settings or in any log.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <mutex>

#include "app/LibraryPane.h"
#include "app/Player.h"
#include "app/StatusPanels.h"
#include "app/TForm_Main.h"
#include "builder/BuildMessages.h"
#include "builder/BuilderLauncher.h"
#include "builder/TForm_Auto.h"
#include "dialogs/TFrmMediaInfo.h"
#include "library/LibraryConnection.h"
#include "library/LibraryError.h"
#include "library/LibraryWriter.h"
#include "library/TDM.h"
#include "tests/builder/FolderTree.h"
#include "tests/support/ServerLibrary.h"
#include "tests/support/TestSupport.h"

using reelvista::app::LibraryPane;
using reelvista::app::Player;
using reelvista::app::StatusPanels;
using reelvista::library::LibraryLocation;
using reelvista::test::waitUntil;

namespace {

// Fills a library with genre "Songs": artist "Singer" with the given movies (title, stored
// path), and genre "Empty".
void fill(const LibraryLocation& location, const QList<QPair<QString, QString>>& movies) {
    reelvista::library::LibraryConnection connection;
    connection.setLocation(location);
    connection.open();
    reelvista::library::LibraryWriter writer(connection);
    const int songs = writer.findOrAddGenre(QStringLiteral("Songs"));
    const int singer = writer.findOrAddArtist(QStringLiteral("Singer"), songs);
    int serial = 0;
    for (const auto& [title, path] : movies)
        writer.addMovie({path, title, singer, std::nullopt, ++serial});
    writer.findOrAddGenre(QStringLiteral("Empty"));
    writer.flush();
}

// One room: a main window whose "Reelvista.ini" is in a folder of its own.
class Room {
  public:
    explicit Room(const QString& settings) {
        EXPECT_TRUE(folder_.isValid());
        QFile file(folder_.filePath(QStringLiteral("Reelvista.ini")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settings.toUtf8());
        file.close();
        window_.setLibraryFolder(folder_.path() + QLatin1Char('/'));
        pane().setSettingsFolder(folder_.path() + QLatin1Char('/'));
        window_.setCommandLine({QStringLiteral("reelvista")});
        player().setWaits({0, 0});
    }

    LibraryPane& pane() { return *window_.findChild<LibraryPane*>(); }
    Player& player() { return *window_.findChild<Player*>(); }
    StatusPanels& status() { return *window_.findChild<StatusPanels*>(); }
    QTreeView* tree() { return window_.findChild<QTreeView*>(QStringLiteral("TreeView_list")); }
    QStandardItemModel& model() { return *qobject_cast<QStandardItemModel*>(tree()->model()); }
    void trigger(const char* name) { window_.findChild<QAction*>(name)->trigger(); }
    QString localLibrary() const { return folder_.filePath(QStringLiteral("MovieDataBaseEN.db")); }

    void load() {
        pane().UpdateMovielist();
        ASSERT_TRUE(waitUntil([&] { return !pane().libraryBusy(); }));
    }
    // The movie at this place of the first genre's first artist.
    void select(int movie) {
        tree()->setCurrentIndex(model().item(0)->child(0)->child(movie)->index());
    }
    // The genres, artists and movies the tree shows, one line each.
    QStringList outline() {
        QStringList lines;
        for (int g = 0; g < model().rowCount(); ++g) {
            QStandardItem* genre = model().item(g);
            lines << genre->text();
            for (int a = 0; a < genre->rowCount(); ++a) {
                lines << QLatin1Char(' ') + genre->child(a)->text();
                for (int m = 0; m < genre->child(a)->rowCount(); ++m)
                    lines << QStringLiteral("  ") + genre->child(a)->child(m)->text();
            }
        }
        return lines;
    }
    QMessageBox* errorBox() {
        return window_.findChild<QMessageBox*>(QStringLiteral("LibraryErrorBox"));
    }

    QTemporaryDir folder_;
    TDM dm_;
    TForm_Main window_{dm_};
};

QString serverSettings(const LibraryLocation& location, const QString& extra = {}) {
    return QStringLiteral("[Library]\nServer=%1\n%2").arg(location.serverAddress.text(), extra);
}

TEST(ServerLibraryPane, TheTreeStaysWhileTheServerIsAwayAndComesBackWhenTheLibraryIsUsed) {
    const LibraryLocation location = reelvista::test::freshServerLibrary();
    fill(location, {{"One", "/srv/one.mkv"}, {"Two", "/srv/two.mkv"}});
    Room room(serverSettings(location));
    room.window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&room.window_));
    room.load();
    const QStringList loaded = room.outline();
    ASSERT_EQ(loaded, (QStringList{"Songs", " Singer", "  One", "  Two", "Empty"}));
    EXPECT_EQ(room.status().notice(), QString());
    EXPECT_FALSE(QFile::exists(room.localLibrary()));

    reelvista::test::PostgresServer& server = reelvista::test::sharedServer();
    ASSERT_TRUE(server.stop(true)) << server.error().toStdString();
    room.load();
    // The tree it had stays, the status bar says why, and no box stands in the way.
    EXPECT_EQ(room.outline(), loaded);
    EXPECT_EQ(room.pane().moviePaths(), (QStringList{"/srv/one.mkv", "/srv/two.mkv"}));
    EXPECT_EQ(room.status().notice(),
              QStringLiteral("电影库服务器连接不上，显示的是上次载入的电影库"));
    EXPECT_EQ(room.errorBox(), nullptr);
    // The program works on with what it has.
    room.select(1);
    room.trigger("Menu_AddList");
    EXPECT_EQ(room.pane().playList().hidden().cell(2, 1), "/srv/two.mkv");

    // Used again while the server is still away: the same.
    QTest::mouseClick(room.tree()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(waitUntil([&] { return !room.pane().libraryBusy(); }));
    EXPECT_EQ(room.outline(), loaded);

    ASSERT_TRUE(server.start()) << server.error().toStdString();
    fill(location, {{"Three", "/srv/three.mkv"}});
    QTest::mouseClick(room.tree()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(waitUntil([&] { return room.outline().contains(QStringLiteral("  Three")); }))
        << room.outline().join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(waitUntil([&] { return !room.pane().libraryBusy(); }));
    EXPECT_EQ(room.status().notice(), QString());
    EXPECT_EQ(room.errorBox(), nullptr);
}

TEST(ServerLibraryPane, AServerValueThatIsNoAddressIsShownAndTheLocalFileIsNotUsedInstead) {
    Room room(QStringLiteral("[Library]\nServer=nas.local/songs\n"));
    room.load();
    QMessageBox* box = room.errorBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QLatin1String("Server="))) << box->text().toStdString();
    box->close();
    EXPECT_EQ(room.model().rowCount(), 0);
    EXPECT_FALSE(QFile::exists(room.localLibrary()));
}

// 建立电影数据库 from the menu fills the server that the settings name now, and the tree then
// shows the new library from the server; once Server= holds a value that is no address, the menu
// opens no builder on the server loaded before nor on the local file, and says why.
TEST(ServerLibraryPane, TheBuilderFillsTheServerThatTheSettingsName) {
    const LibraryLocation location = reelvista::test::freshServerLibrary();
    fill(location, {{"Old", "/srv/old.mkv"}});
    reelvista::test::FolderTree movies;
    movies.make({"Movies/Drama/Bond/Skyfall.mkv", "Movies/Comedy/Solo.mkv"});
    Room room(serverSettings(location));
    room.window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&room.window_));
    ASSERT_TRUE(waitUntil([&] { return !room.pane().libraryBusy(); }));

    room.trigger("Menu_Moviedatabase");
    reelvista::builder::TForm_Auto* builder = reelvista::builder::openedBuilderWindow();
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(room.dm_.location(), location);
    builder->Button_ADDdir->click();
    auto* dialog = builder->findChild<QFileDialog*>("FolderDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(movies.path("Movies"));
    QMetaObject::invokeMethod(dialog, "accept");
    builder->Button_Make->click();
    ASSERT_TRUE(waitUntil(
        [&] {
            return builder->Button_Make->isEnabled() &&
                   builder->Lab_infor->text() == reelvista::builder::messages::kFinished;
        },
        std::chrono::seconds(60)))
        << builder->Lab_infor->text().toStdString();
    QPointer<reelvista::builder::TForm_Auto> closing(builder);
    builder->Bnt_Close->click();
    ASSERT_TRUE(waitUntil([&] { return closing.isNull() && !room.pane().libraryBusy(); }));
    QStringList paths = room.pane().moviePaths();
    paths.sort();
    EXPECT_EQ(paths, (QStringList{movies.path("Movies/Comedy/Solo.mkv"),
                                  movies.path("Movies/Drama/Bond/Skyfall.mkv")}));
    EXPECT_FALSE(QFile::exists(room.localLibrary()));

    // The settings changed to a value that is no address: the builder does not open.
    QFile settings(room.folder_.filePath(QStringLiteral("Reelvista.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("[Library]\nServer=nas.local/songs\n");
    settings.close();
    room.trigger("Menu_Moviedatabase");
    EXPECT_EQ(reelvista::builder::openedBuilderWindow(), nullptr);
    QMessageBox* box = room.errorBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QLatin1String("Server="))) << box->text().toStdString();
    box->close();
    EXPECT_FALSE(QFile::exists(room.localLibrary()));
}

// Every message of every category, kept for a look.
class MessageLog {
  public:
    MessageLog() {
        instance() = this;
        QLoggingCategory::setFilterRules(QStringLiteral("reelvista.*=true"));
        previous_ = qInstallMessageHandler(&MessageLog::take);
    }
    ~MessageLog() {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
        instance() = nullptr;
    }
    QString text() {
        const std::lock_guard lock(mutex_);
        return lines_.join(QLatin1Char('\n'));
    }

  private:
    static MessageLog*& instance() {
        static MessageLog* log = nullptr;
        return log;
    }
    static void take(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (MessageLog* log = instance()) {
            const std::lock_guard lock(log->mutex_);
            log->lines_ << message;
        }
    }

    std::mutex mutex_;
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};

// The password lives in the password file or PGPASSWORD only: a settings file that holds one is
// refused, and neither a wrong one nor the right one shows in a message, a box or the log.
TEST(ServerLibraryPane, NoPasswordInTheSettingsOrInAnyLog) {
    const LibraryLocation location = reelvista::test::freshServerLibrary();
    fill(location, {{"One", "/srv/one.mkv"}});
    const QString right = reelvista::test::sharedServer().password();
    MessageLog log;
    QString withPassword = location.serverAddress.text();
    withPassword.replace(QStringLiteral("reelvista@"), QStringLiteral("reelvista:IniSecret-1@"));
    {
        Room room(QStringLiteral("[Library]\nServer=%1\n").arg(withPassword));
        room.load();
        QMessageBox* box = room.errorBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains(QLatin1String("pgpass"))) << box->text().toStdString();
        EXPECT_FALSE(box->text().contains(QLatin1String("IniSecret-1")));
        EXPECT_EQ(room.model().rowCount(), 0);
        box->close();
    }
    const QByteArray passwordFile = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", "/nonexistent");
    qputenv("PGPASSWORD", "EnvSecret-2");
    {
        Room room(serverSettings(location));
        room.load();
        QMessageBox* box = room.errorBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().startsWith(reelvista::library::kLoginRefusedExplanation))
            << box->text().toStdString();
        EXPECT_FALSE(box->text().contains(QLatin1String("EnvSecret-2")));
        box->close();
    }
    qunsetenv("PGPASSWORD");
    qputenv("PGPASSFILE", passwordFile);
    {
        Room room(serverSettings(location));
        room.load();
        EXPECT_EQ(room.outline(), (QStringList{"Songs", " Singer", "  One", "Empty"}));
    }
    const QString logged = log.text();
    EXPECT_TRUE(logged.contains(QLatin1String("tree load"))) << "the log was not taken";
    for (const QString& secret :
         {QStringLiteral("IniSecret-1"), QStringLiteral("EnvSecret-2"), right})
        EXPECT_FALSE(logged.contains(secret)) << secret.toStdString();
}

// The rooms mount the songs at places of their own: a row played from the tree, put in the play
// list next, and shown in the properties, is the file of this room's mount.
TEST(PathMapPane, ARowIsPlayedAndShownFromThisRoomsMount) {
    QTemporaryDir mount;
    const QString song = mount.filePath(QStringLiteral("songs/tone.mp3"));
    ASSERT_TRUE(QDir().mkpath(mount.filePath(QStringLiteral("songs"))));
    ASSERT_TRUE(QFile::copy(reelvista::test::existingFixture("tone.mp3"), song));
    QTemporaryDir libraryFolder;
    const LibraryLocation location =
        LibraryLocation::file(libraryFolder.filePath(QStringLiteral("MovieDataBaseEN.db")));
    fill(location, {{"Tone", "/srv/songs/tone.mp3"}, {"Other", "/elsewhere/x.mkv"}});
    Room room(QStringLiteral("[Library]\nPathMap=/srv/songs=>%1\n").arg(mount.filePath("songs")));
    room.window_.setLibraryFolder(libraryFolder.path() + QLatin1Char('/'));
    room.load();
    // The tree keeps the library's paths; the play list gets this room's.
    EXPECT_EQ(room.pane().moviePaths(), (QStringList{"/srv/songs/tone.mp3", "/elsewhere/x.mkv"}));
    room.select(1);
    room.trigger("Menu_PlayNext");
    room.select(0);
    room.trigger("Menu_PlayNow");
    const auto& hidden = room.pane().playList().hidden();
    EXPECT_EQ(hidden.cell(2, 1), "/elsewhere/x.mkv");
    EXPECT_EQ(hidden.cell(2, 2), song);
    EXPECT_EQ(hidden.cell(1, 2), "Tone");
    ASSERT_TRUE(waitUntil([&] { return room.player().lastStartedFile() == song; }))
        << room.player().lastStartedFile().toStdString();

    room.trigger("MMenuProperties");
    reelvista::dialogs::TFrmMediaInfo* properties = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        properties = room.window_.findChild<reelvista::dialogs::TFrmMediaInfo*>();
        return properties && properties->isVisible();
    }));
    EXPECT_EQ(properties->Edit_file->text(), song);
    QPointer<QWidget> watched(properties);
    properties->close();
    waitUntil([&] { return watched.isNull(); });
}

// Two programs on one server library with different path maps show the same tree and play the
// same song, each from its own mount.
TEST(PathMapPane, TwoRoomsOnOneServerShowTheSameTreeAndPlayFromTheirOwnMounts) {
    const LibraryLocation location = reelvista::test::freshServerLibrary();
    fill(location, {{"Tone", "/srv/songs/tone.mp3"}});
    QTemporaryDir mountA;
    QTemporaryDir mountB;
    for (QTemporaryDir* mount : {&mountA, &mountB})
        ASSERT_TRUE(QFile::copy(reelvista::test::existingFixture("tone.mp3"),
                                mount->filePath(QStringLiteral("tone.mp3"))));
    Room roomA(
        serverSettings(location, QStringLiteral("PathMap=/srv/songs=>%1\n").arg(mountA.path())));
    Room roomB(
        serverSettings(location, QStringLiteral("PathMap=/srv/songs/=>%1/\n").arg(mountB.path())));
    roomA.load();
    roomB.load();
    EXPECT_EQ(roomA.outline(), roomB.outline());
    EXPECT_EQ(roomA.outline(), (QStringList{"Songs", " Singer", "  Tone", "Empty"}));
    for (Room* room : {&roomA, &roomB}) {
        room->select(0);
        room->trigger("Menu_PlayNow");
    }
    const QString fromA = mountA.filePath(QStringLiteral("tone.mp3"));
    const QString fromB = mountB.filePath(QStringLiteral("tone.mp3"));
    EXPECT_TRUE(waitUntil([&] { return roomA.player().lastStartedFile() == fromA; }))
        << roomA.player().lastStartedFile().toStdString();
    EXPECT_TRUE(waitUntil([&] { return roomB.player().lastStartedFile() == fromB; }))
        << roomB.player().lastStartedFile().toStdString();
}

}  // namespace
