#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace reelvista::library {

// Where this machine finds the library's movies when it mounts their disk at another place than
// the machine that built the library: pairs of a stored prefix and the local one, as in
// "/srv/songs=>/mnt/songs", several joined by ";". A prefix matches whole folder names only
// ("/srv/songs" maps "/srv/songs/a.mkv", not "/srv/songs2/a.mkv"); the longest matching prefix
// wins; a path that none matches stays as it is.
class PathMap {
  public:
    struct Entry {
        QString stored;
        QString local;
    };

    PathMap() = default;

    // Reads the map's text. Pairs without "=>" or with an empty side are left out and named in
    // problems(), so that a typing error shows instead of silently playing nothing.
    static PathMap parse(const QString& text);

    // The path as this machine reaches it.
    QString apply(const QString& path) const;

    bool isEmpty() const { return entries_.isEmpty(); }
    const QList<Entry>& entries() const { return entries_; }
    const QStringList& problems() const { return problems_; }

  private:
    QList<Entry> entries_;
    QStringList problems_;
};

}  // namespace reelvista::library
