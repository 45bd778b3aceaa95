/*
 * Drives the play list through its edits and checks after them that the visible and the hidden
 * grid still agree. Most tests build a list with listOf, select a row, run one edit and hand the
 * result to expectRows, which reads both grids. The order matters, because removing and moving act
 * on the selected row and a successful add selects the row it made. Rows count from 1, since row 0
 * is the header, and nextListRow is the first blank row after the filled ones. The last part
 * follows row identities, which must stay with a song while its row number changes.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <set>
#include <vector>

#include "library/PlayList.h"

using reelvista::library::PlayList;

namespace {

QString path(const PlayList& list, int row, bool hidden = false) {
    return (hidden ? list.hidden() : list.visible()).cell(PlayList::PathColumn, row);
}
QString title(const PlayList& list, int row, bool hidden = false) {
    return (hidden ? list.hidden() : list.visible()).cell(PlayList::TitleColumn, row);
}
QString number(const PlayList& list, int row, bool hidden = false) {
    return (hidden ? list.hidden() : list.visible()).cell(PlayList::NumberColumn, row);
}

// Adds the paths one at a time, so the returned list has its last row selected. Tests that need
// another row must select it themselves.
PlayList listOf(int rows) {
    PlayList list;
    for (int i = 1; i <= rows; ++i)
        list.ADDtoList(QStringLiteral("/films/f%1.mkv").arg(i), true);
    return list;
}

// Both grids hold exactly the given paths, numbered from 1, followed by blank rows.
void expectRows(const PlayList& list, const QStringList& paths) {
    // The number column is checked only on filled rows. On the rows after them an empty path is
    // enough.
    for (bool hidden : {false, true}) {
        for (int row = 1; row <= paths.size(); ++row) {
            EXPECT_EQ(path(list, row, hidden), paths[row - 1]) << "row " << row;
            EXPECT_EQ(number(list, row, hidden), QString::number(row));
        }
        const auto& grid = hidden ? list.hidden() : list.visible();
        for (int row = paths.size() + 1; row < grid.rowCount(); ++row)
            EXPECT_TRUE(path(list, row, hidden).isEmpty()) << "row " << row;
    }
    EXPECT_EQ(list.nextListRow(), paths.size() + 1);
}

struct TitleCase {
    const char* path;
    const char* title;
};

class TitleRule : public ::testing::TestWithParam<TitleCase> {};

// Only the last dot of the last path part ends the name: "Some.Film.avi" gives "Some.Film", while
// the dot in the folder "v1.2" cuts nothing off "Clip". A name that starts with its only dot has
// nothing before it and gives an empty title, and so does a path with no separator at all.
TEST_P(TitleRule, NameWithoutExtension) {
    EXPECT_EQ(PlayList::titleOf(QString::fromUtf8(GetParam().path)),
              QString::fromUtf8(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(Paths, TitleRule,
                         ::testing::Values(TitleCase{"/Movies/Drama/Some.Film.avi", "Some.Film"},
                                           TitleCase{"/Movies/Drama/Clip", "Clip"},
                                           TitleCase{"/Movies/v1.2/Clip", "Clip"},
                                           TitleCase{"NoSeparator.avi", ""},
                                           TitleCase{"/Movies/.hidden", ""},
                                           TitleCase{"/电影/英雄.mkv", "英雄"},
                                           TitleCase{"/dvd/VIDEO_TS/VIDEO_TS.IFO", "VIDEO_TS"}));

// The smallest grid is the header and five blank rows, in both grids alike.
TEST(PlayList, StartsEmptyWithSixRows) {
    PlayList list;
    EXPECT_EQ(list.nextListRow(), 1);
    EXPECT_EQ(list.visible().rowCount(), 6);
    EXPECT_EQ(list.hidden().rowCount(), 6);
}

TEST(PlayList, FiveAddsLeaveOneBlankRowAndSelectTheLast) {
    PlayList list = listOf(5);
    expectRows(list, {"/films/f1.mkv", "/films/f2.mkv", "/films/f3.mkv", "/films/f4.mkv",
                      "/films/f5.mkv"});
    // Five songs no longer fit the starting six rows with a blank one to spare, so the grid has
    // grown to the header, five songs and one blank: 7.
    EXPECT_EQ(list.visible().rowCount(), 7);
    EXPECT_EQ(list.hidden().rowCount(), 7);
    EXPECT_EQ(list.selectedRow(), 5);
}

// The flag true takes the text as one single path and trims it at both ends. The title is made
// from the trimmed path and reaches both grids at once.
TEST(PlayList, OnePathIsTrimmedOfBlanksAndControls) {
    PlayList list;
    EXPECT_TRUE(list.ADDtoList(QStringLiteral("  /Films/A.mkv \t\r\n"), true));
    EXPECT_EQ(path(list, 1), QStringLiteral("/Films/A.mkv"));
    EXPECT_EQ(title(list, 1), QStringLiteral("A"));
    EXPECT_EQ(title(list, 1, true), QStringLiteral("A"));
}

// Each blank text is tried as a single path and as a list, since the two ways treat blanks
// differently. Row 1 is selected beforehand because an add that went wrong would move the
// selection.
TEST(PlayList, BlankTextAddsNothingAndKeepsSelection) {
    PlayList list = listOf(2);
    list.setSelectedRow(1);
    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral("\r\n\t")}) {
        EXPECT_FALSE(list.ADDtoList(blank, true));
        EXPECT_FALSE(list.ADDtoList(blank, false));
    }
    EXPECT_EQ(list.nextListRow(), 3);
    EXPECT_EQ(list.selectedRow(), 1);
}

TEST(PlayList, CrLfListAddsOneRowPerLine) {
    PlayList list;
    list.ADDtoList(QStringLiteral("/d/a.avi\r\n/d/b.avi\r\n"), false);
    expectRows(list, {"/d/a.avi", "/d/b.avi"});
    EXPECT_EQ(title(list, 1), QStringLiteral("a"));
    EXPECT_EQ(title(list, 2), QStringLiteral("b"));
    EXPECT_EQ(list.selectedRow(), 2);
}

// A list line keeps its leading blank, unlike a single path. The tail "ab\r" is not closed by a
// full CR LF and is dropped without making a row.
TEST(PlayList, CrLfListKeepsLinesUntrimmedAndIgnoresShortTail) {
    PlayList list;
    list.ADDtoList(QStringLiteral(" /d/a.avi\r\nab\r"), false);
    expectRows(list, {" /d/a.avi"});
}

// The row is filled and numbered although its title is empty. removeSelected refuses such a row
// and leaves the list unchanged, while clear still empties it.
TEST(PlayList, PathWithoutSeparatorHasNoTitleAndCannotBeRemoved) {
    PlayList list;
    list.ADDtoList(QStringLiteral("clip.avi"), true);
    EXPECT_TRUE(title(list, 1).isEmpty());
    list.setSelectedRow(1);
    EXPECT_FALSE(list.removeSelected());
    expectRows(list, {"clip.avi"});
    list.clear();
    expectRows(list, {});
}

TEST(PlayList, RemoveInTheMiddleRenumbersBothGrids) {
    PlayList list = listOf(3);
    list.setSelectedRow(2);
    EXPECT_TRUE(list.removeSelected());
    expectRows(list, {"/films/f1.mkv", "/films/f3.mkv"});
    // The selection keeps its row number, so it now stands on f3, which moved up into row 2.
    EXPECT_EQ(list.selectedRow(), 2);
}

// With two songs the first blank row is 3. Row 4 lies beyond it but inside the grid, so selecting
// it is possible and removing it must change nothing.
TEST(PlayList, RemoveOnEmptyRowDoesNothing) {
    PlayList list = listOf(2);
    list.setSelectedRow(4);
    EXPECT_FALSE(list.removeSelected());
    expectRows(list, {"/films/f1.mkv", "/films/f2.mkv"});
}

// The selection follows the song: f3 goes from row 3 to row 2 and row 2 stays selected, so a
// second call would move the same song again. The numbers in column 0 belong to the rows and do
// not travel.
TEST(PlayList, MoveUpSwapsTitleAndPathKeepsNumbers) {
    PlayList list = listOf(3);
    list.setSelectedRow(3);
    EXPECT_TRUE(list.moveSelectedUp());
    expectRows(list, {"/films/f1.mkv", "/films/f3.mkv", "/films/f2.mkv"});
    EXPECT_EQ(title(list, 2), QStringLiteral("f3"));
    EXPECT_EQ(list.selectedRow(), 2);
    EXPECT_TRUE(path(list, list.visible().rowCount() - 1).isEmpty());
}

struct NoMoveCase {
    const char* name;
    int rows;
    int selected;
    bool up;
};

// A move is refused when either of the two rows it would swap is the header or a blank row.
class NoMove : public ::testing::TestWithParam<NoMoveCase> {};

TEST_P(NoMove, LeavesTheListAsItIs) {
    const NoMoveCase& c = GetParam();
    PlayList list = listOf(c.rows);
    // The copy is taken before the refused move and serves as the expected state afterwards.
    const PlayList before = list;
    list.setSelectedRow(c.selected);
    EXPECT_FALSE(c.up ? list.moveSelectedUp() : list.moveSelectedDown());
    for (int row = 1; row < list.visible().rowCount(); ++row)
        EXPECT_EQ(path(list, row), path(before, row));
    // The selection must stay too, or a repeated key press at the edge of the list would wander
    // off the song.
    EXPECT_EQ(list.selectedRow(), c.selected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoMove,
                         ::testing::Values(NoMoveCase{"up_on_row_1", 3, 1, true},
                                           NoMoveCase{"up_on_empty_row", 3, 4, true},
                                           NoMoveCase{"down_on_last_row", 3, 3, false},
                                           NoMoveCase{"down_on_empty_row", 3, 4, false},
                                           NoMoveCase{"down_on_single_row", 1, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayList, MoveDownSwapsWithNextRow) {
    PlayList list = listOf(3);
    list.setSelectedRow(1);
    EXPECT_TRUE(list.moveSelectedDown());
    expectRows(list, {"/films/f2.mkv", "/films/f1.mkv", "/films/f3.mkv"});
    EXPECT_EQ(list.selectedRow(), 2);
}

// Twenty songs need 22 rows with the header and one blank. Clearing shrinks both grids to their
// starting six rows instead of only blanking them, and the next song goes into row 1 again.
TEST(PlayList, ClearAfterTwentyRowsResetsBothGrids) {
    PlayList list = listOf(20);
    EXPECT_EQ(list.visible().rowCount(), 22);
    list.clear();
    EXPECT_EQ(list.nextListRow(), 1);
    EXPECT_EQ(list.visible().rowCount(), 6);
    EXPECT_EQ(list.hidden().rowCount(), 6);
    expectRows(list, {});
    list.ADDtoList(QStringLiteral("/films/new.mkv"), true);
    expectRows(list, {"/films/new.mkv"});
}

// setTitle writes the visible grid only. The hidden one keeps the title made from the path until
// GQList_TB2 copies the visible grid over, so a caller that sets titles has to copy afterwards.
TEST(PlayList, CallerTitleReachesHiddenGridAfterCopy) {
    PlayList list = listOf(1);
    list.setTitle(1, QStringLiteral("图书馆标题"));
    EXPECT_EQ(title(list, 1, true), QStringLiteral("f1"));
    list.GQList_TB2();
    EXPECT_EQ(title(list, 1, true), QStringLiteral("图书馆标题"));
}

// The answer 0 means that nothing can be played. It cannot be mistaken for a song, because row 0
// is the header.
TEST(PlayList, PlayNowNeedsAFilledSelectedRow) {
    PlayList empty;
    empty.setSelectedRow(1);
    EXPECT_EQ(empty.playableSelectedRow(), 0);
    PlayList list = listOf(3);
    list.setSelectedRow(2);
    EXPECT_EQ(list.playableSelectedRow(), 2);
    list.setSelectedRow(4);
    EXPECT_EQ(list.playableSelectedRow(), 0);
}

}  // namespace

namespace {

// Each row's identity, visible grid and hidden grid alike, checked to agree.
std::vector<quint64> ids(const PlayList& list) {
    std::vector<quint64> out;
    for (int row = 1; row < list.nextListRow(); ++row) {
        EXPECT_EQ(list.rowId(row), list.hidden().rowId(row)) << row;
        out.push_back(list.rowId(row));
    }
    return out;
}

// Every step works on the list the step before left, so the order of the steps is part of the
// test. start[0] to start[3] are the identities of f1 to f4 and name the songs in all the
// comparisons.
TEST(PlayListRowIds, EachRowKeepsItsIdentityThroughEveryEdit) {
    PlayList list = listOf(4);
    const std::vector<quint64> start = ids(list);
    ASSERT_EQ(start.size(), 4u);
    EXPECT_EQ(std::set<quint64>(start.begin(), start.end()).size(), 4u) << "identities differ";
    // 0 stands for no row, which is why rowOf(0) answers 0 further down.
    for (quint64 id : start)
        EXPECT_NE(id, 0u);

    list.setSelectedRow(2);
    ASSERT_TRUE(list.removeSelected());
    EXPECT_EQ(ids(list), (std::vector<quint64>{start[0], start[2], start[3]}));
    list.setSelectedRow(3);
    ASSERT_TRUE(list.moveSelectedUp());
    EXPECT_EQ(ids(list), (std::vector<quint64>{start[0], start[3], start[2]}));
    // No row is selected anew here: moving up has left row 2 selected, so moving down undoes the
    // swap.
    ASSERT_TRUE(list.moveSelectedDown());
    EXPECT_EQ(ids(list), (std::vector<quint64>{start[0], start[2], start[3]}));
    // Row 3 goes to row 1 and the rows between shift down by one: f1, f3, f4 becomes f4, f1, f3.
    ASSERT_TRUE(list.moveRow(3, 1));
    EXPECT_EQ(ids(list), (std::vector<quint64>{start[3], start[0], start[2]}));
    ASSERT_TRUE(list.insertRow(2, QStringLiteral("/films/new.mkv"), QStringLiteral("new")));
    const std::vector<quint64> after = ids(list);
    EXPECT_EQ(after[0], start[3]);
    EXPECT_EQ(after[2], start[0]);
    EXPECT_EQ(after[3], start[2]);
    EXPECT_EQ(std::count(start.begin(), start.end(), after[1]), 0) << "a new row, a new identity";
    // Inserting at row 2 has pushed f1 to row 3 and f3 to row 4. The identity of f2, removed at
    // the start, finds no row and gives 0.
    EXPECT_EQ(list.rowOf(start[2]), 4);
    EXPECT_EQ(list.rowOf(start[1]), 0) << "removed";
    EXPECT_EQ(list.rowOf(0), 0);

    // A cleared list gives its old identities to no new row.
    list.clear();
    EXPECT_EQ(list.rowOf(start[0]), 0);
    list.ADDtoList(QStringLiteral("/films/again.mkv"), true);
    EXPECT_EQ(std::count(start.begin(), start.end(), list.rowId(1)), 0);
}

}  // namespace
