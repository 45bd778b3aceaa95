#pragma once

#include <QString>

#include <array>
#include <vector>

namespace reelvista::library {

// A table of text cells with three columns; row 0 is the header row.
class StringGrid {
  public:
    static constexpr int kColumns = 3;

    explicit StringGrid(int rowCount) { setRowCount(rowCount); }

    int rowCount() const { return static_cast<int>(rows_.size()); }
    void setRowCount(int rowCount) { rows_.resize(static_cast<std::size_t>(rowCount)); }

    const QString& cell(int column, int row) const { return rows_.at(row).at(column); }
    void setCell(int column, int row, const QString& text) { rows_.at(row).at(column) = text; }
    void clearRow(int row) { rows_.at(row) = {}; }

  private:
    std::vector<std::array<QString, kColumns>> rows_;
};

}  // namespace reelvista::library
