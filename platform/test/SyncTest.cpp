/*
 * Checks the thread primitives with real threads: events that release all waiters or one per
 * signal, a re-entrant lock, and a flag that asks a worker to stop. Threads are joined before
 * their results are compared, so the final counts are settled.
 */
#include "platform/CancellationFlag.h"
#include "platform/CriticalSection.h"
#include "platform/Event.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::Event;

TEST(Event, ManualResetReleasesEveryWaiterAndStaysSet)
{
    Event event(Event::ResetMode::Manual);
    EXPECT_FALSE(event.WaitFor(10ms));
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            event.Wait();
            ++released;
        });
    // Some threads may not have reached Wait yet; the signal stays set, so latecomers pass too.
    event.Set();
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(released, 4);
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(event.WaitFor(0ms));
    event.Reset();
    EXPECT_FALSE(event.WaitFor(10ms));
}

TEST(Event, AutoResetReleasesOneWaiterPerSet)
{
    Event event(Event::ResetMode::Automatic);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            // The limit lets a waiter that gets no signal give up, so that join returns.
            if (event.WaitFor(5s))
                ++released;
        });
    for (int i = 0; i < 3; ++i) {
        event.Set();
        // Wait until one waiter took the signal before giving the next one.
        while (event.IsSet())
            std::this_thread::sleep_for(1ms);
    }
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(released, 3);
    EXPECT_FALSE(event.IsSet());

    Event initiallySet(Event::ResetMode::Automatic, true);
    // This wait uses up the initial signal, so the next one must time out.
    EXPECT_TRUE(initiallySet.WaitFor(0ms));
    EXPECT_FALSE(initiallySet.WaitFor(0ms));
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads)
{
    platform::CriticalSection section;
    section.Enter();
    section.Enter();  // the owner may enter again
    bool otherEntered = true;
    // The attempt needs another thread, because the owner would simply enter again. Joining at
    // once makes the result ready to read.
    std::thread([&] { otherEntered = section.TryEnter(); }).join();
    EXPECT_FALSE(otherEntered);
    // Two Enter calls need two Leave calls, or the threads below would block forever.
    section.Leave();
    section.Leave();

    long counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 10000; ++k) {
                std::lock_guard lock(section);
                // A plain long, protected only by the section: lost updates would leave less than
                // 4 * 10000.
                ++counter;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
}

TEST(CancellationFlag, WorkerStopsAtItsNextCheck)
{
    platform::CancellationFlag flag;
    std::atomic<long> rounds{0};
    std::thread worker([&] {
        while (!flag.IsCancelled())
            ++rounds;
    });
    // Waits for a first round, so the cancel meets a worker that is already running.
    while (rounds == 0)
        std::this_thread::yield();
    flag.Cancel();
    worker.join();
    EXPECT_TRUE(flag.IsCancelled());
    flag.Clear();
    EXPECT_FALSE(flag.IsCancelled());
}

}  // namespace
