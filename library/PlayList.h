#pragma once

#include <QString>

#include "library/StringGrid.h"

namespace reelvista::library {

// The play list: the visible grid the user edits and its compacted, renumbered copy that
// the player reads. Columns: 0 the row number, 1 the title, 2 the path. Filled rows of the
// visible grid are always 1 … NextListRow − 1, and at least one blank row follows them.
class PlayList {
  public:
    enum Column { NumberColumn = 0, TitleColumn = 1, PathColumn = 2 };
    static constexpr int kInitialRowCount = 6;

    PlayList();

    const StringGrid& visible() const { return epGrid_List_; }
    const StringGrid& hidden() const { return StringGrid1_; }
    int nextListRow() const { return NextListRow_; }
    int filledRows() const { return NextListRow_ - 1; }

    // The selected row of the visible grid (1-based; 0 when nothing is selected).
    int selectedRow() const { return selectedRow_; }
    void setSelectedRow(int row) { selectedRow_ = row; }

    // Header texts of the three columns (row 0 of the visible grid).
    void setHeaders(const QString& number, const QString& title, const QString& path);

    // Appends one path (onePath) or a CR LF list of paths, then copies to the hidden grid
    // and selects the last row added. Blank text, and blank lines of a list, add nothing;
    // returns whether rows were added.
    bool ADDtoList(const QString& text, bool onePath);

    // Overwrites the title of a visible row; the caller copies to the hidden grid after.
    void setTitle(int row, const QString& title);

    void GQList_TB2();  // visible → hidden, compacted and renumbered
    void GQList_TB1();  // hidden → visible, compacted and renumbered

    // Puts a path in at a row from 1 to NextListRow, the rows from there on moving down by one,
    // and selects it. A blank path adds nothing; returns whether the row went in.
    bool insertRow(int row, const QString& path, const QString& title);
    // Moves a filled row to another filled row's place, the rows between shifting by one, and
    // selects it there; the numbers stay in order.
    bool moveRow(int from, int to);

    void clear();
    bool removeSelected();
    bool moveSelectedUp();
    bool moveSelectedDown();

    // Each row added gets an identity of its own that stays with it wherever it moves; a copy
    // made by "play next" is a row of its own. 0 for a blank row.
    quint64 rowId(int row) const { return epGrid_List_.rowId(row); }
    // The filled row of the visible grid with that identity, or 0.
    int rowOf(quint64 id) const;

    // The row "play now" starts, or 0 when the selected row cannot be played.
    int playableSelectedRow() const;

    // The title rule: the file name after the last separator, without its extension.
    static QString titleOf(const QString& path);

  private:
    void ensureCapacity(int row);
    void writeRow(int row, const QString& path);
    void swapRows(int a, int b);

    StringGrid epGrid_List_;
    StringGrid StringGrid1_;
    int NextListRow_ = 1;
    int selectedRow_ = 1;
    quint64 lastRowId_ = 0;
};

// Text with leading and trailing blanks and control characters removed.
QString trimBlanksAndControls(const QString& text);

}  // namespace reelvista::library
