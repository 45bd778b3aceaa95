#pragma once

#include <QTableView>

namespace reelvista::app {

// The play-list grid: whole rows selected, and a right click opens the menu without moving
// the selection. The main window sees its keys first. Tab leaves the grid for the next
// control instead of walking its cells.
class PlayListView : public QTableView {
    Q_OBJECT
  public:
    explicit PlayListView(QWidget* parent = nullptr);

    // The selected grid row (1-based), or 0.
    int selectedGridRow() const;
    void selectGridRow(int row);
    // Marks the row of the item that plays (0: none) and scrolls it into view, leaving the
    // user's selection alone.
    void markPlayingRow(int row);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace reelvista::app
