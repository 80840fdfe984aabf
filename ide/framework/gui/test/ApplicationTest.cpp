/*
 * Drives idle chores, application events, the kept command line, GUI module loading and the
 * event-loop driver, and checks them through counters. Chores and close handlers join the
 * framework's lists by being constructed, so a test needs no more than a local object and a call
 * such as IdleTime or Notify. Those lists, the argument list and the module count are shared by
 * the whole process; tests therefore leave their objects to scope and free their modules. The last
 * test alone runs a real Qt event loop, with calls queued from a worker thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "ide/framework/gui/IfApplication.h"
#include "ide/framework/gui/IfCloseEvent.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfGuiThread.h"
#include "ide/framework/gui/IfIdleChore.h"
#include "platform/DynamicLibrary.h"

namespace {

// A chore that counts its runs and asks for more a fixed number of times; an optional action lets
// a test change the chore list from inside a pass.
struct Chore : IfIdleChore {
    Chore(bool foreground, int wantMore) : IfIdleChore(foreground), wantMore(wantMore) {}
    bool DoIdleWork() override
    {
        ++runs;
        if (action)
            action();
        // The old value is compared and then lowered: with wantMore 2 the runs answer true, true,
        // false, which makes three runs in a period.
        return wantMore-- > 0;
    }
    int wantMore;
    int runs = 0;
    std::function<void()> action;
};

TEST(IfIdleChore, PeriodRunsEveryChoreOnceThenOnlyThoseAskingForMore)
{
    Chore greedy(false, 2), modest(false, 0);
    EXPECT_TRUE(IfIdleChore::IdleTime(0));
    EXPECT_EQ(greedy.runs, 1);
    EXPECT_EQ(modest.runs, 1);
    // Pass 1 runs greedy alone (its second true); pass 2 brings its false, and pass 3 finds nobody
    // left to run.
    EXPECT_TRUE(IfIdleChore::IdleTime(1));
    EXPECT_FALSE(IfIdleChore::IdleTime(2));
    EXPECT_FALSE(IfIdleChore::IdleTime(3));
    EXPECT_EQ(greedy.runs, 3);
    EXPECT_EQ(modest.runs, 1);
    // Counter 0 starts a new period, so the chore that had dropped out runs again.
    IfIdleChore::IdleTime(0);
    EXPECT_EQ(modest.runs, 2);
}

TEST(IfIdleChore, ForegroundOnlyWaitsWhileInactive)
{
    IfApplication app("test");
    Chore foreground(true, 0), background(false, 0);
    IfActivateAppEvent(false).Notify();
    EXPECT_FALSE(app.IsActiveApp());
    IfIdleChore::IdleTime(0);
    EXPECT_EQ(foreground.runs, 0);
    EXPECT_EQ(background.runs, 1);
    IfActivateAppEvent(true).Notify();
    IfIdleChore::IdleTime(0);
    EXPECT_EQ(foreground.runs, 1);
}

TEST(IfIdleChore, DestroyedAndAddedDuringAPass)
{
    auto victim = std::make_unique<Chore>(false, 5);
    std::unique_ptr<Chore> late;
    Chore killer(false, 0);
    killer.action = [&] {
        victim.reset();
        // The action runs again in the next period; the test keeps the chore made the first time.
        if (!late)
            late = std::make_unique<Chore>(false, 0);
    };
    Chore* raw = victim.get();
    IfIdleChore::IdleTime(0);
    EXPECT_EQ(victim, nullptr);
    EXPECT_NE(raw, nullptr);
    // Registered during a pass with counter 0: runs in the same pass.
    ASSERT_TRUE(late);
    EXPECT_EQ(late->runs, 1);
    // Registered during a later pass: waits for the next period.
    std::unique_ptr<Chore> later;
    // One more request keeps killer in the period after pass 0, so that its new action runs in
    // pass 1.
    killer.wantMore = 1;
    IfIdleChore::IdleTime(0);
    killer.action = [&] { later = std::make_unique<Chore>(false, 0); };
    IfIdleChore::IdleTime(1);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->runs, 0);
    IfIdleChore::IdleTime(0);
    EXPECT_EQ(later->runs, 1);
}

struct CloseHandler : IfCloseEvent::Handler {
    bool HandleEvent(const IfCloseEvent& e) override
    {
        ++calls;
        if (action)
            action();
        return answer;
    }
    int calls = 0;
    bool answer = true;
    std::function<void()> action;
};

TEST(IfCloseEvent, HandlersComingAndGoingAreCalledOnceAndVetoStops)
{
    auto first = std::make_unique<CloseHandler>();
    CloseHandler second;
    std::unique_ptr<CloseHandler> added;
    // Changes the handler list from within a call: a handler is added and the running one takes
    // itself out.
    first->action = [&] {
        added = std::make_unique<CloseHandler>();
        IfCloseEvent::Unregister(first.get());
    };
    EXPECT_TRUE(IfCloseEvent(IfCloseEvent::QueryClose).Notify());
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(added->calls, 1);

    IfCloseEvent::Register(first.get());
    // Without this the action would replace `added` by a fresh handler, and its count could no
    // longer show who was asked.
    first->action = nullptr;
    second.answer = false;
    EXPECT_FALSE(IfCloseEvent(IfCloseEvent::QueryClose).Notify());
    EXPECT_EQ(added->calls, 1);  // after the veto nobody is asked
    first.reset();
}

TEST(IfApplication, NoOpCommandCountsAsHandled)
{
    IfApplication app("test");
    EXPECT_EQ(IfApplication::Instance(), &app);
    EXPECT_TRUE(app.OnCmdMsg(0x8100));
    EXPECT_FALSE(app.OnCmdMsg(0x8101));
}

TEST(IfCmdLine, ArgumentsAreKept)
{
    EXPECT_EQ(IfCmdLineArgc(), 0);
    EXPECT_EQ(IfCmdLineArgv(), nullptr);
    IfCmdLineAddParam("benchide");
    const char* firstText = IfCmdLineArgv()[0];
    // Enough additions to make a growing array of pointers move, while the address of the first
    // text must stay the same.
    for (int i = 0; i < 40; ++i)
        IfCmdLineAddParam("-x");
    EXPECT_EQ(IfCmdLineArgc(), 41);
    EXPECT_EQ(IfCmdLineArgv()[0], firstText);  // texts never move
    EXPECT_EQ(IfCmdLineGetArg(0), "benchide");
}

int Counter(const platform::DynamicLibrary& lib, const char* name)
{
    std::string error;
    auto* fn = lib.EntryAs<int()>(name, error);
    // A missing entry gives -1, which no expected count equals.
    return fn ? fn() : -1;
}

std::string FakeModule(const char* kind) { return std::string(FAKE_MODULE_DIR) + "/gui_fake_" + kind + ".so"; }

TEST(IfGuiModule, LoadOnceFreeOnceAndFailures)
{
    std::string error;
    // This second handle keeps the library in memory, so its counters can still be read after the
    // framework has freed the module.
    auto probe = platform::DynamicLibrary::Load(FakeModule("counting"), error);
    ASSERT_TRUE(probe) << error;

    IfGuiModuleHandle module = IfLoadGuiModule(FakeModule("counting").c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(IfLoadGuiModule(FakeModule("counting").c_str()), nullptr);
    EXPECT_EQ(Counter(*probe, "FakeStarts"), 1);
    EXPECT_EQ(IfGuiModuleCount(), 1);
    IfFreeGuiModule(reinterpret_cast<IfGuiModuleHandle>(&error));  // never returned: nothing
    EXPECT_EQ(IfGuiModuleCount(), 1);
    IfFreeGuiModule(module);
    EXPECT_EQ(Counter(*probe, "FakeShutDowns"), 1);
    EXPECT_EQ(IfGuiModuleCount(), 0);

    IfGuiModuleHandle plain = IfLoadGuiModule(FakeModule("noshutdown").c_str());
    ASSERT_NE(plain, nullptr);
    IfFreeGuiModule(plain);
    EXPECT_EQ(IfGuiModuleCount(), 0);

    // A module that cannot be loaded gives null and leaves the count alone.
    EXPECT_EQ(IfLoadGuiModule(FakeModule("refusing").c_str()), nullptr);
    EXPECT_EQ(IfLoadGuiModule("/nonexistent/module.so"), nullptr);
    EXPECT_EQ(IfGuiModuleCount(), 0);
}

TEST(IfIdleDriver, EventLoopRunsChoresAndQueuedCallsFromWorkers)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication qapp(argc, argv);
    IfIdleDriver driver;
    // Asks for more three times, hence the four runs awaited below.
    Chore chore(false, 3);
    std::atomic<int> posted{0};
    std::thread worker([&] {
        EXPECT_FALSE(IfIsGuiThread());
        IfPostToGuiThread([&] {
            EXPECT_TRUE(IfIsGuiThread());
            ++posted;
        });
    });
    // The worker has ended before the loop starts, so its call has to wait in the queue.
    worker.join();
    // The real loop: it blocks when idle, which is what starts an idle period.
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The time limit of five seconds turns a missing run into a failed check instead of a
        // hang.
        if ((chore.runs >= 4 && posted > 0) || clock.elapsed() > 5000)
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    EXPECT_EQ(posted, 1);
    EXPECT_GE(chore.runs, 4);
    EXPECT_EQ(driver.RunPeriod(), 1);  // a period where nobody asks for more is one pass
}

}  // namespace
