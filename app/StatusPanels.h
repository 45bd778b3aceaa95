#pragma once

#include <QLabel>
#include <QWidget>

#include <array>

namespace reelvista::app {

// The four panels of the main window's status bar: 0 the state word, 1 the current path,
// 2 the library progress bar, 3 the playing time.
class StatusPanels : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kPanels = 4;

    explicit StatusPanels(QWidget* parent = nullptr);

    QString text(int panel) const { return labels_.at(panel)->text(); }
    void setText(int panel, const QString& text) { labels_.at(panel)->setText(text); }
    int width(int panel) const { return widths_.at(panel); }
    void setWidth(int panel, int width);

    // The frame of panel 2, which holds the library progress bar.
    QWidget* progressPanel() const { return labels_.at(2); }

    // A notice about the library beside panel 1, which gives it the room it takes; an empty
    // text takes it away. The details show as its tool tip.
    void setNotice(const QString& text, const QString& details);
    QString notice() const;

  private:
    void applyWidth(int panel);

    std::array<QLabel*, kPanels> labels_{};
    std::array<int, kPanels> widths_{};
    QLabel* notice_ = nullptr;
};

}  // namespace reelvista::app
