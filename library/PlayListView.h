#pragma once

#include <QTableView>

namespace reelvista::library {

// The play-list grid: whole rows selected, and a right click opens the menu without moving
// the selection. The main window sees its keys first.
class PlayListView : public QTableView {
    Q_OBJECT
  public:
    explicit PlayListView(QWidget* parent = nullptr);

    // The selected grid row (1-based), or 0.
    int selectedGridRow() const;
    void selectGridRow(int row);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace reelvista::library
