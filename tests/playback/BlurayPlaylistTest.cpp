// The Blu-ray playlist reader on the authored fixture folder (two clips, upper-case names) and
// on broken copies of it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <vector>

#include "playback/dvd/BlurayPlaylist.h"
#include "tests/playback/BlurayDiscCopy.h"
#include "tests/support/TestSupport.h"

using reelvista::playback::dvd::BlurayPlaylist;
using reelvista::test::copyDisc;
using reelvista::test::existingFixture;

namespace {

// One unit is 32 packets of 192 bytes, so reading or comparing in units keeps to packet
// boundaries.
constexpr int kUnit = 6144;
// A Blu-ray transport packet is a four-byte header followed by the usual 188-byte packet, so the
// packet proper starts at index 4.
constexpr int kPacket = 192;

// Going up two folders from the one that holds the playlist gives the folder that contains BDMV,
// which is what the copies start from too.
QString disc() {
    return QFileInfo(existingFixture("bdmv/BDMV/PLAYLIST/00000.MPLS")).absolutePath() +
           QStringLiteral("/../..");
}

// A clip that can't be opened gives an empty array instead of an error, so a test that compares
// contents should first check that there is something to compare.
QByteArray clipBytes(int clip) {
    QFile file(disc() + QStringLiteral("/BDMV/STREAM/0000%1.M2TS").arg(clip));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether bytes read from the playlist are the clip's own, packet by packet: libbluray turns
// the packets it hides (sound from before the play item starts) into null packets.
bool sameClipPackets(const QByteArray& read, const QByteArray& clip) {
    // Only whole packets can be compared. A read shorter than the clip passes, and so does an
    // empty one, so callers check the length themselves.
    if (read.size() % kPacket != 0 || read.size() > clip.size())
        return false;
    for (qsizetype at = 0; at < read.size(); at += kPacket) {
        const QByteArray packet = read.mid(at, kPacket);
        // The packet's stream number has 13 bits: the low five of byte 5 and all of byte 6. All
        // ones, 0x1fff, marks a null packet. The cast matters where char is signed: 0xff would
        // otherwise compare as -1.
        const bool hidden = (packet[5] & 0x1f) == 0x1f && uchar(packet[6]) == 0xff;
        if (packet != clip.mid(at, kPacket) && !hidden)
            return false;
    }
    return true;
}

// Reads on from wherever the playlist stands, so after a seek the result holds just the rest.
QByteArray readAll(BlurayPlaylist& playlist, int* last = nullptr) {
    QByteArray bytes;
    std::vector<unsigned char> buffer(kUnit * 4);
    int got = 0;
    // A call may fill less than the buffer, so just the bytes it reports are appended. Zero or a
    // negative value ends the loop.
    while ((got = playlist.read(buffer.data(), int(buffer.size()))) > 0)
        bytes.append(reinterpret_cast<const char*>(buffer.data()), got);
    // Hands out the value that ended the loop, so a test can tell a plain end, 0, from a negative
    // result.
    if (last)
        *last = got;
    return bytes;
}

}  // namespace

TEST(BlurayPlaylistTest, ThePlaylistHasBothClipsAndTheirSumAsDuration) {
    QString error;
    const auto playlist =
        BlurayPlaylist::open(existingFixture("bdmv/BDMV/PLAYLIST/00000.MPLS"), &error);
    ASSERT_TRUE(playlist) << error.toStdString();
    ASSERT_EQ(playlist->clips().size(), 2);
    EXPECT_EQ(playlist->clips()[0].name, QStringLiteral("00000"));
    EXPECT_EQ(playlist->clips()[1].name, QStringLiteral("00001"));
    // The clip times are compared with some room, while the total further down must be the exact
    // sum of the two lengths.
    EXPECT_NEAR(playlist->clips()[0].lengthMs, 3000, 50);
    EXPECT_NEAR(playlist->clips()[1].startMs, 3000, 50);
    EXPECT_NEAR(playlist->durationMs(), 6000, 100);
    EXPECT_EQ(playlist->durationMs(),
              playlist->clips()[0].lengthMs + playlist->clips()[1].lengthMs);
}

TEST(BlurayPlaylistTest, ReadingGivesTheFirstClipAndThenTheSecond) {
    const auto playlist = BlurayPlaylist::open(existingFixture("bdmv/BDMV/PLAYLIST/00000.MPLS"));
    ASSERT_TRUE(playlist);
    const QByteArray first = clipBytes(0);
    const QByteArray second = clipBytes(1);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // Starts at a value that would fail the check below, so a 0 there can only have come from
    // readAll.
    int last = -2;
    const QByteArray all = readAll(*playlist, &last);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(quint64(all.size()), playlist->size());
    // Without this a short read would pass the next check, since sameClipPackets accepts the mere
    // beginning of a clip.
    ASSERT_GT(all.size(), first.size());
    EXPECT_TRUE(sameClipPackets(all.left(first.size()), first));
    const QByteArray rest = all.mid(first.size());
    EXPECT_TRUE(sameClipPackets(rest, second));
    // The comparison above would also accept a few packets of the second clip, or none; this asks
    // for at least nine tenths of it.
    EXPECT_GT(rest.size(), second.size() * 9 / 10);
}

TEST(BlurayPlaylistTest, ATimeInTheSecondClipSeeksToItsEntryPointBefore) {
    const auto playlist = BlurayPlaylist::open(existingFixture("bdmv/BDMV/PLAYLIST/00000.MPLS"));
    ASSERT_TRUE(playlist);
    const QByteArray first = clipBytes(0);
    const QByteArray second = clipBytes(1);
    // The second clip starts at about 3000 ms, so 4000 lies about one second into it.
    const auto point = playlist->seekTime(4000);
    ASSERT_TRUE(point);
    EXPECT_LE(point->ms, 4000);
    EXPECT_GT(point->ms, 3500);  // key frames every 0.4 s
    // The byte position counts from the start of the whole playlist, so a point in the second clip
    // lies at or beyond the first clip's size.
    ASSERT_GE(point->bytes, quint64(first.size()));
    EXPECT_EQ(point->bytes % kPacket, 0u);
    // Reading goes on in the second clip, from the entry point or a few packets before it.
    const QByteArray after = readAll(*playlist);
    // The search below needs one full packet; an empty search text would be found at once, at
    // index 0.
    ASSERT_GE(after.size(), kPacket);
    const qsizetype entry = qsizetype(point->bytes) - first.size();
    // Looks for the first packet read without its four-byte header, then steps back over that
    // header to the packet's start. A match at index 1924 gives 1920, the start of packet 10.
    const qsizetype from = second.indexOf(after.mid(4, kPacket - 4)) - 4;
    EXPECT_LE(from, entry);
    // Reading may start up to one unit early: for an entry point at byte 61440, starts from 55296
    // to 61440 are accepted.
    EXPECT_GE(from, entry - kUnit);
    EXPECT_TRUE(sameClipPackets(after.left(kUnit), second.mid(from)));
}

TEST(BlurayPlaylistTest, ByteSeeksTellWhereInThePlaylistTheyLand) {
    const auto playlist = BlurayPlaylist::open(existingFixture("bdmv/BDMV/PLAYLIST/00000.MPLS"));
    ASSERT_TRUE(playlist);
    EXPECT_EQ(playlist->seekBytes(0), std::optional<qint64>(0));
    // The first clip's size is also the position of the second clip's first byte, so the time
    // returned must be near 3000 ms.
    const auto second = playlist->seekBytes(quint64(clipBytes(0).size()));
    ASSERT_TRUE(second);
    EXPECT_NEAR(*second, 3000, 50);
    // A position beyond the end gives no value rather than the nearest valid time.
    EXPECT_FALSE(playlist->seekBytes(playlist->size() + kUnit));
}

TEST(BlurayPlaylistTest, PlaylistPathsEndInMpls) {
    EXPECT_TRUE(BlurayPlaylist::isPlaylistPath(QStringLiteral("E:/BDMV/PLAYLIST/00000.MPLS")));
    EXPECT_TRUE(BlurayPlaylist::isPlaylistPath(QStringLiteral("/disc/BDMV/PLAYLIST/00001.mpls")));
    EXPECT_FALSE(BlurayPlaylist::isPlaylistPath(QStringLiteral("/disc/BDMV/STREAM/00001.m2ts")));
    EXPECT_FALSE(BlurayPlaylist::isPlaylistPath(QStringLiteral("/disc/VIDEO_TS/VIDEO_TS.IFO")));
}

TEST(BlurayPlaylistTest, LowerCaseNamesOpenToo) {
    QTemporaryDir dir;
    // Works on a copy, because the renaming below would spoil the shared fixture for the other
    // tests.
    ASSERT_TRUE(copyDisc(disc(), dir.path()));
    for (const char* from :
         {"BDMV/PLAYLIST/00000.MPLS", "BDMV/CLIPINF/00000.CLPI", "BDMV/CLIPINF/00001.CLPI",
          "BDMV/STREAM/00000.M2TS", "BDMV/STREAM/00001.M2TS"}) {
        const QString path = dir.filePath(QString::fromLatin1(from));
        const QFileInfo info(path);
        // The new name is put together from the unchanged folder and the lower-case file name, so
        // the folders stay in upper case.
        ASSERT_TRUE(QFile::rename(
            path, info.absolutePath() + QLatin1Char('/') + info.fileName().toLower()));
    }
    QString error;
    const auto playlist =
        BlurayPlaylist::open(dir.filePath(QStringLiteral("BDMV/PLAYLIST/00000.mpls")), &error);
    ASSERT_TRUE(playlist) << error.toStdString();
    EXPECT_NEAR(playlist->durationMs(), 6000, 100);
}

namespace {

// Broken copies of the fixture: each is refused when opened, with a reason.
struct BrokenDisc {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Gets the root of the copy and returns false if the damage couldn't be done; the test then
    // stops instead of judging an intact disc.
    std::function<bool(const QString& disc)> breakIt;
    // The playlist to open, relative to the root of the copy. A case overrides it when it needs
    // another path.
    const char* playlist = "BDMV/PLAYLIST/00000.MPLS";
};

// GoogleTest finds this through the type's namespace and prints the case's name in place of its
// raw bytes.
void PrintTo(const BrokenDisc& disc, std::ostream* out) {
    *out << disc.name;
}

const BrokenDisc kBroken[] = {
    {"NoPlaylistFile",
     [](const QString& d) {
         return QFile::remove(d + QStringLiteral("/BDMV/PLAYLIST/00000.MPLS"));
     }},
    {"NoClipInformationFolder",
     [](const QString& d) {
         return QDir(d + QStringLiteral("/BDMV/CLIPINF")).removeRecursively();
     }},
    {"SecondClipWithoutInformation",
     [](const QString& d) {
         return QFile::remove(d + QStringLiteral("/BDMV/CLIPINF/00001.CLPI"));
     }},
    {"SecondClipMissing",
     [](const QString& d) { return QFile::remove(d + QStringLiteral("/BDMV/STREAM/00001.M2TS")); }},
    {"PlaylistNotAPlaylist",
     [](const QString& d) {
         // The file stays in place and can be read, but its 300 equal bytes hold no playlist
         // header.
         QFile file(d + QStringLiteral("/BDMV/PLAYLIST/00000.MPLS"));
         return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                file.write(QByteArray(300, 'x')) == 300;
     }},
    {"PlaylistOutsideAPlaylistFolder",
     [](const QString& d) {
         // The original playlist stays where it was and the disc is otherwise whole; what is wrong
         // is the place of the copy, which this case opens through its own path.
         return QFile::copy(d + QStringLiteral("/BDMV/PLAYLIST/00000.MPLS"),
                            d + QStringLiteral("/00000.MPLS"));
     },
     "00000.MPLS"},
};

// Adds nothing of its own; TEST_P needs a class that carries the parameter type.
class BrokenBlurayTest : public ::testing::TestWithParam<BrokenDisc> {};

}  // namespace

TEST_P(BrokenBlurayTest, IsRefusedWithAReason) {
    QTemporaryDir dir;
    // Each case gets a fresh copy, so no damage carries over to the next.
    ASSERT_TRUE(copyDisc(disc(), dir.path()));
    ASSERT_TRUE(GetParam().breakIt(dir.path()));
    QString error;
    EXPECT_FALSE(
        BlurayPlaylist::open(dir.filePath(QString::fromLatin1(GetParam().playlist)), &error));
    EXPECT_FALSE(error.isEmpty());
}

// The names are used as suffixes, as in
// Cases/BrokenBlurayTest.IsRefusedWithAReason/NoPlaylistFile.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenBlurayTest, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BlurayPlaylistTest, ACutOffClipEndsTheReadingEarly) {
    QTemporaryDir dir;
    ASSERT_TRUE(copyDisc(disc(), dir.path()));
    QFile clip(dir.filePath(QStringLiteral("BDMV/STREAM/00001.M2TS")));
    // Only the stream file is halved. The playlist and the clip information still describe the
    // full clip, so opening succeeds and the loss shows while reading.
    ASSERT_TRUE(clip.resize(clip.size() / 2));
    const auto playlist =
        BlurayPlaylist::open(dir.filePath(QStringLiteral("BDMV/PLAYLIST/00000.MPLS")));
    ASSERT_TRUE(playlist);
    int last = 1;
    const QByteArray all = readAll(*playlist, &last);
    // Either a plain end or a negative result will do, as long as the reading stops.
    EXPECT_LE(last, 0);
    EXPECT_LT(quint64(all.size()), playlist->size());
    // The damage is in the second clip, so at least as many bytes as the first one holds must
    // still arrive.
    EXPECT_GE(all.size(), clipBytes(0).size());
}
