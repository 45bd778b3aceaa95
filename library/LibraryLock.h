#pragma once

#include <QObject>

namespace reelvista::library {

// Who holds the library now. The tree load and the build never run at the same time, and the
// main window may not close while either runs or while the tree still has to be loaded again
// after a build emptied the tables.
class LibraryLock : public QObject {
    Q_OBJECT

  public:
    enum class State {
        Idle,
        Loading,
        Building,
        // A build changed the library; the tree must be loaded from it before the lock is free.
        ReloadPending,
    };
    Q_ENUM(State)

    explicit LibraryLock(QObject* parent = nullptr);

    State state() const { return state_; }
    bool busy() const { return state_ != State::Idle; }

    // A load may start when the library is idle or waits for its reload; false (and nothing
    // changes) during a load or a build.
    bool tryBeginLoad();
    void endLoad();

    // A build may start when no load or build runs.
    bool tryBeginBuild();
    // The build has emptied the tables: the tree must be loaded again, whatever happens next.
    void libraryChanged();
    // The lock waits for the reload when this or an earlier build changed the library.
    void endBuild();
    // Frees the lock whatever holds it, for a close that cannot be refused once the worker
    // has stopped.
    void release();

  signals:
    void changed(reelvista::library::LibraryLock::State state);

  private:
    void enter(State state);

    State state_ = State::Idle;
    bool reloadOwed_ = false;
};

}  // namespace reelvista::library
