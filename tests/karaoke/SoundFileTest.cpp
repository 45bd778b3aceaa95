/*
 * Checks how the sound file beside a karaoke file is found, using real files in a temporary
 * folder. Each table row names the files to create, the karaoke file to ask about and the name
 * that should come back. The files stay empty, so the answers can rest on names and on the
 * difference between file and folder, not on content.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "playback/karaoke/SoundFile.h"

using reelvista::karaoke::soundFileBeside;

namespace {

struct BesideCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    QStringList files;  // made in an empty folder; names ending in "/" are folders
    const char* karaoke;
    const char* expected;  // empty: none
};

class SoundFileBesideTable : public ::testing::TestWithParam<BesideCase> {};

TEST_P(SoundFileBesideTable, FindsTheSoundOfTheSameName) {
    const BesideCase& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const QString& name : c.files) {
        if (name.endsWith(QLatin1Char('/'))) {
            // The trailing slash only marks the entry as a folder, so it is cut off before the
            // folder is made.
            ASSERT_TRUE(QDir(folder.path()).mkdir(name.chopped(1)));
            continue;
        }
        QFile file(folder.filePath(name));
        // Opening for writing is enough to create the file; it is closed at the end of each turn
        // of the loop.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString found = soundFileBeside(folder.filePath(QString::fromUtf8(c.karaoke)));
    const QString expected = QString::fromUtf8(c.expected);
    // An empty expectation must stay an empty string: filePath("") would name the folder itself
    // and not "nothing found".
    EXPECT_EQ(found, expected.isEmpty() ? QString() : folder.filePath(expected));
}

// The rows from Mp3First to ThenM4a pin the order mp3, ogg, flac, wav, m4a by dropping the winner
// each time, with the files listed out of that order. ExactCaseWins has two sound files only where
// the file system tells letter case apart. DotsInTheName shows that just the last suffix is taken
// off.
INSTANTIATE_TEST_SUITE_P(
    Folders, SoundFileBesideTable,
    ::testing::Values(
        BesideCase{"SameCase", {"song.cdg", "song.mp3"}, "song.cdg", "song.mp3"},
        BesideCase{"AnyCase", {"Song.CDG", "SONG.Mp3"}, "Song.CDG", "SONG.Mp3"},
        BesideCase{"Mp3First", {"a.lrc", "a.ogg", "a.m4a", "a.MP3"}, "a.lrc", "a.MP3"},
        BesideCase{"ThenOgg", {"a.lrc", "a.wav", "a.ogg", "a.flac"}, "a.lrc", "a.ogg"},
        BesideCase{"ThenFlac", {"a.cdg", "a.wav", "a.flac"}, "a.cdg", "a.flac"},
        BesideCase{"ThenWav", {"a.cdg", "a.m4a", "a.WAV"}, "a.cdg", "a.WAV"},
        BesideCase{"ThenM4a", {"a.cdg", "a.m4a"}, "a.cdg", "a.m4a"},
        BesideCase{"ExactCaseWins", {"x.cdg", "X.MP3", "x.mp3"}, "x.cdg", "x.mp3"},
        BesideCase{"DotsInTheName",
                   {"周杰伦 - 晴天.v2.cdg", "周杰伦 - 晴天.v2.mp3", "周杰伦 - 晴天.mp3"},
                   "周杰伦 - 晴天.v2.cdg",
                   "周杰伦 - 晴天.v2.mp3"},
        BesideCase{"OtherNamesDoNotCount",
                   {"song.cdg", "songs.mp3", "son.mp3", "song.mp3.bak"},
                   "song.cdg",
                   ""},
        BesideCase{"FolderIsNoFile", {"song.cdg", "song.mp3/"}, "song.cdg", ""},
        BesideCase{"NoSound", {"song.cdg", "song.lrc"}, "song.cdg", ""}),
    [](const ::testing::TestParamInfo<BesideCase>& info) { return std::string(info.param.name); });

// A folder that cannot be listed must give the same empty answer as a folder without a sound.
TEST(SoundFileBeside, MissingFolderGivesNothing) {
    EXPECT_TRUE(soundFileBeside(QStringLiteral("/nonexistent-folder/song.cdg")).isEmpty());
}

}  // namespace
