/*
 * A tree item that keeps its text, icon and movie number in members and leaves other roles to
 * QStandardItem. Views and models reach them through data() and setData() as with a plain item.
 */
#include "app/LibraryTreeNode.h"

namespace reelvista::app {

namespace {

// The role under which QStandardItem keeps its flags.
constexpr int kFlagsRole = Qt::UserRole - 1;
constexpr Qt::ItemFlags kReadOnlyFlags =
    Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;

}  // namespace

LibraryTreeNode::LibraryTreeNode(QString text, QIcon icon, int movieIndex)
    : text_(std::move(text)), icon_(std::move(icon)), movieIndex_(movieIndex) {}

QVariant LibraryTreeNode::data(int role) const {
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return text_;
        case Qt::DecorationRole:
            return icon_;
        case kMovieIndexRole:
            return movieIndex_;
        // QStandardItem reads its flags through this role and, finding none, makes the item
        // editable. Answering here prevents that without storing flags in the node; flags set
        // explicitly still win.
        case kFlagsRole: {
            const QVariant flags = QStandardItem::data(role);
            return flags.isValid() ? flags : QVariant(int(kReadOnlyFlags));
        }
        default:
            return QStandardItem::data(role);
    }
}

void LibraryTreeNode::setData(const QVariant& value, int role) {
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            text_ = value.toString();
            break;
        case Qt::DecorationRole:
            icon_ = value.value<QIcon>();
            break;
        case kMovieIndexRole:
            // An invalid value would convert to 0, the number of the first movie, so it becomes
            // -1, no movie.
            movieIndex_ = value.isValid() ? value.toInt() : -1;
            break;
        default:
            QStandardItem::setData(value, role);
            // The base class reports its own change, so emitDataChanged() is skipped.
            return;
    }
    emitDataChanged();
}

QStandardItem* LibraryTreeNode::clone() const {
    return new LibraryTreeNode(*this);
}

}  // namespace reelvista::app
