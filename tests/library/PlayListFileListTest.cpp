// A CR LF list of paths with blank lines in it: the blank lines make no rows, so the visible
// grid stays compact and agrees with the hidden grid the player reads.
#include <gtest/gtest.h>

#include <QStringList>

#include "library/PlayList.h"

namespace reelvista::library {
namespace {

// One list text and the rows it must give. The paths are compared exactly, so blanks inside a kept
// line count.
struct FileListCase {
    const char* name;
    QString text;
    QStringList paths;
};

void PrintTo(const FileListCase& c, std::ostream* out) {
    *out << c.name;
}

class PlayListFileList : public ::testing::TestWithParam<FileListCase> {};

// The list starts with one row, so each case also shows that a pasted list is appended after what
// is there and never replaces it.
TEST_P(PlayListFileList, BlankLinesMakeNoRows) {
    const FileListCase& c = GetParam();
    PlayList list;
    list.ADDtoList(QStringLiteral("/films/first.mkv"), true);
    EXPECT_TRUE(list.ADDtoList(c.text, false));

    const QStringList expected = QStringList{QStringLiteral("/films/first.mkv")} + c.paths;
    // With EmptyLineBetween, expected holds first, a and b: three rows, the next free row is 4 and
    // the selection stands on row 3, the last one added.
    EXPECT_EQ(list.nextListRow(), expected.size() + 1);
    EXPECT_EQ(list.selectedRow(), expected.size());
    // Row 0 is the header. The loop runs past the filled rows to the end of the grid, so a blank
    // row left anywhere would show as a shifted path.
    for (int row = 1; row < list.visible().rowCount(); ++row) {
        const QString want = row <= expected.size() ? expected[row - 1] : QString();
        EXPECT_EQ(list.visible().cell(PlayList::PathColumn, row), want) << "visible row " << row;
        EXPECT_EQ(list.hidden().cell(PlayList::PathColumn, row), want) << "hidden row " << row;
        EXPECT_EQ(list.visible().cell(PlayList::NumberColumn, row),
                  want.isEmpty() ? QString() : QString::number(row));
    }

    // Removing the last row leaves the rest where it was.
    list.setSelectedRow(list.nextListRow() - 1);
    // For three rows this removes row 3, so the next free row drops from 4 to 3 and row 2 must
    // still hold the second path.
    EXPECT_TRUE(list.removeSelected());
    EXPECT_EQ(list.nextListRow(), expected.size());
    EXPECT_EQ(list.hidden().cell(PlayList::PathColumn, expected.size() - 1),
              expected.at(expected.size() - 2));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PlayListFileList,
    ::testing::Values(
        FileListCase{"EmptyFirstLine", QStringLiteral("\r\n/d/a.avi\r\n"), {"/d/a.avi"}},
        FileListCase{"EmptyLineBetween",
                     QStringLiteral("/d/a.avi\r\n\r\n/d/b.avi\r\n"),
                     {"/d/a.avi", "/d/b.avi"}},
        FileListCase{"BlanksAndControls",
                     QStringLiteral("/d/a.avi\r\n \t\x01 \r\n/d/b.avi\r\n"),
                     {"/d/a.avi", "/d/b.avi"}},
        FileListCase{"LineKeptUntrimmed", QStringLiteral("\r\n /d/a.avi \r\n"), {" /d/a.avi "}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tail "ab" has no CR LF after it and makes no row either. The call therefore returns false
// and the selection stays on row 1 instead of jumping to a new last row.
TEST(PlayListFileList, OnlyBlankLinesAddNothing) {
    PlayList list;
    list.ADDtoList(QStringLiteral("/films/first.mkv"), true);
    list.ADDtoList(QStringLiteral("/films/second.mkv"), true);
    list.setSelectedRow(1);
    EXPECT_FALSE(list.ADDtoList(QStringLiteral("\r\n\t\r\nab"), false));
    EXPECT_EQ(list.nextListRow(), 3);
    EXPECT_EQ(list.selectedRow(), 1);
    EXPECT_TRUE(list.visible().cell(PlayList::PathColumn, 3).isEmpty());
}

}  // namespace
}  // namespace reelvista::library
