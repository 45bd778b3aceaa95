// The tree's nodes made from the rows the worker reads, a piece at a time.
#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTimer>

#include <memory>

#include "app/LibraryTreeFeeder.h"
#include "app/LibraryTreeNode.h"
#include "tests/support/TestSupport.h"

namespace reelvista::app {
namespace {

using library::TreeGenre;
using library::TreeMovie;

// Makes one genre the way the feeder receives it. The paths spell out where each movie stands, so
// a test can check the order from them alone: genre("Drama", 2, 1, 1) gives /Drama/0/0 and
// /Drama/1/0 for the two artists and /Drama/own0 for the genre itself. Titles such as "t0" repeat
// from artist to artist; paths within a genre do not.
TreeGenre genre(const QString& name, int artists, int moviesEach, int ownMovies) {
    TreeGenre g{name, {}, {}};
    for (int a = 0; a < artists; ++a) {
        g.artists.append({QStringLiteral("%1 artist %2").arg(name).arg(a), {}});
        for (int m = 0; m < moviesEach; ++m)
            g.artists.last().movies.append({QStringLiteral("t%1").arg(m),
                                            QStringLiteral("/%1/%2/%3").arg(name).arg(a).arg(m)});
    }
    for (int m = 0; m < ownMovies; ++m)
        g.movies.append(
            {QStringLiteral("own %1").arg(m), QStringLiteral("/%1/own%2").arg(name).arg(m)});
    return g;
}

class LibraryTreeFeederTest : public ::testing::Test {
  protected:
    LibraryTreeFeederTest() {
        QObject::connect(&feeder_, &LibraryTreeFeeder::finished, [this] { ++finished_; });
        QObject::connect(&feeder_, &LibraryTreeFeeder::progress,
                         [this](int percent) { progress_ << percent; });
    }

    QStandardItemModel tree_;
    QStringList paths_;
    QStringList titles_;
    // Must stay below the tree and the two lists: it is built on them and fills them, and the
    // tests read the results straight from these members.
    LibraryTreeFeeder feeder_{tree_, paths_, titles_, {}};
    int finished_ = 0;
    QList<int> progress_;
};

TEST_F(LibraryTreeFeederTest, GenresGetTheirArtistsFirstThenTheirOwnMoviesWithRunningIndexes) {
    feeder_.begin();
    // Five is the true number of movies added below: three in Drama, none in Empty, two in Music.
    // That lets the progress end at 100.
    feeder_.setTotal(5);
    feeder_.addGenre(genre("Drama", 2, 1, 1));
    feeder_.addGenre(genre("Empty", 0, 0, 0));
    feeder_.addGenre(genre("Music", 1, 0, 2));
    feeder_.finish();
    ASSERT_TRUE(test::waitUntil([&] { return finished_ == 1; }));
    ASSERT_EQ(tree_.rowCount(), 3);
    QStandardItem* drama = tree_.item(0);
    ASSERT_EQ(drama->rowCount(), 3);
    EXPECT_EQ(drama->child(0)->text(), "Drama artist 0");
    EXPECT_EQ(drama->child(0)->child(0)->data(kMovieIndexRole).toInt(), 0);
    EXPECT_EQ(drama->child(1)->child(0)->data(kMovieIndexRole).toInt(), 1);
    EXPECT_EQ(drama->child(2)->text(), "own 0");
    EXPECT_EQ(drama->child(2)->data(kMovieIndexRole).toInt(), 2);
    EXPECT_EQ(drama->data(kMovieIndexRole).toInt(), -1);
    EXPECT_EQ(tree_.item(1)->rowCount(), 0);
    EXPECT_EQ(tree_.item(2)->child(0)->rowCount(), 0);  // an artist without movies
    // Music's artist takes row 0 but no index, so the genre's own movies stand in rows 1 and 2
    // with indexes 3 and 4, carrying on from Drama's 0 to 2.
    EXPECT_EQ(tree_.item(2)->child(2)->data(kMovieIndexRole).toInt(), 4);
    EXPECT_EQ(paths_, (QStringList{"/Drama/0/0", "/Drama/1/0", "/Drama/own0", "/Music/own0",
                                   "/Music/own1"}));
    EXPECT_EQ(titles_.at(2), "own 0");
    EXPECT_EQ(progress_.last(), 100);
    EXPECT_FALSE(feeder_.running());
}

// A genre too big for one piece is built over several: a zero timer set before it runs while
// it is built, before the feeder has finished.
TEST_F(LibraryTreeFeederTest, ABigGenreIsBuiltInPiecesWithTheEventLoopBetweenThem) {
    feeder_.begin();
    feeder_.setTotal(200000);
    // 200 artists with 1000 movies each make the 200000 announced above.
    feeder_.addGenre(genre("Big", 200, 1000, 0));
    feeder_.finish();
    // Stays -1 if the timer never ran; 1 would mean the whole genre was built before the event
    // loop got a turn.
    int finishedWhenTheTimerRan = -1;
    QTimer::singleShot(0, [&] { finishedWhenTheTimerRan = finished_; });
    ASSERT_TRUE(test::waitUntil([&] { return finished_ == 1; }, std::chrono::seconds(60)));
    EXPECT_EQ(finishedWhenTheTimerRan, 0);
    // The genre goes into the tree whole, and the bar moved in between.
    EXPECT_EQ(tree_.rowCount(), 1);
    EXPECT_EQ(paths_.size(), 200000);
    EXPECT_GT(progress_.size(), 1);
    // Equal neighbours pass, so a percentage may be reported twice, but it may not fall.
    EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end()));
}

