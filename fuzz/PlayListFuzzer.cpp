// The play list under any sequence of the user's edits and of added texts (a handed-over
// name, a dialog's file list): the visible grid stays compact, the hidden grid is its copy,
// and the titles follow the title rule.
#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "library/PlayList.h"

using reelvista::fuzz::printable;
using reelvista::library::PlayList;
using reelvista::library::StringGrid;
using reelvista::library::trimBlanksAndControls;

namespace {

// ConsumeEnum draws from 0 up to kMaxValue, so the values must stay without gaps and kMaxValue
// must name the last one. An edit added after Clear without moving it would not be drawn.
enum class Edit { AddOne, AddList, Select, Remove, Up, Down, Clear, kMaxValue = Clear };

// The title is the name after the last separator, cut at its last full stop. With "/" as
// separator, "/a/b.c.mp3" has the name "b.c.mp3" and must have the title "b.c".
void checkTitleRule(const QString& path) {
    const QString title = PlayList::titleOf(path);
    const qsizetype separator = path.lastIndexOf(QDir::separator());
    // Without a separator the title must be empty, even for a text such as "song.mp3" that looks
    // like a file name.
    if (separator < 0) {
        FUZZ_CHECK(title.isEmpty(), "a path without a separator has the title %s",
                   printable(title).constData());
        return;
    }
    const QString name = path.mid(separator + 1);
    FUZZ_CHECK(name.startsWith(title), "title %s is not the start of %s",
               printable(title).constData(), printable(name).constData());
    FUZZ_CHECK(title == name || name.mid(title.size()).startsWith(QLatin1Char('.')),
               "title %s of %s does not end at a full stop", printable(title).constData(),
               printable(name).constData());
    // The offset steps over the full stop that ends the title. For "b.c.mp3" a title of "b" would
    // leave "c.mp3", which still holds a full stop, and fail.
    FUZZ_CHECK(!name.mid(title.size() + 1).contains(QLatin1Char('.')) || title == name,
               "title %s of %s ends before the last full stop", printable(title).constData(),
               printable(name).constData());
}

// The path alone decides whether a row is filled; a row with only a number or a title counts as
// blank.
bool filled(const StringGrid& grid, int row) {
    return !trimBlanksAndControls(grid.cell(PlayList::PathColumn, row)).isEmpty();
}

// These rules must hold between any two edits. nextListRow() is the first blank row: with two
// songs it is 3, rows 1 and 2 are filled and row 3 onwards is blank.
void checkGrids(const PlayList& list) {
    const StringGrid& visible = list.visible();
    const StringGrid& hidden = list.hidden();
    const int next = list.nextListRow();
    FUZZ_CHECK(next >= 1, "NextListRow %d", next);
    FUZZ_CHECK(visible.rowCount() >= PlayList::kInitialRowCount, "%d rows", visible.rowCount());
    FUZZ_CHECK(hidden.rowCount() == visible.rowCount(), "hidden %d rows, visible %d",
               hidden.rowCount(), visible.rowCount());
    // The comparison is strict because row `next` itself must exist, ready for the next path.
    FUZZ_CHECK(next < visible.rowCount(), "no blank row after the last: %d of %d rows", next,
               visible.rowCount());
    // Filled rows are 1 … NextListRow − 1, numbered, and the hidden grid holds the same.
    for (int row = 1; row < visible.rowCount(); ++row) {
        // Checked in both directions: a blank row before `next` is a gap, and a filled one from
        // `next` on is a leftover that the count has lost.
        const bool expectFilled = row < next;
        FUZZ_CHECK(filled(visible, row) == expectFilled, "visible row %d of %d is %s", row,
                   next - 1, expectFilled ? "blank" : "filled");
        FUZZ_CHECK(filled(hidden, row) == expectFilled, "hidden row %d of %d is %s", row, next - 1,
                   expectFilled ? "blank" : "filled");
        if (!expectFilled)
            continue;
        // The number is the row's present position, so removing or moving a row has to renumber
        // the rows it shifts.
        FUZZ_CHECK(visible.cell(PlayList::NumberColumn, row) == QString::number(row) &&
                       hidden.cell(PlayList::NumberColumn, row) == QString::number(row),
                   "row %d is numbered %s", row,
                   printable(visible.cell(PlayList::NumberColumn, row)).constData());
        for (int column : {PlayList::TitleColumn, PlayList::PathColumn})
            FUZZ_CHECK(visible.cell(column, row) == hidden.cell(column, row),
                       "row %d column %d differs", row, column);
        // Each filled row has an identity of its own, the same in both grids, found again.
        FUZZ_CHECK(visible.rowId(row) != 0 && visible.rowId(row) == hidden.rowId(row),
                   "row %d has the identities %llu and %llu", row,
                   static_cast<unsigned long long>(visible.rowId(row)),
                   static_cast<unsigned long long>(hidden.rowId(row)));
        // rowOf gives one row for an identity, so two rows sharing one would fail here for at
        // least one of them.
        FUZZ_CHECK(list.rowOf(visible.rowId(row)) == row, "row %d is found at %d", row,
                   list.rowOf(visible.rowId(row)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    PlayList list;
    // The list starts empty for each input, so a failure depends on these bytes alone. The loop
    // stops when they run out, since the provider would then only give AddOne with an empty text.
    for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeEnum<Edit>()) {
            case Edit::AddOne: {
                const QString text = QString::fromStdString(input.ConsumeRandomLengthString(40));
                // The first blank row now is where the new path has to land.
                const int before = list.nextListRow();
                const bool added = list.ADDtoList(text, true);
                // Added exactly when something is left after trimming: a text of spaces alone must
                // be refused. With true as the second argument the whole text is one path, even
                // with a line break inside it.
                FUZZ_CHECK(added == !trimBlanksAndControls(text).isEmpty(), "added %d", added);
                if (added) {
                    const QString path = trimBlanksAndControls(text);
                    FUZZ_CHECK(list.nextListRow() == before + 1, "one path added %d rows",
                               list.nextListRow() - before);
                    FUZZ_CHECK(
                        list.visible().cell(PlayList::PathColumn, before) == path,
                        "path %s stored as %s", printable(path).constData(),
                        printable(list.visible().cell(PlayList::PathColumn, before)).constData());
                    // The new row becomes the selected one, so a Remove or a move that follows
                    // directly acts on it.
                    FUZZ_CHECK(list.selectedRow() == before, "row %d selected", list.selectedRow());
                    checkTitleRule(path);
                }
                break;
            }
            case Edit::AddList: {
                // A dialog's file list: names each followed by CR LF.
                QString text;
                // How many rows this adds is not predicted, because a random name can be blank or
                // contain a line break itself. checkGrids judges the result.
                const int names = input.ConsumeIntegralInRange(0, 4);
                for (int i = 0; i < names; ++i)
                    text += QString::fromStdString(input.ConsumeRandomLengthString(30)) +
                            QStringLiteral("\r\n");
                list.ADDtoList(text, false);
                break;
            }
            case Edit::Select:
                // The range goes past both ends on purpose: rows run from 0 to rowCount() - 1, and
                // the edits that follow must keep the grids in order whatever was asked for here.
                list.setSelectedRow(
                    input.ConsumeIntegralInRange(-1, list.visible().rowCount() + 1));
                break;
            case Edit::Remove: {
                const int before = list.nextListRow();
                // A removal that reports success must take away exactly one row.
                if (list.removeSelected())
                    FUZZ_CHECK(list.nextListRow() == before - 1, "remove left %d rows",
                               list.nextListRow() - 1);
                break;
            }
            case Edit::Up:
                list.moveSelectedUp();
                break;
            // The last filled row must not change places with the blank one below it: with two
            // songs that would leave row 2 blank while nextListRow() is 3, which checkGrids
            // reports.
            case Edit::Down:
                list.moveSelectedDown();
                break;
            case Edit::Clear:
                list.clear();
                // Clearing also shrinks a grid that has grown back to its initial row count;
                // blanking the rows is not enough.
                FUZZ_CHECK(list.nextListRow() == 1 &&
                               list.visible().rowCount() == PlayList::kInitialRowCount,
                           "clear left %d rows", list.visible().rowCount());
                break;
        }
        // Checked after each edit, so that a failure points at the edit that broke the list.
        checkGrids(list);
    }
    return 0;
}
