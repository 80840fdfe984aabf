#include <gtest/gtest.h>

#include <future>

#include "debugger/simulator/TduAccessLock.h"

namespace {

std::uint16_t OnOtherThread(std::uint32_t need, std::uint32_t claim) {
    return std::async(std::launch::async, [=] {
               TduAccessLock guard;
               return guard.Acquire(need, claim);
           }).get();
}

TEST(TduAccessLock, ARunRefusesOtherThreadsAtOnceAndNestedDispatchesByClass) {
    TduAccessLock::SetWaitMilliseconds(50);
    {
        TduAccessLock go;
        ASSERT_EQ(go.Acquire(7, 7), 0);  // Go: the driver mutex, the run announcement, class A
        EXPECT_EQ(OnOtherThread(25, 29), TduAccessLock::kBusy);  // a memory read during the run
        // The same thread gets the driver mutex again; the class its outer guard holds it does not.
        TduAccessLock nested;
        EXPECT_EQ(nested.Acquire(1, 1), 0);
        TduAccessLock nestedClass;
        EXPECT_EQ(nestedClass.Acquire(TduAccessLock::kClassA, 0), TduAccessLock::kBusy);
        // A second claim of a class the guard holds itself is refused only when another holds it too.
        EXPECT_EQ(go.Acquire(TduAccessLock::kClassA, TduAccessLock::kClassA), 0);
    }
    // Everything was given back with the guards.
    EXPECT_EQ(OnOtherThread(25, 29), 0);
    EXPECT_EQ(OnOtherThread(7, 7), 0);
}

TEST(TduAccessLock, AKeptDriverMutexIsWaitedForThenRefusedOnlyWhenNeeded) {
    TduAccessLock::SetWaitMilliseconds(50);
    TduAccessLock step;
    ASSERT_EQ(step.Acquire(5, 5), 0);  // Step: the driver mutex kept, class A, no run announced
    EXPECT_EQ(OnOtherThread(1, 1), TduAccessLock::kBusy);
    // Without needing the mutex a guard goes on after the wait; a class another guard holds stops it.
    EXPECT_EQ(OnOtherThread(TduAccessLock::kClassB, TduAccessLock::kClassB), 0);
    EXPECT_EQ(OnOtherThread(TduAccessLock::kClassA, 0), TduAccessLock::kBusy);
    step.Release(TduAccessLock::kDriverMutex | TduAccessLock::kClassA);
    EXPECT_EQ(OnOtherThread(5, 5), 0);
    // Sub-resources count apart from the classes.
    TduAccessLock sub;
    ASSERT_EQ(sub.Acquire(0, TduAccessLock::SubResource(3)), 0);
    EXPECT_EQ(OnOtherThread(TduAccessLock::SubResource(3), 0), TduAccessLock::kBusy);
    EXPECT_EQ(OnOtherThread(TduAccessLock::SubResource(4), 0), 0);
}

}  // namespace
