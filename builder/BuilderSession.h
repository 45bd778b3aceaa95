#pragma once

#include <QSqlQueryModel>
#include <QString>
#include <QStringList>

#include <functional>

#include "builder/BuildObserver.h"
#include "builder/LibraryBuild.h"

namespace reelvista::library {
class LibraryConnection;
}

namespace reelvista::builder {

// The library's side of one opening of the builder window: the connection it shares with the
// tree, the grid's rows, the library-busy flag, the tree reload and the stored exclusion list.
class BuilderSession {
  public:
    BuilderSession(library::LibraryConnection& connection, bool& libraryBusy,
                   std::function<void()> startTreeReload, QString settingsFile);

    BuilderSession(const BuilderSession&) = delete;
    BuilderSession& operator=(const BuilderSession&) = delete;

    // The stored exclusion list; empty without the settings file.
    QStringList storedExclusions() const;

    // Closes and reopens the connection and shows the grid statement's rows. Throws
    // LibraryError with the database's text.
    void showLibrary();

    // The build, with the pauses that keep it watchable. The grid lets go of its rows first,
    // as the build closes the connection; the observer reopens them after the walk.
    BuildResult build(const QStringList& mainFolders, const QStringList& exclusions,
                      BuildObserver& observer);

    // The window closes: the connection is closed, the tree reload started when the library
    // was emptied, and the exclusion list stored when the settings file exists.
    void close(const QStringList& exclusions, const std::function<void()>& processPendingEvents);

    // The grid statement's rows, read-only.
    QSqlQueryModel& grid() { return grid_; }

  private:
    library::LibraryConnection& connection_;
    bool& libraryBusy_;
    std::function<void()> startTreeReload_;
    QString settingsFile_;
    QSqlQueryModel grid_;
};

}  // namespace reelvista::builder
