#pragma once

#include <QIcon>
#include <QStandardItem>
#include <QString>

namespace reelvista::app {

// The item role that holds a node's movie index: its position in the movie lists for a
// movie, −1 for a genre or an artist.
inline constexpr int kMovieIndexRole = Qt::UserRole + 1;

// A node of the library tree: a genre, an artist or a movie. It keeps its text, picture and
// movie index in members of its own instead of a list of item data per node, which is what
// keeps a tree of 100,000 movies fast to build and small. Its text cannot be edited.
class LibraryTreeNode : public QStandardItem {
  public:
    static constexpr int kType = QStandardItem::UserType + 1;

    LibraryTreeNode(QString text, QIcon icon, int movieIndex);

    QVariant data(int role = Qt::UserRole + 1) const override;
    void setData(const QVariant& value, int role = Qt::UserRole + 1) override;
    QStandardItem* clone() const override;
    int type() const override { return kType; }

  private:
    LibraryTreeNode(const LibraryTreeNode& other) = default;

    QString text_;
    QIcon icon_;
    int movieIndex_;
};

}  // namespace reelvista::app