TEST_F(LibraryTreeFeederTest, AbandonDropsWhatIsLeftAndFinishesNothing) {
    feeder_.begin();
    feeder_.addGenre(genre("Big", 100, 1000, 0));
    feeder_.finish();
    feeder_.abandon();
    // Gives the event loop time to run a build step that is still queued; without it the checks
    // below could pass merely because nothing had had a chance to run.
    test::processEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(finished_, 0);
    EXPECT_EQ(tree_.rowCount(), 0);
    EXPECT_FALSE(feeder_.running());
}

TEST(LibraryTreeNodeTest, KeepsWhatIsSetAndCopiesItself) {
    LibraryTreeNode node(QStringLiteral("Heat"), QIcon(), 7);
    node.setText(QStringLiteral("Heat (1995)"));
    node.setToolTip(QStringLiteral("tip"));
    node.setData(9, kMovieIndexRole);
    // Nodes start out read-only, so this is a value that a copy made from the defaults would lose.
    // The 9 set above likewise replaces the 7 from the constructor.
    node.setEditable(true);
    EXPECT_EQ(node.text(), "Heat (1995)");
    EXPECT_EQ(node.toolTip(), "tip");
    EXPECT_EQ(node.data(kMovieIndexRole).toInt(), 9);
    EXPECT_TRUE(node.isEditable());
    // clone() hands over a new item that belongs to no model, so the test has to delete it.
    std::unique_ptr<QStandardItem> copy(node.clone());
    EXPECT_EQ(copy->type(), LibraryTreeNode::kType);
    EXPECT_EQ(copy->text(), "Heat (1995)");
    EXPECT_EQ(copy->toolTip(), "tip");
    EXPECT_EQ(copy->data(kMovieIndexRole).toInt(), 9);
    EXPECT_TRUE(copy->isEditable());
}

// A plain QStandardItem is editable from the start; this node drops that flag alone and can still
// be selected and enabled.
TEST(LibraryTreeNodeTest, IsReadOnlyUnlessMadeEditable) {
    LibraryTreeNode node(QStringLiteral("Heat"), QIcon(), 0);
    EXPECT_FALSE(node.isEditable());
    EXPECT_TRUE(node.isSelectable());
    EXPECT_TRUE(node.isEnabled());
}

}  // namespace
}  // namespace reelvista::app
