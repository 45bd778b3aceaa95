/*
 * Checks that a zipped karaoke song yields its graphics and sound, or is refused with the right
 * reason. Each row of the table builds an archive in memory and names the expected outcome; the
 * test runs it once from a file and once from bytes, so both ways in must agree. Success compares
 * names and full contents, while a refusal must come with a reason text. After each run the
 * scratch folder is listed to show that nothing was unpacked to it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "playback/karaoke/ZippedSong.h"
#include "tests/karaoke/CdgWriter.h"
#include "tests/karaoke/ZipWriter.h"

using reelvista::karaoke::ZippedSong;
using reelvista::karaoke::ZipRefusal;
using reelvista::test::CdgWriter;
using reelvista::test::ZipWriter;

namespace {

// Called once for the archive and again for the expected value, so it must give the same bytes
// each time.
QByteArray graphics() {
    CdgWriter writer;
    writer.memoryPreset(1).nothing(300).solidTile(3, 3, 2).nothing(600);
    return writer.bytes();
}

QByteArray sound() {
    // Stands in for an MP3: bytes that do not pack.
    QByteArray bytes(20000, Qt::Uninitialized);
    // The fixed seed makes each call return the same bytes, which the comparison with song->sound
    // relies on.
    quint32 state = 1;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after a short cycle
        // and would pack well.
        byte = char(state >> 24);
    }
    return bytes;
}

struct ZipCase {
    const char* name;
    // A function and not ready bytes, so an archive is built when its test runs.
    std::function<QByteArray()> archive;
    ZipRefusal refusal;
    // Left out in the rows that expect a refusal, where the test does not look at the names.
    const char* graphicsName = "";  // when played: the entries chosen
    const char* soundName = "";
};

QByteArray pair(const QByteArray& cdg, const QByteArray& audio) {
    return ZipWriter().add(cdg, graphics()).add(audio, sound()).bytes();
}

// The rows up to NamesThatClimbOut must play and the rest must be refused. The names expected back
// are the entry names unchanged, with folders, letter case, backslashes and "../" kept.
const ZipCase kCases[] = {
    {"PairAtTheTop", [] { return pair("song.cdg", "song.mp3"); }, ZipRefusal::None, "song.cdg",
     "song.mp3"},
    {"PairInASubFolderInUpperCase",
     [] { return pair("Karaoke/Songs/MY SONG.CDG", "Karaoke/Songs/My Song.MP3"); },
     ZipRefusal::None, "Karaoke/Songs/MY SONG.CDG", "Karaoke/Songs/My Song.MP3"},
    {"PairInTwoFolders", [] { return pair("graphics/曲子.cdg", "audio/曲子.Ogg"); },
     ZipRefusal::None, "graphics/曲子.cdg", "audio/曲子.Ogg"},
    {"Mp3BeforeOgg",
     [] {
         // The ogg comes first in the archive and matches the letter case, yet the mp3 must win:
         // the kind of sound counts before order and case.
         return ZipWriter()
             .add("a.ogg", sound())
             .add("a.cdg", graphics())
             .add("A.mp3", sound())
             .bytes();
     },
     ZipRefusal::None, "a.cdg", "A.mp3"},
    {"SameFolderFirst",
     [] {
         // The mp3 would win by its kind, but it lies in another folder; the flac next to the
         // graphics is chosen.
         return ZipWriter()
             .add("other/a.mp3", sound())
             .add("disc/a.cdg", graphics())
             .add("disc/a.flac", sound())
             .bytes();
     },
     ZipRefusal::None, "disc/a.cdg", "disc/a.flac"},
    {"StoredEntries",
     [] {
         return ZipWriter()
             .add({"s.cdg", graphics(), false})
             .add({"s.wav", sound(), false})
             .bytes();
     },
     ZipRefusal::None, "s.cdg", "s.wav"},
    {"BackslashFolders", [] { return pair("disc\\Song.cdg", "disc\\Song.m4a"); }, ZipRefusal::None,
     "disc\\Song.cdg", "disc\\Song.m4a"},
    {"NamesThatClimbOut", [] { return pair("../../escape.cdg", "../../escape.mp3"); },
     ZipRefusal::None, "../../escape.cdg", "../../escape.mp3"},
    {"TwoGraphics",
     [] {
         // The second graphics lies in another folder and has an upper-case suffix, and still
         // counts.
         return ZipWriter()
             .add("a.cdg", graphics())
             .add("a.mp3", sound())
             .add("b/a.CDG", graphics())
             .bytes();
     },
     ZipRefusal::TwoGraphics},
    {"NoSound", [] { return ZipWriter().add("a.cdg", graphics()).add("b.mp3", sound()).bytes(); },
     ZipRefusal::NoSound},
    {"SoundOfAnotherKind",
     [] { return ZipWriter().add("a.cdg", graphics()).add("a.txt", sound()).bytes(); },
     ZipRefusal::NoSound},
    {"NoGraphics", [] { return ZipWriter().add("a.mp3", sound()).bytes(); },
     ZipRefusal::NoGraphics},
    {"EmptyArchive", [] { return ZipWriter().bytes(); }, ZipRefusal::NoGraphics},
    {"EncryptedSound",
     [] {
         // Only the flag is set, so the refusal must come from the header and not from data that
         // fail to inflate.
         ZipWriter::Entry audio{"a.mp3", sound()};
         audio.encrypted = true;
         return ZipWriter().add("a.cdg", graphics()).add(audio).bytes();
     },
     ZipRefusal::Encrypted},
    {"CutOff", [] { return pair("a.cdg", "a.mp3").left(15000); }, ZipRefusal::Damaged},
    {"CutInTheDirectory",
     [] {
         const QByteArray whole = pair("a.cdg", "a.mp3");
         // The end record is 22 bytes long, so cutting 30 also takes the last 8 bytes of the
         // directory: the name "a.mp3" and three bytes of the offset before it.
         return whole.left(whole.size() - 30);
     },
     ZipRefusal::Damaged},
    {"NotAZip", [] { return sound(); }, ZipRefusal::Damaged},
    {"DeclaredOverTheBound",
     [] {
         ZipWriter::Entry audio{"a.mp3", sound()};
         // 300 MiB exist in the header alone; the sound itself stays at 20000 bytes.
         audio.declaredSize = 300u * 1024 * 1024;
         return ZipWriter().add("a.cdg", graphics()).add(audio).bytes();
     },
     ZipRefusal::TooLarge},
    {"BombDeclaresFarMoreThanItPacks",
     [] {
         ZipWriter::Entry audio{"a.mp3", QByteArray(4096, '\0')};
         // 150 MiB must not count as too large in itself. What gives it away is the ratio to the
         // few bytes that 4096 zeros pack into.
         audio.declaredSize = 150u * 1024 * 1024;
         return ZipWriter().add("a.cdg", graphics()).add(audio).bytes();
     },
     ZipRefusal::ZipBomb},
    {"InflatesToMoreThanDeclared",
     [] {
         ZipWriter::Entry cdg{"a.cdg", QByteArray(240000, '\0')};
         // The data inflate to a hundred times the declared 2400 bytes, so a reader that trusted
         // the header would overrun its expectation.
         cdg.declaredSize = 2400;
         return ZipWriter().add(cdg).add("a.mp3", sound()).bytes();
     },
     ZipRefusal::ZipBomb},
    {"InflatesToLessThanDeclared",
     [] {
         ZipWriter::Entry cdg{"a.cdg", graphics()};
         // Too few bytes is damage and not a bomb: the stream ends at half of what was declared.
         cdg.declaredSize = quint32(graphics().size() * 2);
         return ZipWriter().add(cdg).add("a.mp3", sound()).bytes();
     },
     ZipRefusal::Damaged},
    {"WrongChecksum",
     [] {
         QByteArray archive =
             ZipWriter().add({"a.cdg", graphics(), false}).add("a.mp3", sound()).bytes();
         // The local header takes 30 bytes and the name "a.cdg" 5, so this is byte 100 of the
         // graphics. The entry is stored because in packed data the flipped bit could break the
         // stream before the checksum is compared.
         archive[30 + 5 + 100] = char(archive[30 + 5 + 100] ^ 0x01);  // in the stored graphics
         return archive;
     },
     ZipRefusal::Damaged},
};

enum class Source { File, Bytes };

struct SourcedCase {
    ZipCase c;
    Source source;
};

class ZippedSongTable : public ::testing::TestWithParam<SourcedCase> {};

TEST_P(ZippedSongTable, PlaysThePairOrRefusesWithAReason) {
    const ZipCase& c = GetParam().c;
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // The archive lies two folders down, so that a name climbing out would land in the scratch.
    ASSERT_TRUE(QDir(scratch.path()).mkpath(QStringLiteral("a/b")));
    const QString path = scratch.filePath(QStringLiteral("a/b/song.zip"));
    const QByteArray archive = c.archive();
    {
        // The block closes the file, which flushes it, before ZippedSong::open() reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(archive), archive.size());
    }

    ZippedSong::Failure failure;
    const std::optional<ZippedSong> song = GetParam().source == Source::File
                                               ? ZippedSong::open(path, &failure)
                                               : ZippedSong::fromBytes(archive, &failure);
    // Also checked on success, where the refusal must be None; the reason is printed if the two
    // differ.
    EXPECT_EQ(failure.refusal, c.refusal) << failure.reason.toStdString();
    if (c.refusal == ZipRefusal::None) {
        // Must stop the test here, since the lines below dereference the optional.
        ASSERT_TRUE(song);
        EXPECT_EQ(song->graphicsName, QString::fromUtf8(c.graphicsName));
        EXPECT_EQ(song->soundName, QString::fromUtf8(c.soundName));
        // The text after the last dot in lower case: "Karaoke/Songs/My Song.MP3" expects "mp3".
        EXPECT_EQ(song->soundSuffix,
                  QString::fromUtf8(c.soundName).section(QLatin1Char('.'), -1).toLower());
        EXPECT_EQ(song->graphics, graphics());
        EXPECT_EQ(song->sound, sound());
    } else {
        EXPECT_FALSE(song);
        EXPECT_FALSE(failure.reason.isEmpty());
    }

    // Nothing was written anywhere in the scratch but the archive itself.
    QStringList files;
    // Hidden entries are listed too, or a temporary file with a leading dot would go unnoticed.
    QDirIterator walk(scratch.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        files << QDir(scratch.path()).relativeFilePath(walk.next());
    // The iterator promises no order, so the list is sorted before it is compared.
    files.sort();
    EXPECT_EQ(files, QStringList({QStringLiteral("a"), QStringLiteral("a/b"),
                                  QStringLiteral("a/b/song.zip")}));
}

// Pairs each row with both sources, so a new row in kCases is tested from a file and from bytes
// without further work.
std::vector<SourcedCase> allCases() {
    std::vector<SourcedCase> cases;
    for (const ZipCase& c : kCases)
        for (Source source : {Source::File, Source::Bytes})
            cases.push_back({c, source});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Archives, ZippedSongTable, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<SourcedCase>& info) {
                             // The source is added to the name because GoogleTest wants unique
                             // names, and each row appears twice.
                             return std::string(info.param.c.name) +
                                    (info.param.source == Source::File ? "_File" : "_Bytes");
                         });

// No file exists at all, which must be told apart from a file that is there but damaged.
TEST(ZippedSong, MissingArchiveIsUnreadable) {
    ZippedSong::Failure failure;
    EXPECT_FALSE(ZippedSong::open(QStringLiteral("/nonexistent/song.zip"), &failure));
    EXPECT_EQ(failure.refusal, ZipRefusal::Unreadable);
}

}  // namespace
