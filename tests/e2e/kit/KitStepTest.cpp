#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "debugger/kit/DkBreakpoint.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/kit/DkRecords.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/kit/DkValue.h"
#include "tests/e2e/ToolRun.h"

// Source steps through the kit, in this process, on a program that quillc and quilla built and
// that runs in the simulator: the installed kernel, processor descriptor and simulator driver.

namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(STEP_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts the kernel's "execution ended" notifications.
class StopWatcher : public DkNotifySubscriber {
public:
    StopWatcher() : DkNotifySubscriber(kDkSubscribeLater) { Subscribe(); }
    ~StopWatcher() override { Unsubscribe(); }
    void OnNotify(std::uint32_t code) override {
        if (code == kDkNotifyStopped) ++stops;
    }
    // True when the target stopped once more within a few seconds.
    bool WaitForStop(int before) {
        for (int i = 0; i < 500 && stops <= before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return stops > before;
    }
    std::atomic<int> stops{0};
};

class KitStep : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string kit = e2e::DistDir() + "/sam8/";
        box_.Write("ticks.c", Fixture("ticks.c"));
        box_.Write("spin.msa", Fixture("spin.msa"));
        const auto tool = [&](const std::string& name, std::vector<std::string> arguments) {
            arguments.insert(arguments.begin(), e2e::ToolPath(name));
            return e2e::Run({.argv = arguments, .dir = box_.Dir(), .unset = {"ZEDOZE8"}});
        };
        auto r = tool("quillc", {"-e", "-r", "ticks.c"});
        ASSERT_EQ(r.code, 0) << r.out;
        r = tool("quilla", {"spin.msa", "-r"});
        ASSERT_EQ(r.code, 0) << r.out;
        r = tool("joinex", {"ticks.r18", "spin.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f",
                            kit + "config/lnksam8.xcl", "-s", "__program_start", "-rt", "-o", "ticks.d18"});
        ASSERT_EQ(r.code, 0) << r.out;

        DkSetClientIdentity("Step test", "1");
        ASSERT_EQ(DkInit((e2e::DistDir() + "/common/bin/kernel.so").c_str()), 0);
        ASSERT_EQ(DkLoadProcessor(e2e::ToolPath("coredesc.so").c_str()), 0);
        ASSERT_EQ(DkLoadDriver(e2e::ToolPath("mimicdrv.so").c_str()), 0);
        const std::string ddf = kit + "config/iosam8.ddf";
        const char* backend[] = {"--core", "sam8", "-d", "sim", "-p", ddf.c_str()};
        ASSERT_EQ(DkStartSession(6, backend, nullptr), 0);
        started_ = true;
        DkZone::LoadZones();
        watcher_ = std::make_unique<StopWatcher>();
        ASSERT_EQ(DkLoadApplication(box_.Path("ticks.d18").c_str(), nullptr), 0);
    }

    void TearDown() override {
        watcher_.reset();
        if (started_) DkExit();
    }

    // Runs to the wait loop, where no statement is.
    void RunToSpin() {
        DcLocation spin;
        const DkAsmLabelSymbol label("spin", DkContext::GetGlobalContext());
        ASSERT_TRUE(label.GetHandle() && label.GetLocation(spin));
        DkBreakpoint stop(spin, kDkBreakpointCode);
        ASSERT_EQ(stop.Set(), 0);
        const int before = watcher_->stops;
        ASSERT_EQ(DkGo(), 0);
        ASSERT_TRUE(watcher_->WaitForStop(before));
        stop.Remove();
    }

    // The interrupt of the first source, due now: it is taken after the next instruction.
    void OrderInterrupt() {
        std::uint64_t cycles = 0;
        ASSERT_EQ(DkGetCycleCounter(cycles), 0);
        DkExpression order;
        ASSERT_EQ(order.Compile("__orderInterrupt(\"INT0\", " + std::to_string(cycles) + ", 0, 0, 0, 0, 100)", false),
                  0);
        DkValue result;
        ASSERT_EQ(order.Evaluate(result, false), 0);
    }

    // The function the program stopped in, by name; empty outside the program's functions.
    std::string StoppedIn() {
        const DkFunctionSymbol function = DkContext::GetCurrentContext().GetFunction();
        return function.GetHandle() ? function.GetName() : "";
    }

    std::int64_t Ticks() {
        DkExpression ticks;
        DkValue value;
        std::uint64_t number = 0;
        if (ticks.Compile("ticks", false) != 0 || ticks.Evaluate(value, false) != 0 || !value.GetInteger(&number))
            return -1;
        return static_cast<std::int64_t>(number);
    }

    e2e::Folder box_{"kit-step"};
    bool started_ = false;
    std::unique_ptr<StopWatcher> watcher_;
};

// An interrupt routine that fires while a step goes instruction by instruction is passed over
// when the step flag is clear: the step ends back where the routine returns to. With the flag set
// the step stops in the routine.
TEST_F(KitStep, AStepPassesOverAnInterruptRoutineUnlessItsFlagIsSet) {
    for (const std::uint32_t flag : {0u, 1u}) {
        SCOPED_TRACE(flag);
        RunToSpin();
        const std::int64_t before = Ticks();
        OrderInterrupt();
        const int stops = watcher_->stops;
        ASSERT_EQ(DkStepInto(flag), 0);
        if (!watcher_->WaitForStop(stops)) {
            DkStopSynchronous(5);
            FAIL() << "the step did not end";
        }
        if (flag == 0) {
            EXPECT_NE(StoppedIn(), "tick");
            EXPECT_EQ(Ticks(), before + 1);
        } else {
            EXPECT_EQ(StoppedIn(), "tick");
            EXPECT_EQ(Ticks(), before);
        }
    }
}

}  // namespace
