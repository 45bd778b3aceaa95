// What each song remembers, in a real SQLite file: kept across a reopening, forgotten when it
// is the song's own or its file is gone, and a damaged file set aside for a new one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "songs/SongMemoryStore.h"

using reelvista::songs::SongMemoryStore;
using reelvista::songs::SongSettings;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder of its
// own and no store file in it.
class SongMemoryStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // The songs must exist on disk because the store drops those whose files are gone. Opening
        // for writing creates them, and empty files are enough.
        for (const char* name : {"one.mp3", "two.cdg"}) {
            QFile song(folder_.filePath(name));
            ASSERT_TRUE(song.open(QIODevice::WriteOnly));
        }
    }
    QString file() const { return folder_.filePath(SongMemoryStore::kFileName); }
    QString song(const char* name) const { return folder_.filePath(name); }
    void writeFile(const QByteArray& bytes) {
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // Lists names without their folder, so callers add the folder path before comparing or
    // removing.
    QStringList setAsideFiles() const {
        return QDir(folder_.path())
            .entryList({SongMemoryStore::kFileName + ".damaged-*"}, QDir::Files);
    }

    QTemporaryDir folder_;
};

TEST_F(SongMemoryStoreTest, KeepsEachSongsSettingsAcrossAReopening) {
    {
        // The inner scope destroys this store before the second one opens the same file, so the
        // later recalls depend on what was saved.
        SongMemoryStore store(file());
        QString warning;
        ASSERT_TRUE(store.open(&warning)) << warning.toStdString();
        EXPECT_TRUE(warning.isEmpty());
        EXPECT_FALSE(store.recall(song("one.mp3")).has_value());
        EXPECT_TRUE(store.remember(song("one.mp3"), {3, 2, 100}));
        EXPECT_TRUE(store.remember(song("two.cdg"), {1, -3, 80}));
        // A second remember for the same path replaces the first: {1, -3, 80} gives way to {2, -3,
        // 85}, and recallAll below still counts two songs, not three.
        EXPECT_TRUE(store.remember(song("two.cdg"), {2, -3, 85}));  // changed again
    }
    SongMemoryStore again(file());
    ASSERT_TRUE(again.open(nullptr));
    EXPECT_EQ(again.recall(song("one.mp3")), (SongSettings{3, 2, 100}));
    EXPECT_EQ(again.recall(song("two.cdg")), (SongSettings{2, -3, 85}));
    const auto all = again.recallAll();
    EXPECT_EQ(all.size(), 2);
    EXPECT_EQ(all.value(song("two.cdg")), (SongSettings{2, -3, 85}));
}

TEST_F(SongMemoryStoreTest, TheSongsOwnSettingsForgetIt) {
    SongMemoryStore store(file());
    ASSERT_TRUE(store.open(nullptr));
    ASSERT_TRUE(store.remember(song("one.mp3"), {2, 1, 95}));
    // Back to both channels (or none chosen), its own key and tempo.
    for (const SongSettings own : {SongSettings{1, 0, 100}, SongSettings{0, 0, 100}}) {
        // Stored anew in each pass, because the pass before has made the store forget the song;
        // otherwise the last check would find nothing whatever remember did.
        ASSERT_TRUE(store.remember(song("one.mp3"), {2, 1, 95}));
        // Forgetting is a success for remember, which returns true although no entry is left
        // afterwards.
        EXPECT_TRUE(store.remember(song("one.mp3"), own));
        EXPECT_FALSE(store.recall(song("one.mp3")).has_value());
    }
}

TEST_F(SongMemoryStoreTest, ASongWhoseFileIsGoneIsDroppedQuietly) {
    {
        SongMemoryStore store(file());
        ASSERT_TRUE(store.open(nullptr));
        ASSERT_TRUE(store.remember(song("one.mp3"), {2, 0, 100}));
        ASSERT_TRUE(store.remember(song("two.cdg"), {1, 4, 100}));
    }
    // Removed while no store is open, so the second store meets a saved entry whose song has
    // vanished in the meantime.
    ASSERT_TRUE(QFile::remove(song("one.mp3")));
    SongMemoryStore store(file());
    QString warning;
    ASSERT_TRUE(store.open(&warning));
    const auto all = store.recallAll();
    // Comparing the whole key list shows both that one.mp3 has been dropped and that two.cdg,
    // whose file is still there, has been kept.
    EXPECT_EQ(all.keys(), QStringList{song("two.cdg")});
    EXPECT_TRUE(warning.isEmpty());
    EXPECT_FALSE(store.recall(song("one.mp3")).has_value()) << "gone from the file too";
}

// A file that is not a store of this kind is set aside, never deleted, and a new one is made
// where it was; what the user gets is a warning that says where the old one went.
TEST_F(SongMemoryStoreTest, ADamagedStoreIsSetAsideAndANewOneMade) {
    // Each make leaves a different unusable file at the store's path, and the loop below then
    // expects the same recovery from all of them.
    struct Damage {
        const char* what;
        std::function<void()> make;
    };
    const Damage damages[] = {
        {"not a database", [&] { writeFile(QByteArray(4096, '\x5a')); }},
        {"a torn database header",
         [&] { writeFile(QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xff')); }},
        {"another program's database",
         [&] {
             // A connection name of its own keeps this database apart from Qt's default
             // connection.
             QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
             other.setDatabaseName(file());
             ASSERT_TRUE(other.open());
             QSqlQuery(other).exec("CREATE TABLE Song (Name TEXT)");
             // This file is sound SQLite with a Song table and a version number, so neither of
             // those alone may make the store accept it.
             QSqlQuery(other).exec("PRAGMA user_version = 1");
             other.close();
             // Qt wants no handle left on a connection when it is removed, so the variable is
             // emptied first.
             other = {};
             QSqlDatabase::removeDatabase("other");
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Files set aside in an earlier pass would spoil the count of exactly one below.
        for (const QString& old : setAsideFiles())
            QFile::remove(folder_.filePath(old));
        // The pass before left a good new store here, which has to go before the next damage is
        // made.
        QFile::remove(file());
        damage.make();
        SongMemoryStore store(file());
        QString warning;
        ASSERT_TRUE(store.open(&warning));
        EXPECT_FALSE(warning.isEmpty());
        // ASSERT, because first() on the next line needs a list that is not empty.
        ASSERT_EQ(setAsideFiles().size(), 1);
        EXPECT_EQ(store.setAside(), folder_.filePath(setAsideFiles().first()));
        EXPECT_TRUE(warning.contains(store.setAside()));
        EXPECT_TRUE(store.remember(song("one.mp3"), {2, 1, 90}));
        EXPECT_EQ(store.recall(song("one.mp3")), (SongSettings{2, 1, 90}));
    }
}

TEST_F(SongMemoryStoreTest, AFolderThatCannotBeWrittenGivesNoStoreAndNoCrash) {
    // The parent folders do not exist, which makes opening fail even for root, whom file
    // permissions would not stop.
    SongMemoryStore store(folder_.filePath("missing/folder/") + SongMemoryStore::kFileName);
    QString warning;
    EXPECT_FALSE(store.open(&warning));
    EXPECT_FALSE(warning.isEmpty());
    // After a failed open the store can still be called: remember reports false and recallAll
    // gives an empty result.
    EXPECT_FALSE(store.remember(song("one.mp3"), {2, 0, 100}));
    EXPECT_TRUE(store.recallAll().isEmpty());
}

}  // namespace
