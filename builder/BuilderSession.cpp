/*
 * Runs grid reads and builds as jobs on the library's worker and brings their outcome back to the
 * session's thread. A job gets the library's location by value, opens its own connections and
 * touches the session only inside calls posted through the outbox. A build takes the library lock
 * at its start, and either finishBuild or the destructor gives it back. The builder's grid is
 * emptied when a build starts and filled again from a fresh read at its end.
 */
#include "builder/BuilderSession.h"

#include "builder/BuilderSettings.h"
#include "library/LibraryConnection.h"
#include "library/LibraryError.h"
#include "library/LibraryWorker.h"
#include "library/TDM.h"
#include "platform/LogCategories.h"

namespace reelvista::builder {

using namespace std::chrono_literals;

namespace {

// Callers take an empty error as success; after a failure the rows stay empty and the error holds
// the text.
struct GridRead {
    QList<BuilderGridRow> rows;
    QString error;
};

// The grid's rows on a connection of the worker's own, closed again at once.
GridRead readGrid(const library::LibraryLocation& location) {
    GridRead read;
    library::LibraryConnection connection;
    connection.setLocation(location);
    try {
        connection.openForReading();
        read.rows = readBuilderGrid(connection);
    } catch (const library::LibraryError& error) {
        read.error = error.text();
    }
    connection.close();
    return read;
}

}  // namespace

// Hands what the build tells, from the worker, to the session's thread.
class BuilderSession::QueuedObserver : public BuildObserver {
  public:
    // The shared outbox stays valid for a job that outlives the session. The plain session pointer
    // is used only inside posted calls, which stop once the destructor has closed the outbox.
    QueuedObserver(std::shared_ptr<library::Outbox> outbox, BuilderSession* session)
        : outbox_(std::move(outbox)), session_(session) {}

    void mainFolderEntered(int index) override {
        post([s = session_, index] { emit s->mainFolderEntered(index); });
    }
    void genreFoldersListed(const QStringList& folders) override {
        // The list is copied into the call, because the reference may be gone by the time the
        // session's thread runs it.
        post([s = session_, folders] { emit s->genreFoldersListed(folders); });
    }
    void genreFolderEntered(int index) override {
        post([s = session_, index] { emit s->genreFolderEntered(index); });
    }
    void artistFoldersListed(const QStringList& folders) override {
        post([s = session_, folders] { emit s->artistFoldersListed(folders); });
    }
    void artistFolderEntered(int index) override {
        post([s = session_, index] { emit s->artistFolderEntered(index); });
    }
    void messageChanged(const QString& text) override {
        post([s = session_, text] { emit s->messageChanged(text); });
    }
    void libraryReplaced() override {
        // The lock is told on the session's thread, like the other lock calls here, and not from
        // the worker.
        post([s = session_] { s->dm_.lock.libraryChanged(); });
    }
    void compactionFailed() override {
        post([s = session_] { emit s->compactionFailed(); });
    }

  private:
    void post(std::function<void()> call) { outbox_->post(std::move(call)); }

    std::shared_ptr<library::Outbox> outbox_;
    BuilderSession* session_;
};

BuilderSession::BuilderSession(TDM& dm, std::function<void()> startTreeReload, QString settingsFile,
                               QObject* parent)
    : QObject(parent),
      dm_(dm),
      startTreeReload_(std::move(startTreeReload)),
      settingsFile_(std::move(settingsFile)),
      outbox_(std::make_shared<library::Outbox>(this)) {}

BuilderSession::~BuilderSession() {
    // This must come first: a job still running holds a plain pointer to this session, and its
    // later posts must not reach it.
    outbox_->close();
    // A build whose end will never be heard may have replaced the library: it is read again.
    if (building_) {
        dm_.lock.libraryChanged();
        // finishBuild can no longer run, so the lock is released here; otherwise it would stay
        // taken by a build nobody ends.
        dm_.lock.endBuild();
    }
}

QStringList BuilderSession::storedExclusions() const {
    return loadExclusionList(settingsFile_).value_or(QStringList());
}

void BuilderSession::showLibrary() {
    // The location is read now, on the session's thread, so the job does not touch the shared
    // object from the worker.
    dm_.worker.start(
        [outbox = outbox_, session = this, location = dm_.location()](const library::CancelToken&) {
            GridRead read = readGrid(location);
            outbox->post([session, read = std::move(read)]() mutable {
                if (!read.error.isEmpty()) {
                    // The grid is emptied before the signal, so a slot already finds it in its
                    // final state.
                    session->grid_.clear();
                    emit session->gridFailed(read.error);
                    return;
                }
                session->grid_.setRows(std::move(read.rows));
                emit session->gridShown();
            });
        });
}

bool BuilderSession::build(const QStringList& mainFolders, const QStringList& exclusions) {
    // The lock is tried last, so an empty folder list never takes it. Once past this line the
    // build owns the lock.
    if (mainFolders.isEmpty() || !dm_.lock.tryBeginBuild())
        return false;
    building_ = true;
    // The old rows go with the old library.
    grid_.clear();
    BuildSettings settings{mainFolders, ExclusionList(exclusions), BuildPauses{20ms, 5ms}};
    dm_.worker.start([outbox = outbox_, session = this, location = dm_.location(),
                      settings = std::move(settings)](const library::CancelToken& cancel) mutable {
        // The token is captured by reference, which holds because run() is called and returns
        // within this same job.
        settings.cancelled = [&cancel] { return cancel.cancelled(); };
        library::LibraryConnection connection;
        connection.setLocation(location);
        QueuedObserver observer(outbox, session);
        const BuildResult result = LibraryBuild(connection, observer).run(settings);
        // The grid shows what the library holds now, also after a failed build.
        GridRead read = readGrid(location);
        outbox->post([session, result, read = std::move(read)]() mutable {
            session->finishBuild(result, std::move(read.rows), read.error);
        });
    });
    return true;
}

void BuilderSession::cancelBuild() {
    // The cancel call names no job, so it is made only during a build; a plain grid read is not to
    // be stopped by it.
    if (building_)
        dm_.worker.cancel();
}

void BuilderSession::finishBuild(const BuildResult& result, QList<BuilderGridRow> rows,
                                 const QString& gridError) {
    // The flag and the lock are cleared before buildFinished is emitted, so a slot may start the
    // next build or destroy the session without the build being ended twice.
    building_ = false;
    dm_.lock.endBuild();
    // After a failed read the rows are empty and the grid shows none. That error is only logged,
    // and the signal carries the build's own result.
    grid_.setRows(std::move(rows));
    if (!gridError.isEmpty())
        qCWarning(lcLibrary).noquote() << "builder grid:" << gridError;
    emit buildFinished(result);
}

void BuilderSession::close(const QStringList& exclusions) {
    grid_.clear();
    if (dm_.lock.state() == library::LibraryLock::State::ReloadPending)
        startTreeReload_();
    // Storing comes last and a failure is only logged, so it cannot hold back the tree reload or
    // the closing.
    if (!storeExclusionList(settingsFile_, exclusions))
        qCWarning(lcLibrary) << "the exclusion list could not be stored in" << settingsFile_;
}

}  // namespace reelvista::builder
