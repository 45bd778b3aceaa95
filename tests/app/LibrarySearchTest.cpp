// The search box driving the real tree of a main window on a real library file: results
// under genre and artist, Esc, Enter, the tree's menu on results, and "下一首播放".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "app/LibraryPane.h"
#include "app/LibrarySearch.h"
#include "app/LibraryTreeNode.h"
#include "app/PlayListView.h"
#include "app/Player.h"
#include "app/TForm_Main.h"
#include "app/TitleLabel.h"
#include "library/TDM.h"
#include "tests/support/TestSupport.h"

using reelvista::app::kMovieIndexRole;
using reelvista::app::LibraryPane;
using reelvista::app::Player;
using reelvista::test::waitUntil;

using namespace std::chrono_literals;

namespace {

class LibrarySearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        tone_ = reelvista::test::existingFixture("tone.mp3");
        dm_.setConnectionText(folder_.path() + "/");
        dm_.A22D1O1Cao1n1.open();
        run("INSERT INTO Genre (YYID, name) VALUES (1, '国语'), (2, 'English'), (3, '电影')");
        run("INSERT INTO Artist (SwanID, name, YYID) VALUES (10, '刘德华', 1), (11, '邓丽君', 1),"
            " (12, 'Beyoncé', 2)");
        const struct {
            const char* title;
            int artist;
            int genre;
        } movies[] = {
            {"忘情水", 10, 0},          {"中国人", 10, 0}, {"月亮代表我的心", 11, 0},
            {"甜蜜蜜", 11, 0},          {"Halo", 12, 0},   {"Crazy in Love", 12, 0},
            {"劉德華 Live 1999", 0, 3}, {"长城", 0, 3},
        };
        int serial = 0;
        for (const auto& movie : movies) {
            QSqlQuery query(dm_.A22D1O1Cao1n1.database());
            query.prepare(
                "INSERT INTO Movie (FilePath, SongName, SwanID, YYID, Serial) VALUES (?, ?, ?, ?, "
                "?)");
            query.addBindValue(tone_);
            query.addBindValue(QString::fromUtf8(movie.title));
            query.addBindValue(movie.artist);
            query.addBindValue(movie.genre ? QVariant(movie.genre) : QVariant());
            query.addBindValue(++serial);
            ASSERT_TRUE(query.exec()) << movie.title;
        }
        dm_.A22D1O1Cao1n1.close();
        window_.setLibraryFolder(folder_.path() + "/");
        window_.setCommandLine({QStringLiteral("reelvista")});
        player().setWaits({0, 0});
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        QApplication::setActiveWindow(&window_);
    }

    void run(const char* statement) {
        QSqlQuery query(dm_.A22D1O1Cao1n1.database());
        ASSERT_TRUE(query.exec(QString::fromUtf8(statement))) << statement;
    }
    void load() {
        ASSERT_TRUE(waitUntil([&] { return !pane().libraryBusy(); }));
        pane().UpdateMovielist();
        ASSERT_TRUE(waitUntil([&] { return !pane().libraryBusy(); }));
    }

    LibraryPane& pane() { return *window_.findChild<LibraryPane*>(); }
    Player& player() { return *window_.findChild<Player*>(); }
    QTreeView* view() { return window_.findChild<QTreeView*>("TreeView_list"); }
    QLineEdit* box() { return window_.findChild<QLineEdit*>("Edit_Search"); }
    QLabel* count() { return window_.findChild<QLabel*>("Lab_SearchCount"); }
    QStandardItemModel* results() {
        return window_.findChild<QStandardItemModel*>("searchResults");
    }
    QStandardItemModel* tree() { return window_.findChild<QStandardItemModel*>("libraryTree"); }
    void trigger(const char* name) { window_.findChild<QAction*>(name)->trigger(); }

    // Types into the box and waits until the view shows that text's answer.
    bool search(const QString& text) {
        box()->setText(text);
        auto* search = window_.findChild<reelvista::app::LibrarySearch*>();
        return waitUntil(
            [&] { return view()->model() == results() && search->shownText() == text; });
    }
    QStringList shownTitles(const QModelIndex& parent = {}) {
        QStringList out;
        const QAbstractItemModel* model = view()->model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            out << index.data().toString();
            out << shownTitles(index);
        }
        return out;
    }
    QString playListTitle(int row) {
        return pane().playList().hidden().cell(reelvista::library::PlayList::TitleColumn, row);
    }

    QTemporaryDir folder_;
    QString tone_;
    TDM dm_;
    TForm_Main window_{dm_};
};

