/*
 * Drives the kit through its public calls against small fake kernels and plug-ins built as shared
 * libraries, and checks status codes, message boxes and what the fake kernel recorded. The first
 * tests bind a kernel directly through DkKernel; most later ones run inside KitSession, which
 * opens the fake kernel itself, clears its record and then lets DkInit bind the same library. That
 * record is the shared state: the kit's calls change it, and a test both reads it and sets fields
 * such as running to steer the fake. The remaining tests cover subscribers that come, go or take
 * locks during a notification, plug-in loading, zones, logging and the return of statement
 * handles.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkClientTable.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/kit/DkStatement.h"
#include "debugger/kit/test/FakeKernel.h"
#include "platform/DynamicLibrary.h"
#include "platform/Reporter.h"

namespace {

// Builds the path by joining text and checks nothing, so a name with no library behind it serves
// the tests that expect a load to fail.
std::string Fake(const std::string& name) { return std::string(ZT_KIT_FAKES_DIR) + "/" + name + ".so"; }

// Counts the boxes the binder shows instead of letting them reach standard error.
class CountingReporter : public platform::Reporter {
public:
    // Text and caption are pushed together, so equal indexes belong to one box. Answering Ok at
    // once keeps the binder from waiting for a user.
    Answer Ask(const Prompt& prompt) override {
        texts.push_back(prompt.text);
        captions.push_back(prompt.caption);
        return Answer::Ok;
    }
    std::vector<std::string> texts, captions;
};

// A kernel binding the way the kernel binds its libraries, with the policy under test.
struct Binding {
    DkKernel kernel;
    // Hands back the binder's status unchanged: 0 when bound, 0xfff3 for a refused version.
    std::uint16_t Bind(const std::string& path, DcVersionPolicy policy) { return kernel.LoadAndCheck(path.c_str(), policy); }
};

TEST(DcDynamicLib, VersionStatusesUnderEveryPolicy) {
    struct Case { const char* module; DcVersionPolicy policy; std::uint16_t status; bool minorText; };
    // A policy loosens the major number only: 3_5 binds under AcceptNewerMajor and is refused
    // under AcceptOlderMajor, while 2_6 is refused even under AcceptNewerMajor because its minor
    // number differs.
    const Case cases[] = {
        {"fake_kernel_2_5", DcVersionPolicy::Exact, 0, false},
        {"fake_kernel_2_4", DcVersionPolicy::Exact, 0xfff3, true},
        {"fake_kernel_2_4", DcVersionPolicy::AcceptOlderMajor, 0xfff3, true},
        {"fake_kernel_2_6", DcVersionPolicy::AcceptNewerMajor, 0xfff3, true},
        {"fake_kernel_3_5", DcVersionPolicy::Exact, 0xfff3, false},
        {"fake_kernel_3_5", DcVersionPolicy::AcceptOlderMajor, 0xfff3, false},
        {"fake_kernel_3_5", DcVersionPolicy::AcceptNewerMajor, 0, false},
        {"fake_kernel_1_5", DcVersionPolicy::Exact, 0xfff3, false},
        {"fake_kernel_1_5", DcVersionPolicy::AcceptOlderMajor, 0, false},
        {"fake_kernel_1_5", DcVersionPolicy::AcceptNewerMajor, 0xfff3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        CountingReporter reporter;
        platform::ScopedReporter scope(reporter);
        // A new binding for each row, so that a library bound for the previous row cannot answer
        // for this one.
        Binding b;
        EXPECT_EQ(b.Bind(Fake(c.module), c.policy), c.status);
        // An ASSERT, because the lines below read element 0 of both lists.
        ASSERT_EQ(reporter.texts.size(), c.status == 0 ? 0u : 1u);
        if (c.status == 0) continue;
        EXPECT_EQ(reporter.captions[0], "Error");
        // The box names the library, the reason, both numbers and the entry.
        const std::string& text = reporter.texts[0];
        EXPECT_NE(text.find(Fake(c.module)), std::string::npos);
        EXPECT_NE(text.find("KernelApi_3"), std::string::npos);
        EXPECT_NE(text.find(c.minorText ? "minor" : "major"), std::string::npos);
    }
}

TEST(DcDynamicLib, PathsThatBindNothing) {
    Binding b;
    // A null or empty path is turned down with 0xffff before there is anything to open; a path
    // that cannot be loaded gives 0xfff6.
    EXPECT_EQ(b.kernel.Load(nullptr, "KernelApi_3"), 0xffff);
    EXPECT_EQ(b.kernel.Load("", "KernelApi_3"), 0xffff);
    EXPECT_EQ(b.kernel.Load((Fake("no_such_module")).c_str(), "KernelApi_3"), 0xfff6);
    EXPECT_FALSE(b.kernel.IsLoaded());

    const std::string notALibrary = std::string(ZT_KIT_FAKES_DIR) + "/not_a_library.so";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(notALibrary) << "text\n";
    EXPECT_EQ(b.kernel.Load(notALibrary.c_str(), "KernelApi_3"), 0xfff6);

    // The entry is missing: the library stays loaded until the binding lets it go.
    EXPECT_EQ(b.kernel.Load(Fake("fake_kernel_noentry").c_str(), "KernelApi_3"), 0xfff5);
    EXPECT_TRUE(b.kernel.IsLoaded());
    // An empty path leaves a loaded library alone.
    EXPECT_EQ(b.kernel.Load("", "KernelApi_3"), 0xffff);
    EXPECT_TRUE(b.kernel.IsLoaded());
    b.kernel.Unload();
    EXPECT_FALSE(b.kernel.IsLoaded());
}

TEST(DcDynamicLib, LoadingTwiceCallsTheEntryOnce) {
    std::string error;
    // The test opens the library too, in order to reach its record. This relies on the system
    // giving both openings the same loaded library, and so the same counter.
    auto module = platform::DynamicLibrary::Load(Fake("fake_kernel_2_5"), error);
    ASSERT_TRUE(module);
    FakeKernelRecord* record = module->EntryAs<FakeKernelRecord*()>("FakeKernelRecordOf", error)();
    // The record is not reset here, so the check is on the difference: Bind adds one call and the
    // repeated Load adds none.
    const int before = record->entryCalls;
    Binding b;
    ASSERT_EQ(b.Bind(Fake("fake_kernel_2_5"), DcVersionPolicy::Exact), 0);
    ASSERT_EQ(b.kernel.Load(Fake("fake_kernel_2_5").c_str(), "KernelApi_3"), 0);
    EXPECT_EQ(record->entryCalls, before + 1);
}

// A host's whole session with the kit against the fake kernel.
class KitSession : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        module_ = platform::DynamicLibrary::Load(Fake("fake_kernel_2_5"), error);
        ASSERT_TRUE(module_);
        // The reset has to come before DkInit: it clears what an earlier test may have left, and
        // done later it would wipe the registration that the tests look for.
        module_->EntryAs<void()>("FakeKernelReset", error)();
        record = module_->EntryAs<FakeKernelRecord*()>("FakeKernelRecordOf", error)();
        ASSERT_EQ(DkInit(Fake("fake_kernel_2_5").c_str()), 0);
    }
    // DkExit comes first, while the kernel can still be called; the library is let go after that.
    // A test that has already called DkExit makes this the second call.
    void TearDown() override {
        DkExit();
        module_.reset();
        DkUnloadKernel();
    }
    // Points into the fake kernel's own memory, so it may be used only while that library stays
    // loaded.
    FakeKernelRecord* record = nullptr;

private:
    std::unique_ptr<platform::DynamicLibrary> module_;
};

TEST_F(KitSession, InitBindsRegistersAndTheClientTableAnswers) {
    EXPECT_EQ(record->initCalls, 1);
    ASSERT_EQ(record->clients.size(), 1u);
    const DkClientFunctions_1* client = record->clients[0];
    EXPECT_EQ(client, DkClientTable::Get());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(client->ClientMajor(), 1u);
        EXPECT_EQ(client->ClientMinor(), 4u);
    }
    DkSetClientIdentity("Test host", "7");
    std::vector<DkClientIdentity> identities;
    // The second argument limits the answer: with room for 4 the single client is listed, with
    // room for 0 the count is 0 although the client is still registered.
    EXPECT_EQ(DkGetClientIdentities(identities, 4), 1u);
    EXPECT_STREQ(identities[0].name, "Test host");
    EXPECT_EQ(DkGetClientIdentities(identities, 0), 0u);
}

TEST(DkInit, RefusedKernelsLeaveTheKitUnbound) {
    CountingReporter reporter;
    platform::ScopedReporter scope(reporter);
    // DkInit folds the different causes into 0xffff, where the binder itself tells 0xfff3, 0xfff5
    // and 0xfff6 apart.
    for (const char* module : {"fake_kernel_2_4", "fake_kernel_3_5", "fake_kernel_1_5", "fake_kernel_noentry", "none"}) {
        EXPECT_EQ(DkInit(Fake(module).c_str()), 0xffff) << module;
        EXPECT_EQ(DkKernelTable(), nullptr);
    }
    EXPECT_EQ(reporter.texts.size(), 3u);  // one box per version refusal, none otherwise
    EXPECT_EQ(DkInit(""), 0xffff);
    EXPECT_EQ(DkLoadProcessor("coredesc.dll"), 0xffff);  // unbound: refused, no crash
    EXPECT_EQ(DkExit(), 0);
}

TEST_F(KitSession, LoadApplicationOptions) {
    ASSERT_EQ(DkLoadApplication("app.hex", nullptr), 0);
    EXPECT_EQ(record->loadOptions, (std::vector<std::uint8_t>{1, 1, 0, 0}));
    // The opposite of the bytes sent for a null pointer, 1 1 0 0, so that a default left in any
    // position would show.
    const std::uint8_t flash[4] = {0, 0, 1, 1};
    ASSERT_EQ(DkLoadApplication("app.hex", flash), 0);
    EXPECT_EQ(record->loadOptions, (std::vector<std::uint8_t>{0, 0, 1, 1}));
}

// Subscribes simply by being built, through the base's default constructor.
struct Recorder : DkNotifySubscriber {
    std::vector<std::uint32_t> codes;
    void OnNotify(std::uint32_t code) override { codes.push_back(code); }
};

struct SelfDestroying : DkNotifySubscriber {
    std::unique_ptr<SelfDestroying>* owner;
    explicit SelfDestroying(std::unique_ptr<SelfDestroying>* o) : owner(o) {}
    // The reset destroys this very object in the middle of its own call, so nothing may touch a
    // member afterwards.
    void OnNotify(std::uint32_t) override { owner->reset(); }
};

struct Spawning : DkNotifySubscriber {
    std::unique_ptr<Recorder> spawned;
    void OnNotify(std::uint32_t) override {
        // One notification is enough to spawn; the check keeps the later ones from replacing the
        // recorder whose codes the test reads.
        if (!spawned) spawned = std::make_unique<Recorder>();
    }
};

TEST_F(KitSession, NotificationsReachSubscribersThatComeAndGo) {
    std::unique_ptr<SelfDestroying> doomed;
    doomed = std::make_unique<SelfDestroying>(&doomed);
    Spawning spawning;
    Recorder after;
    DkBroadcastSessionStarted();
    EXPECT_EQ(doomed, nullptr);
    ASSERT_TRUE(spawning.spawned);
    EXPECT_EQ(spawning.spawned->codes, std::vector<std::uint32_t>{10});  // reached in the same walk
    EXPECT_EQ(after.codes, std::vector<std::uint32_t>{10});
    // Dispatched as 21 but received as 20; the broadcasts on either side arrive as 10 and 11.
    DkDispatchNotification(21);
    DkBroadcastSessionEnding();
    EXPECT_EQ(after.codes, (std::vector<std::uint32_t>{10, 20, 11}));
}

// Made and destroyed while the other thread notifies: it is on the list only while whole.
struct Counting : DkNotifySubscriber {
    std::atomic<int>* count;
    // Subscribing in the base constructor would let the other thread call in before count is set
    // and before this class's OnNotify is in place.
    explicit Counting(std::atomic<int>* c) : DkNotifySubscriber(kDkSubscribeLater), count(c) { Subscribe(); }
    // Has to happen in this destructor: by the time the base's runs, the derived part is gone.
    ~Counting() override { Unsubscribe(); }
    void OnNotify(std::uint32_t) override { ++*count; }
};

// The kernel notifies on its own thread while windows subscribe on theirs: the list must stay
// whole, and every subscriber present when a notification starts gets it.
TEST_F(KitSession, SubscribersMayArriveWhileAnotherThreadNotifies) {
    std::atomic<int> witnessed{0}, others{0};
    Counting witness(&witnessed);
    constexpr int kRounds = 2000;
    std::vector<std::unique_ptr<Counting>> arrivals;
    std::thread kernel([] {
        for (int i = 0; i < kRounds; ++i) DkDispatchNotification(10);
    });
    for (int i = 0; i < kRounds; ++i) arrivals.push_back(std::make_unique<Counting>(&others));
    kernel.join();
    // The witness is subscribed before the thread starts and outlives it, so it must get exactly
    // 2000 calls.
    EXPECT_EQ(witnessed.load(), kRounds);
    arrivals.clear();
    DkDispatchNotification(10);
    EXPECT_EQ(witnessed.load(), kRounds + 1);
    // How many calls an arrival gets depends on timing, so only a ceiling can be checked: 2000
    // arrivals with at most 2000 calls each.
    EXPECT_LE(others.load(), kRounds * kRounds);
}

// A subscriber that takes a lock of its own in its call (a plug-in setting a breakpoint takes
// the kernel's), while another thread notifies holding that lock (the kernel's thread does): the
// two must not wait for each other, and a subscriber leaving waits for another thread's call.
struct Locking : DkNotifySubscriber {
    std::mutex* kernel;
    std::thread::id lockingThread;
    std::atomic<int> calls{0};
    Locking(std::mutex* k, std::thread::id t) : DkNotifySubscriber(kDkSubscribeLater), kernel(k), lockingThread(t) {
        Subscribe();
    }
    ~Locking() override { Unsubscribe(); }
    void OnNotify(std::uint32_t) override {
        // The lock lasts for this one statement. The other thread already holds the mutex when its
        // call arrives, and a std::mutex must not be locked twice by one thread.
        if (std::this_thread::get_id() == lockingThread) std::lock_guard lock(*kernel);
        ++calls;
    }
};

TEST_F(KitSession, ASubscribersOwnLockAndANotifyingThreadsLockDoNotDeadlock) {
    std::mutex kernel;
    constexpr int kRounds = 100000;
    // Runs as a task of its own so that the test's thread can put a time limit on it.
    auto run = std::async(std::launch::async, [&] {
        std::unique_ptr<Locking> locking;
        std::promise<void> subscribed;
        std::atomic<bool> go{false};
        std::thread gui([&] {
            // Built on this thread because its id marks the one that takes the lock inside
            // OnNotify; the promise then tells the outer code that the subscriber is in place.
            locking = std::make_unique<Locking>(&kernel, std::this_thread::get_id());
            subscribed.set_value();
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i) DkDispatchNotification(10);
        });
        subscribed.get_future().wait();
        std::thread kernelThread([&] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i) {
                // Holds the kernel's lock across the dispatch. If the kit held its list lock while
                // calling subscribers, this thread would wait for the list and the other for the
                // mutex, each holding what the other needs.
                std::lock_guard lock(kernel);
                DkDispatchNotification(10);
            }
        });
        go = true;
        gui.join();
        kernelThread.join();
        const int calls = locking->calls.load();
        locking.reset();
        return calls;
    });
    if (run.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the two threads wait for each other";
        // Stuck threads cannot be joined, and leaving normally would block in the destructor of
        // the std::async future, so the process ends here.
        std::_Exit(1);
    }
    // Both threads dispatch 100000 times to the one subscriber, and no call may be lost: 200000.
    EXPECT_EQ(run.get(), 2 * kRounds);
}

TEST_F(KitSession, PluginsBindByVersionAndUnloadByExactPath) {
    CountingReporter reporter;
    platform::ScopedReporter scope(reporter);
    const std::string good = Fake("fake_plugin_0_0");
    ASSERT_EQ(DkLoadPlugin(good.c_str()), 0);
    EXPECT_TRUE(DkIsPluginLoaded(good));
    ASSERT_EQ(record->clients.size(), 2u);  // the plug-in registered its own client
    EXPECT_EQ(record->macroFunctions, std::vector<std::string>{"__fakePluginFunction"});
    std::vector<DkClientIdentity> identities;
    ASSERT_EQ(DkGetClientIdentities(identities, 8), 2u);
    EXPECT_STREQ(identities[1].name, "Fake plug-in");

    EXPECT_EQ(DkLoadPlugin(Fake("fake_plugin_0_1").c_str()), 0xfff3);
    EXPECT_EQ(reporter.texts.size(), 1u);
    EXPECT_EQ(DkLoadPlugin(Fake("fake_plugin_noentry").c_str()), 0xfff5);
    EXPECT_EQ(DkLoadPlugin(Fake("no_such_plugin").c_str()), 0xfff6);
    EXPECT_EQ(DkLoadPlugin(""), 0xffff);

    std::string upper = good;
    // 11 is the length of "fake_plugin", and rfind picks the file name even if a folder has the
    // same text. The path now differs in letter case only, which is enough for the unload to
    // refuse it.
    upper.replace(upper.rfind("fake_plugin"), 11, "FAKE_PLUGIN");
    EXPECT_EQ(DkUnloadPlugin(upper.c_str()), 0xffff);
    EXPECT_EQ(DkUnloadPlugin(good.c_str()), 0);
    EXPECT_EQ(record->clients[1], nullptr);  // its exit unregistered the client ...
    EXPECT_TRUE(record->macroFunctions.empty());  // ... and its macro functions
    // The plug-in is already out, so the same path now matches nothing.
    EXPECT_EQ(DkUnloadPlugin(good.c_str()), 0xffff);
}

TEST_F(KitSession, ExitStopsNotifiesDropsPluginsAndEndsTheSession) {
    ASSERT_EQ(DkLoadPlugin(Fake("fake_plugin_0_0").c_str()), 0);
    // Makes the fake report a running program, so that DkExit has to stop it before it ends the
    // session.
    record->running = true;
    EXPECT_EQ(DkExit(), 0);
    EXPECT_EQ(record->stopCalls, 1);
    EXPECT_EQ(record->broadcasts.back(), 12u);
    EXPECT_EQ(record->clients[1], nullptr);
    EXPECT_EQ(record->endSessionCalls, 1);
    EXPECT_FALSE(DkIsPluginLoaded(Fake("fake_plugin_0_0")));
}

TEST_F(KitSession, AStopperThatTimedOutStaysAliveForTheKernel) {
    record->running = true;
    // The fake now keeps the stopper instead of calling it back, so each synchronous stop gives up
    // with -1.
    record->callStopperBack = false;
    EXPECT_EQ(DkStopSynchronous(0), -1);
    EXPECT_EQ(DkStopSynchronous(0), -1);
    // The kernel calls the abandoned stopper late: it must still be there.
    ASSERT_NE(record->pendingStopper, nullptr);
    EXPECT_EQ(record->clients[0]->ExecutorOnStopped(record->pendingStopper), 1u);
    record->running = false;
    EXPECT_EQ(DkStopSynchronous(1), 0);  // nothing runs: done at once
}

TEST(DkExecutor, AnswersMappedForTheKernel) {
    // Answers 2, 5 and 7 reach the kernel one higher, 0 and 1 stay as they are, and 8, 9 and -1
    // come out as 1.
    const std::pair<int, std::uint32_t> cases[] = {{0, 0}, {1, 1}, {2, 3}, {5, 6}, {7, 8}, {8, 1}, {9, 1}, {-1, 1}};
    for (auto [answer, code] : cases) EXPECT_EQ(DkExecutorAnswerToKernel(answer), code) << answer;
}

TEST_F(KitSession, ZonesFromTheKernel) {
    DkSessionStarted();
    DkZone code;
    ASSERT_TRUE(DkZone::Find("Code", code));
    EXPECT_FALSE(DkZone::Find("code", code));
    EXPECT_EQ(DcLocation().GetZone().GetId(), code.GetId());  // the default zone is the first reported
    DkZone sfr;
    ASSERT_TRUE(DkZone::Find("NamedSfr", sfr));
    EXPECT_EQ(sfr.GetUnitWidth(), 0);
    EXPECT_FALSE(sfr.IsSelectable());
    std::vector<DkZone> zones;
    DkZone::GetAllZones(zones);
    EXPECT_EQ(zones.size(), 3u);
    DcLocation far(code, 0xFFFFFFFFull);
    EXPECT_EQ((far + 1).GetAddress(), 0x100000000ull);  // carries into the high half
    // Only the addresses are subtracted, 10 - 4, although the two locations lie in different
    // zones.
    EXPECT_EQ(DcLocation(sfr, 10) - DcLocation(code, 4), 6);
}

struct LogCapture : DkLoggingSubscriber {
    std::vector<std::string> texts;
    void OnLog(std::uint32_t severity, const std::string& text) override {
        // Severity and text share one string, so a record of severity 3 begins with "3:"; the test
        // below splits it after two characters, which fits one-digit severities.
        texts.push_back(std::to_string(severity) + ":" + text);
    }
};

TEST_F(KitSession, VersionRefusalsGoToTheLogToo) {
    CountingReporter reporter;
    platform::ScopedReporter scope(reporter);
    // Has to exist before Bind, since the refusal is logged during that call.
    LogCapture log;
    Binding b;
    EXPECT_EQ(b.Bind(Fake("fake_kernel_2_4"), DcVersionPolicy::AcceptOlderMajor), 0xfff3);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0].substr(0, 2), "3:");
    EXPECT_EQ(log.texts[0].substr(2), reporter.texts.at(0));
}

}  // namespace

namespace {

TEST_F(KitSession, AStatementReferenceLeadsToItsStatement) {
    {
        // The inner block ends before the live counts are read, because the statements and
        // references give their handles back when they are destroyed.
        std::vector<DkStatementRef> found;
        ASSERT_EQ(DkStatement::FindAtLocation(DcLocation(1u, 0x240), found), 0);
        ASSERT_EQ(found.size(), 2u);
        // Each reference keeps the statement listed at its place; the two searches list alike.
        const DkStatement second(found[1]);
        EXPECT_EQ(second.GetKind(), 5u);
        EXPECT_EQ(second.GetLocation().GetAddress(), 0x240u);
        EXPECT_EQ(DkStatement(found[0]).GetKind(), 1u);
        // A statement's own location reference leads back to a copy of it.
        const DkStatementRef back = second.GetStatementLocation();
        EXPECT_NE(back.Handle(), nullptr);
        const DkStatement again(back);
        EXPECT_EQ(again.GetKind(), 5u);
        EXPECT_NE(again.Handle(), second.Handle());
        EXPECT_TRUE(DkStatement(DkStatementRef()).IsEmpty());
    }
    // Every kernel handle the kit was given went back.
    EXPECT_EQ(record->liveStatements, 0);
    EXPECT_EQ(record->liveStatementLocations, 0);
}

}  // namespace
