#include "builder/BuilderSession.h"

#include <QSqlError>

#include "builder/BuilderSettings.h"
#include "builder/BuilderTexts.h"
#include "library/LibraryConnection.h"
#include "library/LibraryError.h"
#include "library/LibraryStatements.h"

namespace reelvista::builder {

using namespace std::chrono_literals;

BuilderSession::BuilderSession(library::LibraryConnection& connection, bool& libraryBusy,
                               std::function<void()> startTreeReload, QString settingsFile)
    : connection_(connection),
      libraryBusy_(libraryBusy),
      startTreeReload_(std::move(startTreeReload)),
      settingsFile_(std::move(settingsFile)) {
    grid_.setObjectName(QStringLiteral("dceQbA1"));
}

QStringList BuilderSession::storedExclusions() const {
    return loadExclusionList(settingsFile_).value_or(QStringList());
}

void BuilderSession::showLibrary() {
    // An open row set would keep the connection busy.
    grid_.clear();
    connection_.close();
    connection_.open();
    grid_.setQuery(QString(library::statements::kBuilderGrid), connection_.database());
    if (grid_.lastError().isValid()) {
        const QSqlError error = grid_.lastError();
        grid_.clear();
        library::throwSqlError(error, QStringLiteral("无法读取电影数据库"));
    }
    grid_.setHeaderData(0, Qt::Horizontal, texts::kSerialColumn);
    grid_.setHeaderData(1, Qt::Horizontal, texts::kTitleColumn);
    grid_.setHeaderData(2, Qt::Horizontal, texts::kPathColumn);
}

BuildResult BuilderSession::build(const QStringList& mainFolders, const QStringList& exclusions,
                                  BuildObserver& observer) {
    if (!mainFolders.isEmpty())
        grid_.clear();
    BuildSettings settings{mainFolders, ExclusionList(exclusions), BuildPauses{20ms, 5ms}};
    return LibraryBuild(connection_, libraryBusy_, observer).run(settings);
}

void BuilderSession::close(const QStringList& exclusions,
                           const std::function<void()>& processPendingEvents) {
    grid_.clear();
    connection_.close();
    if (libraryBusy_) {
        processPendingEvents();
        startTreeReload_();
    }
    storeExclusionList(settingsFile_, exclusions);
}

}  // namespace reelvista::builder
