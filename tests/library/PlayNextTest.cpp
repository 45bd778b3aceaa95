// "Play next" on the play list: where a song goes while something plays and while nothing
// does, and what a row of the list does. Both grids stay in step.
#include <gtest/gtest.h>

#include <QStringList>

#include "library/PlayList.h"
#include "library/PlayNext.h"

using reelvista::library::PlayList;
using reelvista::library::PlayPosition;

namespace {

// The titles are set in the visible grid and then copied, so both grids agree before a test
// begins. Without the copy a later comparison could fail for a reason that lies in the setup.
PlayList listOf(int rows) {
    PlayList list;
    for (int i = 1; i <= rows; ++i) {
        list.ADDtoList(QStringLiteral("/films/f%1.mkv").arg(i), true);
        list.setTitle(i, QStringLiteral("f%1").arg(i));
    }
    list.GQList_TB2();
    return list;
}

// The titles of both grids, which must agree, with the numbers 1, 2, 3 … in column 0.
QStringList titles(const PlayList& list) {
    // Besides collecting the titles, this checks paths and numbers of both grids row by row, so
    // one comparison of titles covers the whole list. It also checks that the row after the last
    // song is blank.
    QStringList out;
    for (int row = 1; row < list.nextListRow(); ++row) {
        out << list.visible().cell(PlayList::TitleColumn, row);
        EXPECT_EQ(list.hidden().cell(PlayList::TitleColumn, row), out.last()) << row;
        EXPECT_EQ(list.hidden().cell(PlayList::PathColumn, row),
                  list.visible().cell(PlayList::PathColumn, row));
        EXPECT_EQ(list.visible().cell(PlayList::NumberColumn, row), QString::number(row));
        EXPECT_EQ(list.hidden().cell(PlayList::NumberColumn, row), QString::number(row));
    }
    EXPECT_TRUE(list.visible().cell(PlayList::PathColumn, list.nextListRow()).isEmpty());
    return out;
}

// The position holds whether something plays and the row the player starts next. While row 2 plays
// that is row 3, and the new song goes there. When nothing plays the row is ignored and the song
// goes to the end. A row past the end, 9 in a list of four, counts as the end too, which is row 5.
TEST(PlayNext, ASongGoesWhereThePlayerStartsNext) {
    const struct {
        const char* name;
        PlayPosition position;
        QStringList expected;
        int row;
    } cases[] = {
        {"row 2 plays", {true, 3}, {"f1", "f2", "new", "f3", "f4"}, 3},
        {"the last row plays", {true, 5}, {"f1", "f2", "f3", "f4", "new"}, 5},
        {"nothing plays", {false, 2}, {"f1", "f2", "f3", "f4", "new"}, 5},
        {"rows were removed under the player", {true, 9}, {"f1", "f2", "f3", "f4", "new"}, 5},
    };
    for (const auto& c : cases) {
        PlayList list = listOf(4);
        ASSERT_TRUE(reelvista::library::playNextPath(list, QStringLiteral("/films/new.mkv"),
                                                     QStringLiteral("new"), c.position))
            << c.name;
        EXPECT_EQ(titles(list), c.expected) << c.name;
        EXPECT_EQ(list.selectedRow(), c.row) << c.name;
        EXPECT_EQ(list.visible().cell(PlayList::PathColumn, c.row),
                  QStringLiteral("/films/new.mkv"));
    }
    // A blank path is refused even when a title comes with it, and the list keeps its two rows.
    PlayList list = listOf(2);
    EXPECT_FALSE(reelvista::library::playNextPath(list, QStringLiteral("  "), QStringLiteral("x"),
                                                  {true, 2}));
    EXPECT_EQ(list.nextListRow(), 3);
}

// A row after the next one is moved, so the list keeps its length. A row before it, or the playing
// one, is copied instead: moving row 1 away would shift the rows the player counts by. With row 3
// next, f1 thus appears in rows 1 and 3. The call returns false when the song is already in place
// or the row is blank or 0.
TEST(PlayNext, ARowOfTheListMovesUpOrIsCopied) {
    const struct {
        const char* name;
        int row;
        PlayPosition position;
        bool changed;
        QStringList expected;
    } cases[] = {
        {"a later row moves up", 5, {true, 3}, true, {"f1", "f2", "f5", "f3", "f4"}},
        {"the next row stays", 3, {true, 3}, false, {"f1", "f2", "f3", "f4", "f5"}},
        {"a played row is copied", 1, {true, 3}, true, {"f1", "f2", "f1", "f3", "f4", "f5"}},
        {"the playing row is copied", 2, {true, 3}, true, {"f1", "f2", "f2", "f3", "f4", "f5"}},
        {"nothing plays: to the end", 2, {false, 1}, true, {"f1", "f3", "f4", "f5", "f2"}},
        {"nothing plays, the last row", 5, {false, 1}, false, {"f1", "f2", "f3", "f4", "f5"}},
        {"a blank row", 6, {true, 3}, false, {"f1", "f2", "f3", "f4", "f5"}},
        {"no row", 0, {true, 3}, false, {"f1", "f2", "f3", "f4", "f5"}},
    };
    for (const auto& c : cases) {
        PlayList list = listOf(5);
        EXPECT_EQ(reelvista::library::playNextListRow(list, c.row, c.position), c.changed)
            << c.name;
        EXPECT_EQ(titles(list), c.expected) << c.name;
    }
}

TEST(PlayList, InsertAndMoveKeepTheRowCapacity) {
    PlayList list = listOf(5);  // 7 rows: the header, five and a blank
    ASSERT_EQ(list.visible().rowCount(), 7);
    ASSERT_TRUE(list.insertRow(1, QStringLiteral("/a.mkv"), QStringLiteral("a")));
    EXPECT_EQ(list.visible().rowCount(), 8);
    EXPECT_EQ(list.hidden().rowCount(), 8);
    EXPECT_EQ(titles(list), (QStringList{"a", "f1", "f2", "f3", "f4", "f5"}));
    // Six songs are in the list, so row 7 is the first free one. Inserting at row 8 would leave a
    // gap and is refused.
    EXPECT_FALSE(list.insertRow(8, QStringLiteral("/b.mkv"), QStringLiteral("b")));
    ASSERT_TRUE(list.moveRow(1, 6));
    EXPECT_EQ(titles(list), (QStringList{"f1", "f2", "f3", "f4", "f5", "a"}));
    EXPECT_EQ(list.selectedRow(), 6);
    // A move needs a filled row at its target, so the blank row 7 is no place to move to.
    EXPECT_FALSE(list.moveRow(6, 7));
}

}  // namespace
