#include <gtest/gtest.h>

#include "library/LibraryLock.h"

namespace reelvista::library {
namespace {

using State = LibraryLock::State;

// A load asked for during a load or a build is refused; the reload after a build is not.
TEST(LibraryLockTest, LoadsAndBuildsKeepApartAndTheReloadAfterABuildRuns) {
    LibraryLock lock;
    QList<State> told;
    QObject::connect(&lock, &LibraryLock::changed, [&](State state) { told << state; });
    EXPECT_FALSE(lock.busy());

    ASSERT_TRUE(lock.tryBeginLoad());
    EXPECT_FALSE(lock.tryBeginLoad());
    EXPECT_FALSE(lock.tryBeginBuild());
    lock.endLoad();
    EXPECT_FALSE(lock.busy());

    ASSERT_TRUE(lock.tryBeginBuild());
    EXPECT_FALSE(lock.tryBeginLoad());
    EXPECT_FALSE(lock.tryBeginBuild());
    lock.libraryChanged();
    lock.endBuild();
    EXPECT_EQ(lock.state(), State::ReloadPending);
    EXPECT_TRUE(lock.busy());

    // A second build before the reload keeps the reload owed, even if it changes nothing.
    ASSERT_TRUE(lock.tryBeginBuild());
    lock.endBuild();
    EXPECT_EQ(lock.state(), State::ReloadPending);

    ASSERT_TRUE(lock.tryBeginLoad());
    lock.endLoad();
    EXPECT_EQ(lock.state(), State::Idle);
    EXPECT_EQ(told,
              (QList<State>{State::Loading, State::Idle, State::Building, State::ReloadPending,
                            State::Building, State::ReloadPending, State::Loading, State::Idle}));
}

TEST(LibraryLockTest, ABuildThatChangedNothingLeavesTheLockFree) {
    LibraryLock lock;
    ASSERT_TRUE(lock.tryBeginBuild());
    lock.endBuild();
    EXPECT_EQ(lock.state(), State::Idle);
}

TEST(LibraryLockTest, ReleaseFreesTheLockWhateverHoldsIt) {
    LibraryLock lock;
    ASSERT_TRUE(lock.tryBeginBuild());
    lock.libraryChanged();
    lock.release();
    EXPECT_FALSE(lock.busy());
    // An end heard afterwards changes nothing.
    lock.endBuild();
    lock.endLoad();
    EXPECT_EQ(lock.state(), State::Idle);
}

}  // namespace
}  // namespace reelvista::library