TEST_F(LibrarySearchTest, TheBoxIsNamedAndSaysWhatItIsFor) {
    EXPECT_EQ(box()->accessibleName(), QStringLiteral("搜索"));
    EXPECT_FALSE(box()->placeholderText().isEmpty());
    EXPECT_TRUE(box()->placeholderText().contains(QStringLiteral("拼音")));
    EXPECT_LT(box()->mapTo(&window_, QPoint()).y(), view()->mapTo(&window_, QPoint()).y());
}

// "ldh" shows 刘德华's songs and the traditional title, under genre and artist, expanded, with
// the first match selected; the tree's movie index goes with each.
TEST_F(LibrarySearchTest, ResultsStandUnderGenreAndArtistExpandedWithTheFirstSelected) {
    load();
    ASSERT_TRUE(search(QStringLiteral("ldh")));
    EXPECT_EQ(shownTitles(),
              (QStringList{"国语", "刘德华", "忘情水", "中国人", "电影", "劉德華 Live 1999"}));
    EXPECT_EQ(count()->text(), QStringLiteral("找到 3 个"));
    const QModelIndex genre = results()->index(0, 0);
    const QModelIndex artist = results()->index(0, 0, genre);
    EXPECT_TRUE(view()->isExpanded(genre));
    EXPECT_TRUE(view()->isExpanded(artist));
    EXPECT_TRUE(view()->isExpanded(results()->index(1, 0)));
    const QModelIndex first = results()->index(0, 0, artist);
    EXPECT_EQ(view()->currentIndex(), first);
    EXPECT_EQ(first.data(kMovieIndexRole).toInt(), 0);
    EXPECT_EQ(pane().selectedMovie(), 0);
    EXPECT_EQ(genre.data(kMovieIndexRole).toInt(), -1);
    EXPECT_EQ(results()->index(0, 0, results()->index(1, 0)).data(kMovieIndexRole).toInt(), 6);

    ASSERT_TRUE(search(QStringLiteral("yueliang")));
    EXPECT_EQ(shownTitles(), (QStringList{"国语", "邓丽君", "月亮代表我的心"}));
    ASSERT_TRUE(search(QStringLiteral("changcheng")));
    EXPECT_EQ(shownTitles(), (QStringList{"电影", "长城"}));
    box()->setText(QStringLiteral("zzzz"));
    ASSERT_TRUE(waitUntil([&] { return count()->text() == QStringLiteral("没有找到"); }));
    EXPECT_EQ(results()->rowCount(), 0);
}

