#pragma once

#include <QLabel>

namespace reelvista::app {

// The title of the item that plays, on one line: a title too long for the label ends in "…",
// and the whole title is its tooltip. text() keeps the whole title.
class TitleLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TitleLabel(const QString& text, QWidget* parent = nullptr);

    void showTitle(const QString& title, Qt::Alignment alignment);
    // The text as it is drawn now.
    QString shownText() const;

    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace reelvista::app
