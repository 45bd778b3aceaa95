#pragma once

#include <QTableView>

#include <functional>

namespace reelvista::library {

// The play-list grid: whole rows selected, a right click opens the menu without moving
// the selection, and keys are offered to the owner before the grid handles them.
class PlayListView : public QTableView {
    Q_OBJECT
  public:
    explicit PlayListView(QWidget* parent = nullptr);

    // The selected grid row (1-based), or 0.
    int selectedGridRow() const;
    void selectGridRow(int row);

    // Asked with every key press while the grid has the focus; true consumes the key.
    std::function<bool(QKeyEvent*)> keyFilter;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace reelvista::library
