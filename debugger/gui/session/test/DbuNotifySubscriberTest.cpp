#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "debugger/gui/session/DbuNotifySubscriber.h"
#include "debugger/kit/DkNotify.h"
#include "ide/framework/gui/IfGuiThread.h"
#include "ide/framework/gui/IfIdleChore.h"

namespace {

class Window : public DbuNotifySubscriber {
public:
    void OnNotify(std::uint32_t code) override {
        EXPECT_TRUE(IfIsGuiThread());
        codes.push_back(code);
    }
    std::vector<std::uint32_t> codes;
};

void DrainIdle() {
    for (long count = 0; IfIdleChore::IdleTime(count); ++count) {
    }
}

void FromKernelThread(const std::vector<std::uint32_t>& codes) {
    std::thread kernel([&] {
        for (std::uint32_t code : codes) DkDispatchNotification(code);
    });
    kernel.join();
}

class DbuNotify : public ::testing::Test {
protected:
    // This thread is the GUI thread: the first to ask, as no Qt application runs.
    void SetUp() override { ASSERT_TRUE(IfIsGuiThread()); }
};

TEST_F(DbuNotify, CodesFromTheKernelThreadArriveOnTheGuiThreadWithRunsCollapsed) {
    Window window;
    FromKernelThread({3, 3, 3, 4, 3, 16, 18, 9});
    EXPECT_TRUE(window.codes.empty());
    DrainIdle();
    EXPECT_EQ(window.codes, (std::vector<std::uint32_t>{3, 4, 3, 9}));
}

TEST_F(DbuNotify, OnTheGuiThreadSomeCodesArriveAtOnceAndTheRestAtIdleTime) {
    Window window;
    for (std::uint32_t code : {9u, 0u, 16u, 18u, 21u, 20u}) DkDispatchNotification(code);
    EXPECT_EQ(window.codes, (std::vector<std::uint32_t>{9, 16, 20}));
    DrainIdle();
    EXPECT_EQ(window.codes, (std::vector<std::uint32_t>{9, 16, 20, 0}));
}

// The dispatcher lives exactly while a subscriber does, also when the last one goes inside its
// own notification: the walk ends before the dispatcher goes.
TEST_F(DbuNotify, TheLastSubscriberMayLeaveInsideItsOwnNotification) {
    EXPECT_FALSE(DbuNotifyDispatcherExists());
    struct Leaver : DbuNotifySubscriber {
        explicit Leaver(std::unique_ptr<Leaver>* self) : self_(self) {}
        void OnNotify(std::uint32_t) override { self_->reset(); }
        std::unique_ptr<Leaver>* self_;
    };
    auto first = std::make_unique<Leaver>(nullptr);
    first->self_ = &first;
    auto second = std::make_unique<Leaver>(nullptr);
    second->self_ = &second;
    EXPECT_TRUE(DbuNotifyDispatcherExists());
    DkDispatchNotification(9);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(DbuNotifyDispatcherExists());
    // A new subscriber brings a new dispatcher, which delivers again.
    Window window;
    EXPECT_TRUE(DbuNotifyDispatcherExists());
    DkDispatchNotification(7);
    EXPECT_EQ(window.codes, (std::vector<std::uint32_t>{7}));
}

}  // namespace
