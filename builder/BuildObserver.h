#pragma once

#include <QString>
#include <QStringList>

namespace reelvista::builder {

// What a running build tells its window. Every call comes from the thread that runs the
// build, which is not the window's; the defaults ignore it.
class BuildObserver {
  public:
    virtual ~BuildObserver() = default;

    // The main folder at this index of the main-folder list is walked now.
    virtual void mainFolderEntered(int /*index*/) {}
    // The genre folders (full paths) of the current main folder.
    virtual void genreFoldersListed(const QStringList& /*folders*/) {}
    // The genre folder at this index of the last genre list is walked now.
    virtual void genreFolderEntered(int /*index*/) {}
    // The artist folders (full paths) of the current genre folder.
    virtual void artistFoldersListed(const QStringList& /*folders*/) {}
    virtual void artistFolderEntered(int /*index*/) {}
    // The build's message label changes.
    virtual void messageChanged(const QString& /*text*/) {}
    // Start was given no main folder: the message goes into a box, and nothing else happens.
    virtual void noMainFolders(const QString& /*message*/) {}
    // The new library has taken the old one's place: the library must be loaded again.
    virtual void libraryReplaced() {}
    // The compaction failed; the window beeps, and the build goes on.
    virtual void compactionFailed() {}
    // The library is closed after the walk; the window reopens its own view of it.
    virtual void libraryClosedAfterWalk() {}
};

}  // namespace reelvista::builder
