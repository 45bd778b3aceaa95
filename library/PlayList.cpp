/*
 * Keeps a play list as text rows in two grids. Edits change epGrid_List_ first, then GQList_TB2()
 * rebuilds StringGrid1_ from it; setTitle() and swapRows() leave that call to their caller.
 * NextListRow_ is the first blank row and moves with each row added or removed. A new row needs
 * ensureCapacity() before writeRow(), because the grid's checked access throws on a row that is
 * not there.
 */
#include "library/PlayList.h"

#include <QDir>

namespace reelvista::library {

namespace {

bool isBlankOrControl(QChar c) {
    return c.unicode() <= 0x20;
}

// Copies the filled rows of one grid into the other, numbered 1, 2, 3 … .
void compactInto(const StringGrid& from, StringGrid& to, bool trimTest) {
    // The target is emptied before the source is read, so the two must be different grids. Row 0
    // keeps its headers.
    for (int row = 1; row < to.rowCount(); ++row)
        to.clearRow(row);
    int k = 0;
    for (int row = 1; row < from.rowCount(); ++row) {
        const QString& path = from.cell(PlayList::PathColumn, row);
        // GQList_TB2() also drops paths made of blanks alone; for GQList_TB1() the empty test is
        // enough, since rows of the hidden grid have passed the stricter one.
        const bool filled = trimTest ? !trimBlanksAndControls(path).isEmpty() : !path.isEmpty();
        if (!filled)
            continue;
        // k counts filled rows only: with paths in rows 1 and 3, row 3 lands in row 2 and is
        // numbered 2.
        ++k;
        if (k >= to.rowCount())
            to.setRowCount(k + 1);
        to.setCell(PlayList::NumberColumn, k, QString::number(k));
        to.setCell(PlayList::TitleColumn, k, from.cell(PlayList::TitleColumn, row));
        to.setCell(PlayList::PathColumn, k, path);
        to.setRowId(k, from.rowId(row));
    }
}

}  // namespace

QString trimBlanksAndControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text[begin]))
        ++begin;
    while (end > begin && isBlankOrControl(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

PlayList::PlayList() : epGrid_List_(kInitialRowCount), StringGrid1_(kInitialRowCount) {}

void PlayList::setHeaders(const QString& number, const QString& title, const QString& path) {
    epGrid_List_.setCell(NumberColumn, 0, number);
    epGrid_List_.setCell(TitleColumn, 0, title);
    epGrid_List_.setCell(PathColumn, 0, path);
}

QString PlayList::titleOf(const QString& path) {
    const qsizetype separator = path.lastIndexOf(QDir::separator());
    if (separator < 0)
        return {};
    const QString name = path.mid(separator + 1);
    // Only the last dot cuts, so "/m/a.b.mkv" gives "a.b"; a name without a dot stays whole.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

void PlayList::ensureCapacity(int row) {
    // Room for the row and a blank one after it: row 5 in a grid of 6 rows grows it to 7, rows 0
    // to 6.
    if (epGrid_List_.rowCount() < row + 2)
        epGrid_List_.setRowCount(row + 2);
    StringGrid1_.setRowCount(epGrid_List_.rowCount());
}

void PlayList::writeRow(int row, const QString& path) {
    epGrid_List_.setCell(PathColumn, row, path);
    epGrid_List_.setCell(NumberColumn, row, QString::number(row));
    epGrid_List_.setCell(TitleColumn, row, titleOf(path));
    // Counting from 1 keeps 0 for blank rows. clear() does not reset the counter, so an identity
    // kept from an earlier list matches no new row.
    epGrid_List_.setRowId(row, ++lastRowId_);
}

bool PlayList::ADDtoList(const QString& text, bool onePath) {
    if (trimBlanksAndControls(text).isEmpty())
        return false;
    const int firstRow = NextListRow_;
    if (onePath) {
        ensureCapacity(NextListRow_);
        writeRow(NextListRow_, trimBlanksAndControls(text));
        ++NextListRow_;
    } else {
        QString remaining = text;
        while (remaining.size() > 3) {
            const qsizetype cr = remaining.indexOf(u'\r');
            const QString line = cr < 0 ? remaining : remaining.left(cr);
            // Takes off the line and its CR LF: a first line of 8 characters removes 10. On the
            // last line the count passes the end, and remove() just empties the text.
            remaining.remove(0, line.size() + 2);
            // A blank line would make a row that the hidden grid drops, and the two grids and
            // NextListRow would no longer agree.
            if (trimBlanksAndControls(line).isEmpty())
                continue;
            ensureCapacity(NextListRow_);
            writeRow(NextListRow_, line);
            ++NextListRow_;
        }
    }
    if (NextListRow_ == firstRow)
        return false;
    GQList_TB2();
    selectedRow_ = NextListRow_ - 1;
    return true;
}

void PlayList::setTitle(int row, const QString& title) {
    epGrid_List_.setCell(TitleColumn, row, title);
}

void PlayList::GQList_TB2() {
    compactInto(epGrid_List_, StringGrid1_, true);
}

void PlayList::GQList_TB1() {
    compactInto(StringGrid1_, epGrid_List_, false);
}

bool PlayList::insertRow(int row, const QString& path, const QString& title) {
    const QString trimmed = trimBlanksAndControls(path);
    if (trimmed.isEmpty() || row < 1 || row > NextListRow_)
        return false;
    ensureCapacity(NextListRow_);
    // Works from the bottom up, so each row is copied before it is overwritten. With row equal to
    // NextListRow_ nothing shifts and the path is appended.
    for (int r = NextListRow_; r > row; --r) {
        epGrid_List_.setCell(TitleColumn, r, epGrid_List_.cell(TitleColumn, r - 1));
        epGrid_List_.setCell(PathColumn, r, epGrid_List_.cell(PathColumn, r - 1));
        epGrid_List_.setCell(NumberColumn, r, QString::number(r));
        epGrid_List_.setRowId(r, epGrid_List_.rowId(r - 1));
    }
    writeRow(row, trimmed);
    // Comes after writeRow(), which has set a title derived from the path.
    setTitle(row, title);
    ++NextListRow_;
    GQList_TB2();
    selectedRow_ = row;
    return true;
}

bool PlayList::moveRow(int from, int to) {
    const int last = NextListRow_ - 1;
    if (from < 1 || from > last || to < 1 || to > last || from == to)
        return false;
    const QString title = epGrid_List_.cell(TitleColumn, from);
    const QString path = epGrid_List_.cell(PathColumn, from);
    const quint64 id = epGrid_List_.rowId(from);
    const int step = from < to ? 1 : -1;
    // Moving 2 to 4 in A B C D puts C in row 2 and D in row 3; B then goes into row 4. The number
    // column is not touched, so it stays in order.
    for (int r = from; r != to; r += step) {
        epGrid_List_.setCell(TitleColumn, r, epGrid_List_.cell(TitleColumn, r + step));
        epGrid_List_.setCell(PathColumn, r, epGrid_List_.cell(PathColumn, r + step));
        epGrid_List_.setRowId(r, epGrid_List_.rowId(r + step));
    }
    epGrid_List_.setCell(TitleColumn, to, title);
    epGrid_List_.setCell(PathColumn, to, path);
    epGrid_List_.setRowId(to, id);
    GQList_TB2();
    selectedRow_ = to;
    return true;
}

void PlayList::clear() {
    NextListRow_ = 1;
    for (int row = 1; row < epGrid_List_.rowCount(); ++row)
        epGrid_List_.clearRow(row);
    GQList_TB2();
    epGrid_List_.setRowCount(kInitialRowCount);
    StringGrid1_.setRowCount(kInitialRowCount);
    // A selection within the starting rows is kept; one past them would name a row that is gone.
    if (selectedRow_ >= kInitialRowCount)
        selectedRow_ = 1;
}

bool PlayList::removeSelected() {
    const int row = selectedRow_;
    if (row < 1 || row >= epGrid_List_.rowCount())
        return false;
    if (epGrid_List_.cell(TitleColumn, row).isEmpty())
        return false;
    epGrid_List_.clearRow(row);
    --NextListRow_;
    // The round trip through the hidden grid closes the gap: clearing row 2 of A B C leaves A and
    // C, which come back as rows 1 and 2. selectedRow_ stays, so it now names the row that
    // followed.
    GQList_TB2();
    GQList_TB1();
    return true;
}

// Title, path and identity change places; the numbers belong to the rows and stay. The caller sets
// the selection and updates the hidden grid.
void PlayList::swapRows(int a, int b) {
    for (int column : {TitleColumn, PathColumn}) {
        const QString scratch = epGrid_List_.cell(column, a);
        epGrid_List_.setCell(column, a, epGrid_List_.cell(column, b));
        epGrid_List_.setCell(column, b, scratch);
    }
    const quint64 id = epGrid_List_.rowId(a);
    epGrid_List_.setRowId(a, epGrid_List_.rowId(b));
    epGrid_List_.setRowId(b, id);
}

bool PlayList::moveSelectedUp() {
    const int row = selectedRow_;
    if (row <= 1 || row >= epGrid_List_.rowCount())
        return false;
    if (epGrid_List_.cell(PathColumn, row).isEmpty())
        return false;
    swapRows(row, row - 1);
    selectedRow_ = row - 1;
    GQList_TB2();
    return true;
}

bool PlayList::moveSelectedDown() {
    const int row = selectedRow_;
    // The last filled row stays put, since a swap with the blank row below it would leave a gap.
    if (row < 1 || row >= NextListRow_ - 1 || row > epGrid_List_.rowCount() - 3)
        return false;
    if (epGrid_List_.cell(PathColumn, row).isEmpty())
        return false;
    swapRows(row, row + 1);
    selectedRow_ = row + 1;
    GQList_TB2();
    return true;
}

int PlayList::rowOf(quint64 id) const {
    if (id == 0)
        return 0;
    for (int row = 1; row < NextListRow_ && row < epGrid_List_.rowCount(); ++row)
        if (epGrid_List_.rowId(row) == id)
            return row;
    return 0;
}

int PlayList::playableSelectedRow() const {
    // Row 0 holds the headers, so 0 can stand for "no row".
    const int row = selectedRow_;
    if (NextListRow_ <= 1 || row < 1 || row >= epGrid_List_.rowCount())
        return 0;
    return epGrid_List_.cell(PathColumn, row).isEmpty() ? 0 : row;
}

}  // namespace reelvista::library
