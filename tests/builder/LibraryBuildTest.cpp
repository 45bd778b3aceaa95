/*
 * Runs the library build on small folder trees and compares the rows, messages and counters it
 * leaves with the expected ones. The first half is table-driven: each layout gets a fresh fixture,
 * one build and a row-by-row comparison. The tests after it cover what a table cannot: reported
 * steps, repeated builds, compaction, failing or cancelled builds and folders that vanish or
 * refuse access. They steer the build through its observer, whose callbacks run in the middle of
 * the work and can drop a lock, add a trigger or delete a folder. Several tests build twice on one
 * fixture, so the second build meets the first one's library and the counters it left.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <unistd.h>

#include "builder/BuildMessages.h"
#include "library/LibraryFiles.h"
#include "tests/builder/BuildFixture.h"

namespace reelvista::builder {
namespace {

using test::BuildFixture;

// A folder tree, the build's inputs, and the rows it must leave.
struct TreeCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and hold
    // nothing but letters, digits and underscores.
    const char* name;
    // In the notation of FolderTree::make, relative to the root of the temporary tree.
    QStringList entries;
    // Also relative to the root, in the order the build visits them. The same folder may stand
    // here twice.
    QStringList mainFolders;
    QStringList exclusions;
    // "Serial|path|title|artist|genre"; genre only for a movie that lies in a genre folder.
    QStringList movies;
    // Compared as an ordered list, as the movies and artists are, so a right set of rows in
    // another order fails too.
    QStringList genres;
    // "name|genre".
    QStringList artists;
};

// GoogleTest finds this by the argument's namespace and uses it in failure messages. Without it a
// case would be printed as raw bytes.
void PrintTo(const TreeCase& c, std::ostream* out) {
    *out << c.name;
}

class TreeBuildTest : public ::testing::TestWithParam<TreeCase> {};

// The outcome is asserted before the rows, with the build's own error text, so that a failed build
// shows its cause instead of a list of differing rows. The counts in the result are held against
// the same expected lists, which ties them to the rows written.
TEST_P(TreeBuildTest, LeavesTheRowsOfTheLayout) {
    const TreeCase& c = GetParam();
    BuildFixture fixture;
    fixture.tree.make(c.entries);
    const BuildResult result = fixture.build(c.mainFolders, c.exclusions);
    ASSERT_EQ(result.outcome, BuildResult::Outcome::Finished) << result.errorText.toStdString();
    EXPECT_EQ(fixture.movies(), c.movies);
    EXPECT_EQ(fixture.genres(), c.genres);
    EXPECT_EQ(fixture.artists(), c.artists);
    EXPECT_EQ(result.movies, c.movies.size());
    EXPECT_EQ(result.genresAdded, c.genres.size());
    EXPECT_EQ(result.artistsAdded, c.artists.size());
}

// 204 bytes with ".mkv", below the 255 that common Linux file systems allow for a name. It must
// stay above the table, which copies it while the file's globals are initialised in order.
const QString kLongName = QString(200, QLatin1Char('L'));

// Serials run through the whole build. In "Levels", top.mkv lies directly in the main folder and
// gets no row; d.mkv, three folders below artist A, is the deepest one taken, and e.mkv, one
// further down, is left out. Empty and NoFiles still become a genre and an artist. Genre names are
// told apart by case, so Drama under m1 and m2 is one row and drama another. An artist met under
// two genres keeps the first: Bond stays with Action although Spy has a Bond folder too. Of two
// DVD markers, _a.DVD gives the title, not _b.DVD.
const TreeCase kTreeCases[] = {
    {"Levels",
     {"m/top.mkv", "m/Empty/", "m/G/g.mkv", "m/G/A/a.mkv", "m/G/A/3/b.mkv", "m/G/A/3/4/c.mkv",
      "m/G/A/3/4/5/d.mkv", "m/G/A/3/4/5/6/e.mkv", "m/G/NoFiles/"},
     {"m"},
     {},
     {"1|m/G/g.mkv|g|-|G", "2|m/G/A/a.mkv|a|A|-", "3|m/G/A/3/b.mkv|b|A|-",
      "4|m/G/A/3/4/c.mkv|c|A|-", "5|m/G/A/3/4/5/d.mkv|d|A|-"},
     {"Empty", "G"},
     {"A|G", "NoFiles|G"}},
    {"GenreUnderTwoMainFolders",
     {"m1/Drama/a.mkv", "m2/Drama/b.mkv", "m3/drama/c.mkv"},
     {"m1", "m2", "m3"},
     {},
     {"1|m1/Drama/a.mkv|a|-|Drama", "2|m2/Drama/b.mkv|b|-|Drama", "3|m3/drama/c.mkv|c|-|drama"},
     {"Drama", "drama"},
     {}},
    {"ArtistUnderTwoGenres",
     {"m/Action/Bond/a.mkv", "m/Spy/Bond/b.mkv", "m/Spy/Smiley/c.mkv"},
     {"m"},
     {},
     {"1|m/Action/Bond/a.mkv|a|Bond|-", "2|m/Spy/Bond/b.mkv|b|Bond|-",
      "3|m/Spy/Smiley/c.mkv|c|Smiley|-"},
     {"Action", "Spy"},
     {"Bond|Action", "Smiley|Spy"}},
    {"DvdFolders",
     {"m/G/VIDEO_TS.IFO", "m/G/_Goldfinger.DVD", "m/G/x.mkv", "m/G/A/VIDEO_TS/VIDEO_TS.IFO",
      "m/G/A/VIDEO_TS/VIDEO_TS.BUP", "m/G/A/VIDEO_TS/VTS_01_1.VOB",
      "m/G/A/VIDEO_TS/_Die Another Day.DVD", "m/G/B/disc/video_ts.ifo", "m/G/B/disc/vts_01_1.vob",
      "m/G/B/disc/_Casino Royale.dvd", "m/G/C/VIDEO_TS.IFO", "m/G/C/_b.DVD", "m/G/C/_a.DVD"},
     {"m"},
     // The exclusion list does not apply to a DVD folder.
     {".IFO", ".VOB"},
     {"1|m/G/VIDEO_TS.IFO|Goldfinger|-|G", "2|m/G/A/VIDEO_TS/VIDEO_TS.IFO|Die Another Day|A|-",
      "3|m/G/B/disc/video_ts.ifo|Casino Royale|B|-", "4|m/G/C/VIDEO_TS.IFO|a|C|-"},
     {"G"},
     {"A|G", "B|G", "C|G"}},
    {"MarkerWithoutStartFile",
     {"m/G/A/VIDEO_TS/_Lost.DVD", "m/G/A/VIDEO_TS/VTS_01_1.VOB", "m/G/B/VIDEO_TS/_Dir.DVD",
      "m/G/B/VIDEO_TS/VIDEO_TS.IFO/", "m/G/C/VIDEO_TS/VIDEO_TS.IFO", "m/G/C/VIDEO_TS/VTS_01_1.VOB"},
     {"m"},
     {},
     // Without a marker, DVD files are ordinary movies.
     {"1|m/G/C/VIDEO_TS/VIDEO_TS.IFO|VIDEO_TS|C|-", "2|m/G/C/VIDEO_TS/VTS_01_1.VOB|VTS_01_1|C|-"},
     {"G"},
     {"A|G", "B|G", "C|G"}},
    {"ExclusionList",
     {"m/G/A/a.TXT", "m/G/A/b.txt", "m/G/A/c.nfo", "m/G/A/d.srt", "m/G/A/e.SRT", "m/G/A/f.mkv",
      "m/G/A/g.txt.mkv", "m/G/A/h.mkv.txt", "m/G/A/i.jpeg", "m/G/A/noext"},
     {"m"},
     {".txt", "NFO", ".Srt", ".JPEG"},
     {"1|m/G/A/c.nfo|c|A|-", "2|m/G/A/f.mkv|f|A|-", "3|m/G/A/g.txt.mkv|g.txt|A|-",
      "4|m/G/A/noext|noext|A|-"},
     {"G"},
     {"A|G"}},
    {"HiddenEntries",
     {"m/.hidden/a.mkv", "m/G/.x.mkv", "m/G/.A/b.mkv", "m/G/A/.c.mkv", "m/G/A/d.mkv",
      "m/G/A/3/.hid/e.mkv", "m/G/A/dangling -> nowhere"},
     {"m"},
     {},
     {"1|m/G/A/d.mkv|d|A|-"},
     {"G"},
     {"A|G"}},
    {"SameMainFolderTwice",
     {"m/G/a.mkv", "m/G/A/b.mkv"},
     {"m", "m"},
     {},
     {"1|m/G/a.mkv|a|-|G", "2|m/G/A/b.mkv|b|A|-", "3|m/G/a.mkv|a|-|G", "4|m/G/A/b.mkv|b|A|-"},
     {"G"},
     {"A|G"}},
    {"NamesThatAreNotPlainText",
     {"m/It's/O'Brien \"Quote\"/Don't.mkv", "m/It's/50%_off; --x/%_;.avi",
      "m/武侠片/a_c/侠客行.mkv", "m/武侠片/abc/x.mkv", "m/武侠片/a%c/y.mkv",
      "m/武侠片/" + kLongName + "/" + kLongName + ".mkv"},
     {"m"},
     {},
     {"1|m/It's/50%_off; --x/%_;.avi|%_;|50%_off; --x|-",
      "2|m/It's/O'Brien \"Quote\"/Don't.mkv|Don't|O'Brien \"Quote\"|-",
      "3|m/武侠片/a%c/y.mkv|y|a%c|-", "4|m/武侠片/abc/x.mkv|x|abc|-",
      "5|m/武侠片/a_c/侠客行.mkv|侠客行|a_c|-",
      "6|m/武侠片/" + kLongName + "/" + kLongName + ".mkv|" + kLongName + "|" + kLongName + "|-"},
     {"It's", "武侠片"},
     {"50%_off; --x|It's", "O'Brien \"Quote\"|It's", "a%c|武侠片", "abc|武侠片", "a_c|武侠片",
      kLongName + "|武侠片"}},
    {"ListingOrder",
     {"m/G/A/b.mkv", "m/G/A/A.mkv", "m/G/A/_z.mkv", "m/G/A/10.mkv", "m/G/A/9.mkv", "m/G/A/C.mkv",
      "m/G/A/x.mkv", "m/G/A/X.mkv"},
     {"m"},
     {},
     {"1|m/G/A/10.mkv|10|A|-", "2|m/G/A/9.mkv|9|A|-", "3|m/G/A/A.mkv|A|A|-", "4|m/G/A/b.mkv|b|A|-",
      "5|m/G/A/C.mkv|C|A|-", "6|m/G/A/X.mkv|X|A|-", "7|m/G/A/x.mkv|x|A|-", "8|m/G/A/_z.mkv|_z|A|-"},
     {"G"},
     {"A|G"}},
    // A linked folder is walked; a link back to a folder the walk is in is not followed.
    {"LinkedFoldersAreFollowedButNotRoundALoop",
     {"store/a.mkv", "store/loop -> .", "m/G/A -> ../../store"},
     {"m"},
     {},
     {"1|m/G/A/a.mkv|a|A|-"},
     {"G"},
     {"A|G"}},
    {"NothingToAdd", {"m/"}, {"m"}, {}, {}, {}, {}},
};

// Names the tests after their layouts instead of numbering them, for example
// Layouts/TreeBuildTest.LeavesTheRowsOfTheLayout/Levels, so one layout can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Layouts, TreeBuildTest, ::testing::ValuesIn(kTreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LibraryBuildTest, ReportsItsStepsAndLeavesTheLibraryBusy) {
    BuildFixture fixture;
    fixture.tree.make({"m1/G/A/a.mkv", "m1/H/", "m2/K/k.mkv"});
    const BuildResult result = fixture.build({"m1", "m2"});
    ASSERT_EQ(result.outcome, BuildResult::Outcome::Finished);
    const auto& seen = fixture.observer;
    // Compared as a whole list, so an extra message or a changed order fails as well.
    EXPECT_EQ(seen.messages, (QStringList{messages::kCompacting, messages::kCompacted,
                                          messages::kScanning, messages::kFinished}));
    EXPECT_EQ(seen.mainFolders, (QList<int>{0, 1}));
    const QString root = fixture.tree.path() + "/";
    // One list for each main folder, with absolute paths.
    EXPECT_EQ(seen.genreLists,
              (QList<QStringList>{{root + "m1/G", root + "m1/H"}, {root + "m2/K"}}));
    // One list for each genre folder, even when it has no artists: G gives A, H is empty and K
    // holds just a movie file, hence two empty lists.
    EXPECT_EQ(seen.artistLists, (QList<QStringList>{{root + "m1/G/A"}, {}, {}}));
    EXPECT_EQ(seen.beeps, 0);
    EXPECT_EQ(seen.reopened, 1);
    // Two main folders still make one replacement, since the new library takes the old one's place
    // once for the whole build.
    EXPECT_EQ(seen.replaced, 1);
    // The build closes the connection it was given, after success as after the failures tested
    // below. The next build on the same fixture opens it again.
    EXPECT_FALSE(fixture.connection.isOpen());
}

// The second build shares nothing with the first: its Serial starts at 1 again, and genre Old and
// artist O are gone. The artist list is empty because n.mkv lies directly in its genre folder.
TEST(LibraryBuildTest, ANewBuildReplacesTheLibrary) {
    BuildFixture fixture;
    fixture.tree.make({"old/Old/O/o.mkv", "new/New/n.mkv"});
    ASSERT_EQ(fixture.build({"old"}).outcome, BuildResult::Outcome::Finished);
    ASSERT_EQ(fixture.build({"new"}).outcome, BuildResult::Outcome::Finished);
    EXPECT_EQ(fixture.movies(), QStringList{"1|new/New/n.mkv|n|-|New"});
    EXPECT_EQ(fixture.genres(), QStringList{"New"});
    EXPECT_EQ(fixture.artists(), QStringList{});
}

// The folders alone would give a genre and an artist, but the closing message depends on movies.
// Finding none is still a finished build, not a failed one.
TEST(LibraryBuildTest, NoMovieFoundEndsWithTheNothingFoundMessage) {
    BuildFixture fixture;
    fixture.tree.make({"m/G/A/"});
    ASSERT_EQ(fixture.build({"m"}).outcome, BuildResult::Outcome::Finished);
    EXPECT_EQ(fixture.observer.messages.last(), messages::kNothingFound);
    EXPECT_FALSE(fixture.observer.messages.contains(messages::kFinished));
}

TEST(LibraryBuildTest, AnEmptyMainFolderListOnlyShowsTheMessage) {
    BuildFixture fixture;
    fixture.tree.make({"m/G/a.mkv"});
    ASSERT_EQ(fixture.build({"m"}).outcome, BuildResult::Outcome::Finished);
    // The first build has already counted a replacement and left its messages. Without the reset
    // the checks below would see those.
    fixture.observer.replaced = 0;
    fixture.observer.messages.clear();
    EXPECT_EQ(fixture.build({}).outcome, BuildResult::Outcome::NoMainFolders);
    EXPECT_EQ(fixture.observer.boxes, QStringList{messages::kNoMainFolders});
    EXPECT_TRUE(fixture.observer.messages.isEmpty());
    EXPECT_EQ(fixture.observer.replaced, 0);
    // The library of the first build is still there, so an empty list does not clear it.
    EXPECT_EQ(fixture.movies(), QStringList{"1|m/G/a.mkv|a|-|G"});
}

// Nothing but the library is left beside it: no compaction copy (one that an earlier version
// left is deleted), no lock, no log.
TEST(LibraryBuildTest, NoCompactionTargetIsLeftBesideTheLibrary) {
    // Both runs must end alike, whether or not a file with the copy's name was there before the
    // build.
    for (const bool leftOver : {false, true}) {
        SCOPED_TRACE(leftOver ? "left over" : "none before");
        BuildFixture fixture;
        fixture.tree.make({"m/G/a.mkv"});
        if (leftOver)
            fixture.tree.make({"lib/New" + library::DBFileName});
        ASSERT_EQ(fixture.build({"m"}).outcome, BuildResult::Outcome::Finished);
        EXPECT_EQ(fixture.observer.beeps, 0);
        EXPECT_TRUE(fixture.observer.messages.contains(messages::kCompacted));
        EXPECT_FALSE(QFile::exists(library::compactionTargetFor(fixture.databaseFile())));
        // An exact list, so a journal or other side file of SQLite left in the folder would fail
        // here too.
        EXPECT_EQ(QDir(fixture.tree.path("lib")).entryList(QDir::Files),
                  QStringList{library::DBFileName});
    }
}

// Another writer that holds the file while the compaction runs, and lets go of it once the
// compaction has given up.
class WriterDuringCompaction : public test::RecordingObserver {
  public:
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write, so the
    // file is already held when the build starts. The transaction belongs to the connection and
    // outlives the temporary query. The check is an EXPECT because a fatal assertion returns from
    // its function, which a constructor does not allow.
    explicit WriterDuringCompaction(const QString& file) {
        writer_.setDatabaseFile(file);
        writer_.open();
        EXPECT_TRUE(QSqlQuery(writer_.database()).exec(QStringLiteral("BEGIN IMMEDIATE")));
    }
    // The lock has to go here, between the failed compaction and the rebuild: held any longer, it
    // would block the build's own writing too. The base class is called first so that the failure
    // is still recorded.
    void compactionFailed() override {
        RecordingObserver::compactionFailed();
        QSqlQuery(writer_.database()).exec(QStringLiteral("ROLLBACK"));
        writer_.close();
    }

  private:
    library::LibraryConnection writer_;
};

// A library of many movies with long names, built and then rebuilt with one movie: its file
// holds far more free pages than the next rebuild takes again.
void shrinkLibrary(BuildFixture& fixture) {
    // Each name has 151 to 153 characters before ".mkv" and is stored in both title and path, so
    // 400 movies bring at least 120,000 characters into the file. The caller must have made a
    // movie under "m" beforehand, for the second build. A fatal assertion leaves just this
    // function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    QStringList many;
    for (int i = 0; i < 400; ++i)
        many << QStringLiteral("big/G/A/%1%2.mkv").arg(i).arg(QString(150, u'x'));
    fixture.tree.make(many);
    ASSERT_EQ(fixture.build({"big"}).outcome, BuildResult::Outcome::Finished);
    ASSERT_EQ(fixture.build({"m"}).outcome, BuildResult::Outcome::Finished);
}

TEST(LibraryBuildTest, ALibraryThatBecameSmallerIsCompactedBeforeTheRebuild) {
    BuildFixture fixture;
    fixture.tree.make({"m/G/a.mkv"});
    ASSERT_NO_FATAL_FAILURE(shrinkLibrary(fixture));
    // Measured after the library has shrunk to one movie but before the next compaction, so it
    // still includes the free pages.
    const qint64 before = QFileInfo(fixture.databaseFile()).size();
    // Drops the messages of the two builds in shrinkLibrary, so that the first two seen below
    // belong to this build.
    fixture.observer.messages.clear();
    ASSERT_EQ(fixture.build({"m"}).outcome, BuildResult::Outcome::Finished);
    EXPECT_EQ(fixture.observer.beeps, 0);
    EXPECT_EQ(fixture.observer.messages.mid(0, 2),
              (QStringList{messages::kCompacting, messages::kCompacted}));
    // A third leaves a wide margin: the test asks for a clear loss of free pages, not for an exact
    // size.
    EXPECT_LT(QFileInfo(fixture.databaseFile()).size(), before / 3);
    EXPECT_EQ(fixture.movies(), QStringList{"1|m/G/a.mkv|a|-|G"});
}

TEST(LibraryBuildTest, AFailingCompactionBeepsAndTheBuildGoesOn) {
    BuildFixture fixture;
    fixture.tree.make({"m/G/a.mkv"});
    ASSERT_NO_FATAL_FAILURE(shrinkLibrary(fixture));
    // Created after shrinkLibrary, because its lock would get in the way of the two builds there.
    WriterDuringCompaction observer(fixture.databaseFile());
    builder::BuildSettings settings;
    settings.mainFolders = {fixture.tree.path("m")};
    // Run directly, since the fixture's build reports to the fixture's own observer. The settings
    // therefore need the full path of the main folder.
    ASSERT_EQ(LibraryBuild(fixture.connection, observer).run(settings).outcome,
              BuildResult::Outcome::Finished);
    EXPECT_EQ(observer.beeps, 1);
    // kCompacted is missing between compacting and scanning; the beep stands in its place.
    EXPECT_EQ(observer.messages,
              (QStringList{messages::kCompacting, messages::kScanning, messages::kFinished}));
    EXPECT_EQ(fixture.movies(), QStringList{"1|m/G/a.mkv|a|-|G"});
}

TEST(LibraryBuildTest, ADatabaseThatCannotBeCreatedStopsTheBuildWithItsText) {
    BuildFixture fixture;
    fixture.tree.make({"m/G/a.mkv"});
    // SQLite creates a missing file but not a missing folder, so opening the library fails before
    // anything is scanned.
    fixture.connection.setDatabaseFile(fixture.tree.path("missing/" + library::DBFileName));
    const BuildResult result = fixture.build({"m"});
    EXPECT_EQ(result.outcome, BuildResult::Outcome::Failed);
    EXPECT_FALSE(result.errorText.isEmpty());
    EXPECT_EQ(fixture.observer.replaced, 0);
    EXPECT_FALSE(fixture.connection.isOpen());
}

TEST(LibraryBuildTest, AFileThatIsNoDatabaseStopsTheBuildAndIsLeftAlone) {
    BuildFixture fixture;
    fixture.tree.make({"m/G/a.mkv"});
    {
        // The inner block closes the file, which writes its bytes to disk before the build opens
        // it.
        QFile file(fixture.databaseFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
    }
    const BuildResult result = fixture.build({"m"});
    EXPECT_EQ(result.outcome, BuildResult::Outcome::Failed);
    EXPECT_FALSE(result.errorText.isEmpty());
    EXPECT_EQ(QFileInfo(fixture.databaseFile()).size(), 2048);
}

// Makes the build's new tables refuse some rows, from inside the build's transaction.
void refuseInTheNewTables(BuildFixture& fixture, const QStringList& triggers) {
    // The triggers can be added no earlier, since the build makes these tables itself, and they go
    // through the build's own connection to be part of its transaction. The list is captured by
    // value because the callback runs after this function has returned; the fixture is held by
    // reference and must outlive the build. Callers use one main folder, as creating the same
    // trigger a second time would fail.
    fixture.observer.onMainFolderEntered = [&fixture, triggers] {
        for (const QString& trigger : triggers)
            EXPECT_TRUE(QSqlQuery(fixture.connection.database()).exec(trigger))
                << trigger.toStdString();
    };
}

TEST(LibraryBuildTest, ARefusedStatementStopsTheBuildAndKeepsTheOldLibrary) {
    BuildFixture fixture;
    fixture.tree.make({"old/Old/o.mkv", "m/G/A/a.mkv", "m/G/A/b.mkv", "m/G/A/poison.mkv",
                       "m/G/A/z.mkv", "m/G/B/c.mkv"});
    ASSERT_EQ(fixture.build({"old"}).outcome, BuildResult::Outcome::Finished);
    // Set after the first build, which has to succeed. In the second, a.mkv and b.mkv come before
    // poison.mkv, so the refusal hits a transaction that already holds new rows.
    refuseInTheNewTables(fixture,
                         {"CREATE TRIGGER NoPoison BEFORE INSERT ON BuildMovie WHEN NEW.SongName = "
                          "'poison' BEGIN SELECT RAISE(ABORT, 'movie refused'); END"});
    const BuildResult result = fixture.build({"m"});
    EXPECT_EQ(result.outcome, BuildResult::Outcome::Failed);
    EXPECT_TRUE(result.errorText.contains(QLatin1String("movie refused")))
        << result.errorText.toStdString();
    // The text has two parts: the database's own message first, then the note that the old library
    // was kept.
    EXPECT_TRUE(result.errorText.endsWith(kOldLibraryKept)) << result.errorText.toStdString();
    EXPECT_EQ(fixture.movies(), QStringList{"1|old/Old/o.mkv|o|-|Old"});
    EXPECT_EQ(fixture.genres(), QStringList{"Old"});
    EXPECT_EQ(fixture.artists(), QStringList{});
    // The one replacement is that of the first build.
    EXPECT_EQ(fixture.observer.replaced, 1);
    EXPECT_FALSE(fixture.connection.isOpen());
    // Nothing of the failed build is left in the file.
    EXPECT_EQ(
        fixture.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'Build%'")),
        QStringList{});
}

TEST(LibraryBuildTest, RefusedGenreAndArtistRowsGiveTheFallBackIdentities) {
    BuildFixture fixture;
    fixture.tree.make({"m/Bad/x.mkv", "m/Bad/Nobody/y.mkv", "m/Good/Nobody/z.mkv"});
    refuseInTheNewTables(fixture,
                         {"CREATE TRIGGER NoBad BEFORE INSERT ON BuildGenre WHEN NEW.name = "
                          "'Bad' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                          "CREATE TRIGGER NoNobody BEFORE INSERT ON BuildArtist WHEN NEW.name = "
                          "'Nobody' BEGIN SELECT RAISE(ABORT, 'refused'); END"});
    // A refused genre or artist does not end the build, unlike a refused movie. x.mkv, directly in
    // the refused genre, gets YYID 1. y.mkv and z.mkv, in refused artist folders, get SwanID 0,
    // and their YYID stays "-" as they do not lie directly in a genre folder.
    ASSERT_EQ(fixture.build({"m"}).outcome, BuildResult::Outcome::Finished);
    EXPECT_EQ(
        fixture.rows(QStringLiteral("SELECT SongName, SwanID, YYID FROM Movie ORDER BY Serial")),
        (QStringList{"x|0|1", "y|0|-", "z|0|-"}));
    EXPECT_EQ(fixture.genres(), QStringList{"Good"});
}

// A build stopped from outside (the program closing) ends as a failed build at the next folder
// and leaves the library as it was.
TEST(LibraryBuildTest, ACancelledBuildStopsAtTheNextFolderAndKeepsTheOldLibrary) {
    BuildFixture fixture;
    fixture.tree.make({"m/A/a.mkv", "m/B/b.mkv", "m/C/c.mkv", "old/Old/o.mkv"});
    ASSERT_EQ(fixture.build({"old"}).outcome, BuildResult::Outcome::Finished);
    int asked = 0;
    builder::BuildSettings settings;
    settings.mainFolders = {fixture.tree.path("m")};
    // Asked before the main folder, then before each genre folder: the second genre is not
    // walked.
    settings.cancelled = [&] { return ++asked > 2; };
    const BuildResult result = LibraryBuild(fixture.connection, fixture.observer).run(settings);
    EXPECT_EQ(result.outcome, BuildResult::Outcome::Failed);
    EXPECT_EQ(result.errorText, kBuildCancelled + QLatin1Char('\n') + kOldLibraryKept);
    // Counts a.mkv, which was walked before the stop, although its row did not reach the library.
    EXPECT_EQ(result.movies, 1);
    EXPECT_FALSE(fixture.connection.isOpen());
    EXPECT_EQ(fixture.genres(), QStringList{"Old"});
    EXPECT_EQ(fixture.movies(), QStringList{"1|old/Old/o.mkv|o|-|Old"});
}

// Removes one genre folder as soon as the genre list is shown.
class FolderRemover : public test::RecordingObserver {
  public:
    explicit FolderRemover(QString folder) : folder_(std::move(folder)) {}
    // By now the build has its list of genre folders, so it still goes on to a path that no longer
    // exists.
    void genreFoldersListed(const QStringList& folders) override {
        RecordingObserver::genreFoldersListed(folders);
        QDir(folder_).removeRecursively();
    }

  private:
    QString folder_;
};

TEST(LibraryBuildTest, AFolderThatIsGoneWhenItsTurnComesIsPassedOver) {
    BuildFixture fixture;
    fixture.tree.make({"m/A/a.mkv", "m/B/Artist/b.mkv", "m/C/c.mkv"});
    FolderRemover remover(fixture.tree.path("m/B"));
    builder::BuildSettings settings;
    settings.mainFolders = {fixture.tree.path("m")};
    const BuildResult result = LibraryBuild(fixture.connection, remover).run(settings);
    ASSERT_EQ(result.outcome, BuildResult::Outcome::Finished);
    EXPECT_EQ(fixture.movies(), (QStringList{"1|m/A/a.mkv|a|-|A", "2|m/C/c.mkv|c|-|C"}));
    // B keeps its genre row because it was listed before it vanished, while its artist and movie
    // were never seen. The Serials above have no gap for it: c.mkv gets 2.
    EXPECT_EQ(fixture.genres(), (QStringList{"A", "B", "C"}));
}

TEST(LibraryBuildTest, AFolderWithoutAccessIsPassedOver) {
    // Permission bits do not stop root, so the folder would be read and the expected rows would be
    // wrong.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    BuildFixture fixture;
    fixture.tree.make({"m/A/a.mkv", "m/B/Artist/b.mkv", "m/C/c.mkv"});
    // Without the read and execute bits the folder can be neither listed nor entered.
    ASSERT_TRUE(QFile::setPermissions(fixture.tree.path("m/B"), QFileDevice::WriteOwner));
    const BuildResult result = fixture.build({"m"});
    // Restored before the assertions, which may leave the test early; otherwise the temporary tree
    // could not be removed.
    QFile::setPermissions(fixture.tree.path("m/B"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(result.outcome, BuildResult::Outcome::Finished);
    EXPECT_EQ(fixture.movies(), (QStringList{"1|m/A/a.mkv|a|-|A", "2|m/C/c.mkv|c|-|C"}));
}

}  // namespace
}  // namespace reelvista::builder
