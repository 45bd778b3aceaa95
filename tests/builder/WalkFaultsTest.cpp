// Folder trees that would make the walk hang or list the same movies again and again: named
// pipes, sockets and devices among the files, symbolic links back up the tree.
#include <gtest/gtest.h>

#include <QFile>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "builder/FolderListing.h"
#include "tests/builder/BuildFixture.h"

namespace reelvista::builder {
namespace {

using test::BuildFixture;

// A failed ASSERT leaves just this helper and not the test, so SetUp wraps the calls in
// ASSERT_NO_FATAL_FAILURE.
void makeFifo(const QString& path) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0) << std::strerror(errno);
}

// A socket file stays after its socket is closed.
void makeSocketFile(const QString& path) {
    // The socket serves to create a file of that kind: bind() makes the entry in the folder, and
    // nothing listens on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // sun_path is a small fixed array. The strict comparison keeps one byte for the closing zero,
    // which the zeroed address already holds.
    ASSERT_LT(static_cast<std::size_t>(name.size()), sizeof address.sun_path);
    std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
    // The result is kept so that the descriptor is closed before a failing assertion can return.
    const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(fd);
    ASSERT_EQ(bound, 0) << std::strerror(errno);
}

// Builds a tree in which pipes, a socket and a link to a device carry movie extensions, so just
// the kind of file can keep them out of the lists.
class SpecialFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fixture_.tree.make(
            {"m/G/A/a.mkv", "m/G/A/to-a.mkv -> a.mkv", "m/G/A/null.mkv -> /dev/null", "m/G/g.mkv"});
        ASSERT_NO_FATAL_FAILURE(makeFifo(fixture_.tree.path("m/G/A/pipe.mkv")));
        ASSERT_NO_FATAL_FAILURE(makeFifo(fixture_.tree.path("m/G/pipe.avi")));
        ASSERT_NO_FATAL_FAILURE(makeSocketFile(fixture_.tree.path("m/G/A/socket.mkv")));
        // Made in a second step, once the pipe it points to exists: a link to a special file has
        // to be refused like the file itself.
        fixture_.tree.make({"m/G/A/to-pipe.mkv -> pipe.mkv"});
    }
    BuildFixture fixture_;
};

// A link is judged by its target: to-a.mkv leads to a regular file and is listed, null.mkv and
// to-pipe.mkv are not. The search by mask must give the same list in the same order.
TEST_F(SpecialFilesTest, OnlyRegularFilesAndLinksToThemAreListed) {
    QStringList files;
    ASSERT_TRUE(GetFiles(fixture_.tree.path("m/G/A"), files));
    EXPECT_EQ(files, (QStringList{"a.mkv", "to-a.mkv"}));
    QStringList byMask;
    GetFilesByMask(fixture_.tree.path("m/G/A/*.mkv"), byMask);
    EXPECT_EQ(byMask, files);
}

// In the expected rows a movie lying directly in a genre folder has "-" for its artist and the
// genre at the end, as g.mkv has. One in an artist folder names the artist and has "-" for the
// genre.
TEST_F(SpecialFilesTest, PipesSocketsAndDevicesAreNoMovies) {
    ASSERT_EQ(fixture_.build({"m"}).outcome, BuildResult::Outcome::Finished);
    EXPECT_EQ(fixture_.movies(), (QStringList{"1|m/G/g.mkv|g|-|G", "2|m/G/A/a.mkv|a|A|-",
                                              "3|m/G/A/to-a.mkv|to-a|A|-"}));
}

// One folder tree and the library it must give. The name becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores.
struct LoopCase {
    const char* name;
    QStringList entries;
    QStringList movies;
    QStringList genres;
    QStringList artists;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const LoopCase& c, std::ostream* out) {
    *out << c.name;
}

class LinkLoopTest : public ::testing::TestWithParam<LoopCase> {};

// The build has to finish with each movie listed under its shortest path; following a link upwards
// would add rows such as m/G/A/D/again/d.mkv. The count in the result must agree with the rows
// stored.
TEST_P(LinkLoopTest, FoldersAlreadyOnThePathAreNotWalkedAgain) {
    const LoopCase& c = GetParam();
    BuildFixture fixture;
    fixture.tree.make(c.entries);
    const BuildResult result = fixture.build({"m"});
    ASSERT_EQ(result.outcome, BuildResult::Outcome::Finished);
    EXPECT_EQ(fixture.movies(), c.movies);
    EXPECT_EQ(fixture.genres(), c.genres);
    EXPECT_EQ(fixture.artists(), c.artists);
    EXPECT_EQ(result.movies, c.movies.size());
}

// A link's target counts from the folder that holds the link: from m/G/A/D/E, "../../../.." climbs
// over D, A and G to m.
const LoopCase kLoopCases[] = {
    {"MovieFolderToItself",
     {"m/G/A/D/d.mkv", "m/G/A/D/again -> ."},
     {"1|m/G/A/D/d.mkv|d|A|-"},
     {"G"},
     {"A|G"}},
    {"MovieFolderToArtist",
     {"m/G/A/a.mkv", "m/G/A/D/d.mkv", "m/G/A/D/up -> .."},
     {"1|m/G/A/a.mkv|a|A|-", "2|m/G/A/D/d.mkv|d|A|-"},
     {"G"},
     {"A|G"}},
    {"ArtistToGenre",
     {"m/G/g.mkv", "m/G/A/a.mkv", "m/G/A/up -> .."},
     {"1|m/G/g.mkv|g|-|G", "2|m/G/A/a.mkv|a|A|-"},
     {"G"},
     {"A|G"}},
    {"GenreToMainFolder", {"m/G/g.mkv", "m/again -> ."}, {"1|m/G/g.mkv|g|-|G"}, {"G"}, {}},
    {"DeepFolderToMainFolder",
     {"m/G/A/D/E/e.mkv", "m/G/A/D/E/top -> ../../../.."},
     {"1|m/G/A/D/E/e.mkv|e|A|-"},
     {"G"},
     {"A|G"}},
    // Two links to one folder that is not above them: no loop, the movie is listed twice.
    {"SiblingsSharingAFolderAreBothWalked",
     {"m/G/A/shared/s.mkv", "m/G/B/shared -> ../A/shared"},
     {"1|m/G/A/shared/s.mkv|s|A|-", "2|m/G/B/shared/s.mkv|s|B|-"},
     {"G"},
     {"A|G", "B|G"}},
};

INSTANTIATE_TEST_SUITE_P(Loops, LinkLoopTest, ::testing::ValuesIn(kLoopCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reelvista::builder
