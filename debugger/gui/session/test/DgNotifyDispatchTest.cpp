#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "debugger/gui/session/DgNotifyDispatch.h"
#include "debugger/gui/session/DgPathExpander.h"
#include "debugger/kit/DkClientTable.h"
#include "debugger/kit/DkNotify.h"
#include "ide/framework/gui/IfGuiThread.h"
#include "ide/framework/gui/IfIdleChore.h"

namespace {

// The events handlers received, in order; handlers run on the GUI thread only.
class Recorder : public GeEvent<DgDebugEvent>::Handler {
public:
    void HandleEvent(const DgDebugEvent& event) override {
        EXPECT_TRUE(IfIsGuiThread());
        events.push_back(event.code);
    }
    std::vector<std::uint32_t> events;
};

// One idle pass of the GUI thread: true while the dispatcher wants more time.
bool IdlePass(long count = 0) { return IfIdleChore::IdleTime(count); }

void DrainIdle() {
    for (long count = 0; IdlePass(count); ++count) {
    }
}

class DgNotifyDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        // This thread is the GUI thread: the first to ask, as no Qt application runs.
        ASSERT_TRUE(IfIsGuiThread());
        DgStartNotifyDispatch();
    }
    void TearDown() override { DgStopNotifyDispatch(); }

    // Notifies from a thread of its own, as the kernel's execution thread does.
    static void FromKernelThread(const std::vector<std::uint32_t>& codes) {
        std::thread kernel([&] {
            for (std::uint32_t code : codes) DkDispatchNotification(code);
        });
        kernel.join();
    }

    Recorder recorder_;
};

TEST_F(DgNotifyDispatch, KernelCodesBecomeEventsWithoutCode18) {
    for (std::uint32_t code = 0; code <= 17; ++code) EXPECT_EQ(DgDebugEventOfKernelCode(code), code);
    EXPECT_EQ(DgDebugEventOfKernelCode(18), std::nullopt);
    EXPECT_EQ(DgDebugEventOfKernelCode(19), 18u);
    EXPECT_EQ(DgDebugEventOfKernelCode(20), 19u);
    EXPECT_EQ(DgDebugEventOfKernelCode(21), std::nullopt);
    EXPECT_EQ(DgDebugEventOfKernelCode(0xFFFFFFFF), std::nullopt);
}

// On the GUI thread the immediate events arrive during the notification, the others (4 among
// them) only at idle time, and the kernel's 19 and 20 as 18 and 19.
TEST_F(DgNotifyDispatch, OnTheGuiThreadOnlyTheImmediateEventsArriveAtOnce) {
    for (std::uint32_t code : {4u, 7u, 16u, 18u, 19u, 20u, 0u, 12u}) DkDispatchNotification(code);
    EXPECT_EQ(recorder_.events, (std::vector<std::uint32_t>{7, 16, 19, 12}));
    DrainIdle();
    EXPECT_EQ(recorder_.events, (std::vector<std::uint32_t>{7, 16, 19, 12, 4, 18, 0}));
}

// From the kernel's thread nothing reaches a handler there: everything waits for the GUI
// thread, except 16, which is lost.
TEST_F(DgNotifyDispatch, FromAnotherThreadEverythingIsQueuedAndEvent16Lost) {
    FromKernelThread({1, 7, 16, 0, 10});
    EXPECT_TRUE(recorder_.events.empty());
    DrainIdle();
    EXPECT_EQ(recorder_.events, (std::vector<std::uint32_t>{1, 7, 0, 10}));
}

// Equal events right behind each other are delivered once, one delivery per idle pass.
TEST_F(DgNotifyDispatch, ARunOfEqualEventsIsDeliveredOnce) {
    FromKernelThread({1, 1, 1, 4, 1});
    EXPECT_TRUE(IdlePass(0));
    EXPECT_EQ(recorder_.events, (std::vector<std::uint32_t>{1}));
    EXPECT_TRUE(IdlePass(1));
    EXPECT_FALSE(IdlePass(2));
    EXPECT_EQ(recorder_.events, (std::vector<std::uint32_t>{1, 4, 1}));
    // Posted by the GUI itself: delivered at idle time too.
    DgPostDebugEvent(13);
    DrainIdle();
    EXPECT_EQ(recorder_.events.back(), 13u);
}

TEST_F(DgNotifyDispatch, AfterTheSessionQueuedEventsAreGoneAndNothingIsMapped) {
    FromKernelThread({1, 4});
    DgStopNotifyDispatch();
    DkDispatchNotification(7);
    DrainIdle();
    EXPECT_TRUE(recorder_.events.empty());
}

// A handler that ends the session while an event is delivered to it destroys the dispatcher
// that is delivering: the delivery still finishes cleanly.
TEST_F(DgNotifyDispatch, AHandlerMayEndTheSessionDuringADelivery) {
    struct Ender : GeEvent<DgDebugEvent>::Handler {
        void HandleEvent(const DgDebugEvent& event) override {
            if (event.code == 11) DgStopNotifyDispatch();
        }
    } ender;
    FromKernelThread({11, 4});
    DrainIdle();
    EXPECT_EQ(recorder_.events, (std::vector<std::uint32_t>{11}));
}

// A kernel thread notifying without pause while the GUI thread drains: every event arrives, in
// order, none twice (runs of equal codes apart, which this sequence has none of).
TEST_F(DgNotifyDispatch, EventsFromARunningKernelThreadArriveInOrder) {
    constexpr std::uint32_t kCount = 20000;
    std::atomic<bool> done{false};
    std::thread kernel([&] {
        for (std::uint32_t i = 0; i < kCount; ++i) DkDispatchNotification(i % 2 ? 4 : 5);
        done = true;
    });
    while (!done) DrainIdle();
    kernel.join();
    DrainIdle();
    ASSERT_EQ(recorder_.events.size(), kCount);
    for (std::uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(recorder_.events[i], i % 2 ? 4u : 5u) << i;
}

// The path expander exists from the session's start to its end; a second start makes no second.
TEST(DgPathSubscriber, TheExpanderLivesFromEvent10ToEvent12) {
    DgPathSubscriber paths;
    DgFireDebugEvent(12);
    EXPECT_FALSE(paths.HasExpander());
    DgFireDebugEvent(10);
    EXPECT_TRUE(paths.HasExpander());
    DgFireDebugEvent(10);
    EXPECT_TRUE(paths.HasExpander());
    DgFireDebugEvent(12);
    EXPECT_FALSE(paths.HasExpander());
}

}  // namespace
