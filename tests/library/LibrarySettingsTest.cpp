// Where the library is and how its paths reach this machine: the server's address, the path
// map, and section "Library" of "Reelvista.ini".
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "library/LibraryFiles.h"
#include "library/LibraryLocation.h"
#include "library/LibrarySettings.h"
#include "library/PathMap.h"

namespace reelvista::library {
namespace {

struct AddressCase {
    const char* text;
    // "user|host|port|database|name=value,…", or nullptr when the text must be refused.
    const char* parts;
};

void PrintTo(const AddressCase& c, std::ostream* out) {
    *out << c.text;
}

class ServerAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddressTest, IsReadIntoItsPartsOrRefused) {
    const AddressCase& c = GetParam();
    const ServerAddressParse parsed = parseServerAddress(QString::fromUtf8(c.text));
    if (!c.parts) {
        EXPECT_FALSE(parsed.address.has_value());
        EXPECT_FALSE(parsed.problem.isEmpty());
        return;
    }
    ASSERT_TRUE(parsed.address.has_value()) << parsed.problem.toStdString();
    const ServerAddress& a = *parsed.address;
    QStringList options;
    for (const auto& [name, value] : a.options)
        options << name + QLatin1Char('=') + value;
    EXPECT_EQ(QStringList({a.user, a.host, QString::number(a.port), a.database,
                           options.join(QLatin1Char(','))})
                  .join(QLatin1Char('|')),
              QString::fromUtf8(c.parts));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ServerAddressTest,
    ::testing::Values(AddressCase{"postgresql://ktv@nas.local:5433/songs",
                                  "ktv|nas.local|5433|songs|"},
                      AddressCase{"postgres://ktv@10.0.0.2/songs", "ktv|10.0.0.2|0|songs|"},
                      AddressCase{"  postgresql://nas/songs  ", "|nas|0|songs|"},
                      AddressCase{"postgresql://", "||0||"},
                      AddressCase{"POSTGRESQL://ktv@[::1]:6000/songs", "ktv|::1|6000|songs|"},
                      AddressCase{"postgresql://ktv@nas/songs?sslmode=require&connect_timeout=2",
                                  "ktv|nas|0|songs|sslmode=require,connect_timeout=2"},
                      AddressCase{"postgresql://%E5%BC%A0@nas/%E6%AD%8C", "张|nas|0|歌|"},
                      AddressCase{"mysql://ktv@nas/songs", nullptr},
                      AddressCase{"/srv/lib.db", nullptr},
                      AddressCase{"postgresql://ktv@nas:port/songs", nullptr},
                      AddressCase{"postgresql://ktv@nas:0/songs", nullptr},
                      AddressCase{"postgresql://ktv@nas/songs/more", nullptr},
                      AddressCase{"postgresql://ktv@nas/songs?bad name=1", nullptr},
                      AddressCase{"postgresql://ktv:hunter2@nas/songs", nullptr},
                      AddressCase{"postgresql://ktv@nas/songs?password=hunter2", nullptr}));

// A password written into the address is refused, and the refusal does not repeat it.
TEST(ServerAddressTest, APasswordIsRefusedWithoutBeingRepeated) {
    for (const char* text :
         {"postgresql://ktv:hunter2@nas/songs", "postgresql://ktv@nas/songs?PassWord=hunter2",
          "postgresql://ktv:hunter2@nas:bad/songs"}) {
        const ServerAddressParse parsed = parseServerAddress(QString::fromUtf8(text));
        EXPECT_FALSE(parsed.address.has_value()) << text;
        EXPECT_FALSE(parsed.problem.contains(QLatin1String("hunter2"))) << text;
        EXPECT_TRUE(parsed.problem.contains(QLatin1String("pgpass"))) << text;
    }
}

TEST(ServerAddressTest, TheTextOfAnAddressReadsBackToIt) {
    for (const char* text : {"postgresql://ktv@nas.local:5433/songs", "postgresql://nas/songs",
                             "postgresql://ktv@[::1]:6000/songs"}) {
        const ServerAddressParse parsed = parseServerAddress(QString::fromUtf8(text));
        ASSERT_TRUE(parsed.address.has_value()) << text;
        EXPECT_EQ(parsed.address->text(), QString::fromUtf8(text));
    }
}

struct MapCase {
    const char* map;
    const char* path;
    const char* mapped;
};

void PrintTo(const MapCase& c, std::ostream* out) {
    *out << c.map << " : " << c.path;
}

class PathMapTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(PathMapTest, MapsWholeFolderPrefixes) {
    const MapCase& c = GetParam();
    EXPECT_EQ(PathMap::parse(QString::fromUtf8(c.map)).apply(QString::fromUtf8(c.path)),
              QString::fromUtf8(c.mapped));
}

INSTANTIATE_TEST_SUITE_P(
    Maps, PathMapTest,
    ::testing::Values(
        MapCase{"/srv/songs=>/mnt/songs", "/srv/songs/a/b.mkv", "/mnt/songs/a/b.mkv"},
        MapCase{"/srv/songs=>/mnt/songs", "/srv/songs2/b.mkv", "/srv/songs2/b.mkv"},
        MapCase{"/srv/songs=>/mnt/songs", "/srv/songs", "/mnt/songs"},
        MapCase{"/srv/songs/ => /media/nas/songs/", "/srv/songs/x.mkv", "/media/nas/songs/x.mkv"},
        MapCase{"/srv=>/mnt/a;/srv/songs=>/mnt/b", "/srv/songs/x.mkv", "/mnt/b/x.mkv"},
        MapCase{"/srv=>/mnt/a;/srv/songs=>/mnt/b", "/srv/films/x.mkv", "/mnt/a/films/x.mkv"},
        MapCase{"/=>/mnt/root", "/srv/x.mkv", "/mnt/root/srv/x.mkv"},
        MapCase{"/srv/歌曲=>/mnt/歌", "/srv/歌曲/月亮.mkv", "/mnt/歌/月亮.mkv"},
        MapCase{"/srv/songs=>/mnt/songs", "/other/srv/songs/x.mkv", "/other/srv/songs/x.mkv"},
        MapCase{"", "/srv/songs/x.mkv", "/srv/songs/x.mkv"},
        MapCase{"/srv/songs", "/srv/songs/x.mkv", "/srv/songs/x.mkv"}));

TEST(PathMapTest, PairsThatAreNotPairsAreNamed) {
    const PathMap map = PathMap::parse(QStringLiteral("/a=>/b; /c ; =>/d;/e=>"));
    EXPECT_EQ(map.entries().size(), 1);
    EXPECT_EQ(map.problems(), (QStringList{"/c", "=>/d", "/e=>"}));
}

class LibrarySettingsTest : public ::testing::Test {
  protected:
    QString folder() const { return dir_.path() + QLatin1Char('/'); }
    void write(const QByteArray& content) {
        QFile file(dir_.filePath(QString(kLibrarySettingsFile)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    LibrarySettings load() { return loadLibrarySettings(folder(), QStringLiteral("/lib/")); }

    QTemporaryDir dir_;
};

TEST_F(LibrarySettingsTest, WithoutTheFileOrTheSectionTheLibraryIsTheLocalFile) {
    for (const QByteArray& content : {QByteArray(), QByteArray("[Dialogs]\nLastFolder=/x\n"),
                                      QByteArray("[Library]\nServer=\n")}) {
        if (!content.isNull())
            write(content);
        const LibrarySettings settings = load();
        EXPECT_EQ(settings.location, LibraryLocation::file(QStringLiteral("/lib/") + DBFileName));
        EXPECT_TRUE(settings.serverProblem.isEmpty());
        EXPECT_TRUE(settings.pathMap.isEmpty());
    }
}

TEST_F(LibrarySettingsTest, TheServerAndThePathMapAreRead) {
    write(
        "[Help]\nHomePage=x\n\n[Library]\nServer=postgresql://ktv@nas:5433/songs\n"
        "PathMap=/srv/songs=>/mnt/songs\n");
    const LibrarySettings settings = load();
    ASSERT_TRUE(settings.location.isServer());
    EXPECT_EQ(settings.location.serverAddress.host, QStringLiteral("nas"));
    EXPECT_EQ(settings.location.serverAddress.port, 5433);
    EXPECT_EQ(settings.pathMap.apply(QStringLiteral("/srv/songs/a.mkv")), "/mnt/songs/a.mkv");
}

TEST_F(LibrarySettingsTest, AServerValueThatIsNoAddressIsAProblemNotTheLocalFile) {
    write("[Library]\nServer=ktv@nas/songs\n");
    const LibrarySettings settings = load();
    EXPECT_TRUE(settings.serverProblem.contains(QLatin1String("Server=")))
        << settings.serverProblem.toStdString();
    write("[Library]\nServer=postgresql://ktv:hunter2@nas/songs\n");
    const LibrarySettings withPassword = load();
    EXPECT_FALSE(withPassword.location.isServer());
    EXPECT_FALSE(withPassword.serverProblem.isEmpty());
    EXPECT_FALSE(withPassword.serverProblem.contains(QLatin1String("hunter2")));
}

TEST(LibraryLocationTest, ALibraryTextIsAFileOrAServer) {
    EXPECT_EQ(locationFromText(QStringLiteral("/x/lib.db")).location,
              LibraryLocation::file(QStringLiteral("/x/lib.db")));
    EXPECT_TRUE(locationFromText(QStringLiteral("postgresql://nas/songs")).location.isServer());
    EXPECT_FALSE(locationFromText(QStringLiteral("mysql://nas/songs")).problem.isEmpty());
}

}  // namespace
}  // namespace reelvista::library
