/*
 * A state machine whose begin calls refuse during a load or a build and whose end calls act only
 * in their own state. reloadOwed_ carries the need for a reload through a build.
 */
#include "library/LibraryLock.h"

#include "platform/LogCategories.h"

namespace reelvista::library {

LibraryLock::LibraryLock(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("LibraryLock"));
}

bool LibraryLock::tryBeginLoad() {
    if (state_ == State::Loading || state_ == State::Building)
        return false;
    reloadOwed_ = false;
    enter(State::Loading);
    return true;
}

void LibraryLock::endLoad() {
    if (state_ == State::Loading)
        enter(State::Idle);
}

bool LibraryLock::tryBeginBuild() {
    if (state_ == State::Loading || state_ == State::Building)
        return false;
    // Building replaces ReloadPending, so the debt is noted first; a build that changes nothing
    // then still ends in ReloadPending.
    reloadOwed_ = reloadOwed_ || state_ == State::ReloadPending;
    enter(State::Building);
    return true;
}

void LibraryLock::libraryChanged() {
    reloadOwed_ = true;
}

void LibraryLock::endBuild() {
    if (state_ == State::Building)
        enter(reloadOwed_ ? State::ReloadPending : State::Idle);
}

void LibraryLock::release() {
    reloadOwed_ = false;
    enter(State::Idle);
}

void LibraryLock::enter(State state) {
    if (state == state_)
        return;
    // Set before the signal, so that a directly connected slot reads the new state.
    state_ = state;
    qCDebug(lcLibrary) << "library lock:" << state;
    emit changed(state);
}

}  // namespace reelvista::library
