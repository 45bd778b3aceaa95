#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "builder/BuilderGrid.h"
#include "builder/LibraryBuild.h"

class TDM;

namespace reelvista::library {
class Outbox;
}

namespace reelvista::builder {

// The library's side of one opening of the builder window: the grid's rows, the build on the
// library's worker, the library lock, the tree reload and the stored exclusion list. What the
// worker finds comes back as signals on the window's thread.
class BuilderSession : public QObject {
    Q_OBJECT

  public:
    BuilderSession(TDM& dm, std::function<void()> startTreeReload, QString settingsFile,
                   QObject* parent = nullptr);
    ~BuilderSession() override;

    // The stored exclusion list; empty without the settings file.
    QStringList storedExclusions() const;

    // Reads the grid statement's rows on the worker; gridShown or gridFailed follows.
    void showLibrary();

    // Starts the build, with the pauses that keep it watchable, unless the library is busy
    // (false then). The walk is told by the signals below; buildFinished ends it, after the
    // grid has been given the library's rows as they are now.
    bool build(const QStringList& mainFolders, const QStringList& exclusions);
    bool building() const { return building_; }
    // Stops a running build at the next folder; it ends as a failed build.
    void cancelBuild();

    // The window closes: the tree reload is started when a build changed the library, and the
    // exclusion list stored.
    void close(const QStringList& exclusions);

    // The grid statement's rows, read-only.
    BuilderGridModel& grid() { return grid_; }

  signals:
    void gridShown();
    void gridFailed(const QString& text);
    void mainFolderEntered(int index);
    void genreFoldersListed(const QStringList& folders);
    void genreFolderEntered(int index);
    void artistFoldersListed(const QStringList& folders);
    void artistFolderEntered(int index);
    void messageChanged(const QString& text);
    void compactionFailed();
    void buildFinished(const reelvista::builder::BuildResult& result);

  private:
    class QueuedObserver;

    void finishBuild(const BuildResult& result, QList<BuilderGridRow> rows,
                     const QString& gridError);

    TDM& dm_;
    std::function<void()> startTreeReload_;
    QString settingsFile_;
    BuilderGridModel grid_;
    std::shared_ptr<library::Outbox> outbox_;
    bool building_ = false;
};

}  // namespace reelvista::builder