// Esc empties the box and gives back the whole tree as the user left it.
TEST_F(LibrarySearchTest, EscGivesBackTheTreeWithItsExpansionAndSelection) {
    load();
    const QModelIndex music = tree()->index(0, 0);
    const QModelIndex teng = tree()->index(1, 0, music);
    view()->expand(music);
    view()->expand(teng);
    view()->setCurrentIndex(tree()->index(1, 0, teng));
    ASSERT_EQ(pane().selectedMovie(), 3);
    ASSERT_TRUE(search(QStringLiteral("halo")));
    EXPECT_EQ(pane().selectedMovie(), 4);

    box()->setFocus();
    QTest::keyClick(window_.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(box()->text().isEmpty());
    EXPECT_EQ(view()->model(), tree());
    EXPECT_FALSE(count()->isVisible());
    EXPECT_TRUE(view()->isExpanded(music));
    EXPECT_TRUE(view()->isExpanded(teng));
    EXPECT_FALSE(view()->isExpanded(tree()->index(0, 0, music)));
    EXPECT_FALSE(view()->isExpanded(tree()->index(1, 0)));
    EXPECT_EQ(view()->currentIndex(), tree()->index(1, 0, teng));
    EXPECT_EQ(pane().selectedMovie(), 3);
}

// Enter in the box plays the first match as a double click on it would; a double click on a
// result does the same.
TEST_F(LibrarySearchTest, EnterAndADoubleClickPlayAResult) {
    load();
    QTest::keyClick(window_.windowHandle(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), box());
    for (const char letter : std::string("yueliang"))
        QTest::keyClick(window_.windowHandle(), letter);
    ASSERT_EQ(box()->text(), QStringLiteral("yueliang"));
    ASSERT_TRUE(waitUntil([&] { return view()->model() == results(); }));
    ASSERT_TRUE(waitUntil([&] { return count()->text() == QStringLiteral("找到 1 个"); }));
    QTest::keyClick(window_.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(pane().playList().nextListRow(), 2);
    EXPECT_EQ(playListTitle(1), QStringLiteral("月亮代表我的心"));
    EXPECT_FALSE(player().Stopped());
    auto* title = window_.findChild<reelvista::app::TitleLabel*>("Lab_Name2");
    // The item starts after its examination and render, which a loaded machine may slow.
    EXPECT_TRUE(waitUntil([&] { return title->text() == QStringLiteral("月亮代表我的心"); }, 30s));

    ASSERT_TRUE(search(QStringLiteral("甜蜜")));
    const QModelIndex song = results()->index(0, 0, results()->index(0, 0, results()->index(0, 0)));
    ASSERT_EQ(song.data().toString(), QStringLiteral("甜蜜蜜"));
    emit view()->activated(song);
    EXPECT_EQ(playListTitle(2), QStringLiteral("甜蜜蜜"));
    trigger("MMStop");
}

// The tree's menu acts on the selected result as on a node of the tree.
TEST_F(LibrarySearchTest, TheTreesMenuWorksOnResults) {
    load();
    ASSERT_TRUE(search(QStringLiteral("crazy")));
    trigger("Menu_AddList");
    EXPECT_EQ(playListTitle(1), QStringLiteral("Crazy in Love"));
    EXPECT_TRUE(player().Stopped());
    trigger("Menu_PlayNext");  // nothing plays: to the end, like adding
    EXPECT_EQ(playListTitle(2), QStringLiteral("Crazy in Love"));
    EXPECT_TRUE(player().Stopped());
    trigger("Menu_PlayNow");
    EXPECT_EQ(playListTitle(3), QStringLiteral("Crazy in Love"));
    EXPECT_FALSE(player().Stopped());
    trigger("MMStop");
}

// "/" in the tree moves to the box; traditional and full-width text find their songs.
TEST_F(LibrarySearchTest, SlashInTheTreeMovesToTheBox) {
    load();
    view()->setFocus();
    QTest::keyClick(window_.windowHandle(), Qt::Key_Slash, {});
    EXPECT_EQ(QApplication::focusWidget(), box());
    EXPECT_TRUE(box()->text().isEmpty());
    ASSERT_TRUE(search(QStringLiteral("刘德华")));
    EXPECT_EQ(shownTitles(),
              (QStringList{"电影", "劉德華 Live 1999", "国语", "刘德华", "忘情水", "中国人"}));
    ASSERT_TRUE(search(QStringLiteral("ＨＡＬＯ")));
    EXPECT_EQ(shownTitles(), (QStringList{"English", "Beyoncé", "Halo"}));
}

// Typed while the library is read again, a query answers from the library shown until the new
// one has come, and once its index is ready from the new one; a reload while the results show
// keeps them until the library answers, and the results of the new library come after it.
TEST_F(LibrarySearchTest, AQueryTypedBeforeTheIndexIsReadyAnswersWhenItIs) {
    load();
    ASSERT_EQ(pane().moviePaths().size(), 8);
    const auto answeredFromTheNewLibrary = [&] {
        return waitUntil([&] { return !pane().libraryBusy() && view()->model() == results(); });
    };
    const auto addSweetHoney = [&](int serial) {
        dm_.A22D1O1Cao1n1.open();
        QSqlQuery query(dm_.A22D1O1Cao1n1.database());
        query.prepare(
            "INSERT INTO Movie (FilePath, SongName, SwanID, Serial) VALUES (?, ?, 11, ?)");
        query.addBindValue(tone_);
        query.addBindValue(QStringLiteral("甜蜜蜜 %1").arg(serial));
        query.addBindValue(serial);
        EXPECT_TRUE(query.exec());
        dm_.A22D1O1Cao1n1.close();
    };
    addSweetHoney(9);
    pane().UpdateMovielist();
    box()->setText(QStringLiteral("tianmi"));
    // Nothing of the new library has been read yet: the tree is the one shown before.
    EXPECT_TRUE(pane().libraryBusy());
    EXPECT_EQ(pane().moviePaths().size(), 8);
    ASSERT_TRUE(answeredFromTheNewLibrary());
    EXPECT_EQ(shownTitles(), (QStringList{"国语", "邓丽君", "甜蜜蜜", "甜蜜蜜 9"}));
    EXPECT_EQ(count()->text(), QStringLiteral("找到 2 个"));

    addSweetHoney(10);
    pane().UpdateMovielist();
    EXPECT_EQ(view()->model(), results());
    ASSERT_TRUE(answeredFromTheNewLibrary());
    EXPECT_EQ(shownTitles(), (QStringList{"国语", "邓丽君", "甜蜜蜜", "甜蜜蜜 9", "甜蜜蜜 10"}));
}

// A query many movies match shows the best thousand and says how many there are.
TEST_F(LibrarySearchTest, ManyMatchesShowTheBestThousandAndTheCount) {
    dm_.A22D1O1Cao1n1.open();
    dm_.A22D1O1Cao1n1.database().transaction();
    QSqlQuery query(dm_.A22D1O1Cao1n1.database());
    query.prepare("INSERT INTO Movie (FilePath, SongName, SwanID, Serial) VALUES (?, ?, 12, ?)");
    for (int i = 0; i < 1500; ++i) {
        query.addBindValue(tone_);
        query.addBindValue(QStringLiteral("Song %1").arg(i));
        query.addBindValue(100 + i);
        ASSERT_TRUE(query.exec());
    }
    dm_.A22D1O1Cao1n1.database().commit();
    dm_.A22D1O1Cao1n1.close();
    load();
    box()->setText(QStringLiteral("s"));
    ASSERT_TRUE(waitUntil([&] { return count()->text().startsWith(QStringLiteral("找到")); }));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^找到 15\\d\\d 个，显示前 1000 个$"))
                    .match(count()->text())
                    .hasMatch())
        << count()->text().toStdString();
    const QModelIndex artist = results()->index(0, 0, results()->index(0, 0));
    EXPECT_EQ(artist.data().toString(), QStringLiteral("Beyoncé"));
    EXPECT_EQ(results()->rowCount(artist), 1000);
    // Titles that start with s come first.
    EXPECT_EQ(results()->index(0, 0, artist).data().toString(), QStringLiteral("Song 0"));
}

// "下一首播放" while a song plays: the song goes right after it and plays next; the one that
// plays goes on and keeps its mark. From the play list a later row moves up to play next.
TEST_F(LibrarySearchTest, PlayNextWhileASongPlays) {
    load();
    for (int i = 0; i < 3; ++i) {
        pane().ADDtoList(tone_, true);
        pane().playList().setTitle(i + 1, QStringLiteral("第%1首").arg(i + 1));
    }
    pane().GQList_TB2();
    trigger("Menu_list");
    trigger("MMPlay");
    ASSERT_TRUE(waitUntil([&] { return player().state() == Player::State::Playing; }));
    ASSERT_EQ(player().PlayRow(), 2);

    ASSERT_TRUE(search(QStringLiteral("wangqingshui")));
    trigger("Menu_PlayNext");
    EXPECT_EQ(pane().playList().nextListRow(), 5);
    EXPECT_EQ(playListTitle(1), QStringLiteral("第1首"));
    EXPECT_EQ(playListTitle(2), QStringLiteral("忘情水"));
    EXPECT_EQ(playListTitle(3), QStringLiteral("第2首"));
    EXPECT_EQ(pane().playList().visible().cell(0, 3), QStringLiteral("3"));
    EXPECT_EQ(player().state(), Player::State::Playing);
    EXPECT_EQ(player().PlayRow(), 2);
    auto* grid = pane().playListView();
    auto marked = [&](int row) {
        return grid->model()->index(row - 1, 1).data(Qt::FontRole).value<QFont>().bold();
    };
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(2));

    // The fourth row, from the play list's menu: it moves up to play next.
    grid->selectGridRow(4);
    trigger("Menu_PlayNextlist");
    EXPECT_EQ(playListTitle(2), QStringLiteral("第3首"));
    EXPECT_EQ(playListTitle(3), QStringLiteral("忘情水"));
    EXPECT_EQ(playListTitle(4), QStringLiteral("第2首"));
    EXPECT_EQ(pane().playList().nextListRow(), 5);

    auto* title = window_.findChild<reelvista::app::TitleLabel*>("Lab_Name2");
    player().Playend();
    ASSERT_TRUE(waitUntil([&] {
        return title->text() == QStringLiteral("第3首") &&
               player().state() == Player::State::Playing;
    }));
    EXPECT_TRUE(marked(2));
    player().Playend();
    ASSERT_TRUE(waitUntil([&] {
        return title->text() == QStringLiteral("忘情水") &&
               player().state() == Player::State::Playing;
    }));
    trigger("MMStop");
}

}  // namespace
