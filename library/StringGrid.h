#pragma once

#include <QString>

#include <array>
#include <vector>

namespace reelvista::library {

// A table of text cells with three columns; row 0 is the header row. Each row also carries an
// identity that is not shown: it goes where the row's cells go, so that a row can be found again
// after rows before it were removed or moved; 0 for a blank row.
class StringGrid {
  public:
    static constexpr int kColumns = 3;

    explicit StringGrid(int rowCount) { setRowCount(rowCount); }

    int rowCount() const { return static_cast<int>(rows_.size()); }
    void setRowCount(int rowCount) { rows_.resize(static_cast<std::size_t>(rowCount)); }

    const QString& cell(int column, int row) const { return rows_.at(row).cells.at(column); }
    void setCell(int column, int row, const QString& text) {
        rows_.at(row).cells.at(column) = text;
    }
    quint64 rowId(int row) const { return rows_.at(row).id; }
    void setRowId(int row, quint64 id) { rows_.at(row).id = id; }
    void clearRow(int row) { rows_.at(row) = {}; }

  private:
    struct Row {
        std::array<QString, kColumns> cells;
        quint64 id = 0;
    };
    std::vector<Row> rows_;
};

}  // namespace reelvista::library
