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
#include "debugger/kit/DkUle.h"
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
    // True when the target stopped once more within a minute.
    bool WaitForStop(int before) {
        for (int i = 0; i < 6000 && stops <= before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return stops > before;
    }
    std::atomic<int> stops{0};
};

// A session on the program that one C file and one assembler file of the fixtures make.
class KitSession : public ::testing::Test {
protected:
    void Start(const std::string& c, const std::string& assembler) {
        const std::string kit = e2e::DistDir() + "/sam8/";
        box_.Write(c + ".c", Fixture(c + ".c"));
        box_.Write(assembler + ".msa", Fixture(assembler + ".msa"));
        const auto tool = [&](const std::string& name, std::vector<std::string> arguments) {
            arguments.insert(arguments.begin(), e2e::ToolPath(name));
            return e2e::Run({.argv = arguments, .dir = box_.Dir(), .unset = {"ZEDOZE8"}});
        };
        auto r = tool("quillc", {"-e", "-r", c + ".c"});
        ASSERT_EQ(r.code, 0) << r.out;
        r = tool("quilla", {assembler + ".msa", "-r"});
        ASSERT_EQ(r.code, 0) << r.out;
        r = tool("joinex", {c + ".r18", assembler + ".r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f",
                            kit + "config/lnksam8.xcl", "-s", "__program_start", "-rt", "-o", c + ".d18"});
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
        ASSERT_EQ(DkLoadApplication(box_.Path(c + ".d18").c_str(), nullptr), 0);
    }

    void TearDown() override {
        watcher_.reset();
        if (started_) DkExit();
    }

    // Runs to a function or an assembler label.
    void RunTo(const std::string& name) {
        const std::vector<DcLocation> found = DkUle::FromText(name, false).GetLocations(true);
        ASSERT_FALSE(found.empty()) << name;
        const DcLocation at = found.front();
        DkBreakpoint stop(at, kDkBreakpointCode);
        ASSERT_EQ(stop.Set(), 0);
        const int before = watcher_->stops;
        ASSERT_EQ(DkGo(), 0);
        ASSERT_TRUE(watcher_->WaitForStop(before));
        stop.Remove();
    }

    e2e::Folder box_{"kit-step"};
    bool started_ = false;
    std::unique_ptr<StopWatcher> watcher_;
};

class KitStep : public KitSession {
protected:
    void SetUp() override { Start("ticks", "spin"); }

    // Runs to the wait loop, where no statement is.
    void RunToSpin() { RunTo("spin"); }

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

// Step Over as the IDE gives it, on the program of steps.c and loops.msa.
class KitStepOver : public KitSession {
protected:
    void SetUp() override { Start("steps", "loops"); }

    // The first line of the current statement's source, with its file's name; 0 outside source.
    int Line(std::string* file = nullptr) {
        std::vector<std::pair<DkSourcePosition, DkSourcePosition>> ranges;
        DkContext::GetCurrentContext().GetSourceRanges(ranges);
        if (ranges.empty()) return 0;
        if (file) *file = ranges.front().first.GetFile();
        return static_cast<int>(ranges.front().first.GetLine());
    }

    // One Step Over; the line it ends on (-1 when it never ends).
    int StepOver() {
        const int stops = watcher_->stops;
        if (DkStepOver(0) != 0) return -1;
        if (!watcher_->WaitForStop(stops)) {
            DkStopSynchronous(5);
            return -1;
        }
        return Line();
    }
};

// The compiler splits a call statement where the call returns; both parts have the statement's
// source, and the step goes on to the next statement.
TEST_F(KitStepOver, EndsOnTheStatementAfterACall) {
    RunTo("main");
    ASSERT_EQ(Line(), 8);
    EXPECT_EQ(StepOver(), 9);  // count(a);
    EXPECT_EQ(StepOver(), 10);
    EXPECT_EQ(StepOver(), 11);  // loops(); in assembler
    EXPECT_EQ(StepOver(), 12);
}

// The head of "while (1)" has no code: its statement starts where the body's first one does and
// links to itself. A step from it moves on into the body, and the loop comes round to it again.
TEST_F(KitStepOver, LeavesTheHeadOfAnEndlessLoop) {
    RunTo("main");
    for (int i = 0; i < 8 && Line() != 12; ++i) ASSERT_GT(StepOver(), 0);
    ASSERT_EQ(Line(), 12);
    for (const int line : {13, 14, 12, 13, 14}) EXPECT_EQ(StepOver(), line);
}

// The assembler's branches: a step over a backward conditional branch stops where it goes while
// it is taken, and after the branch when it is not (loops.msa: 3 turns of inner in 2 of outer).
TEST_F(KitStepOver, FollowsTheBranchesOfAnAssemblerLoop) {
    RunTo("loops");
    std::string file;
    ASSERT_EQ(Line(&file), 5);
    EXPECT_EQ(file.substr(file.size() - 9), "loops.msa");
    for (const int line : {6, 7, 8, 7, 8, 7, 8, 9, 10, 6, 7}) EXPECT_EQ(StepOver(), line);
}

}  // namespace
