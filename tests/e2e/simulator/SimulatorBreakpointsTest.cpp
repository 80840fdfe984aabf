#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/kit/DkRegister.h"
#include "debugger/kit/DkUle.h"
#include "debugger/kit/DkUserBreakpointBase.h"
#include "debugger/kit/DkUleUserBreakpointBase.h"
#include "debugger/kit/DkValue.h"
#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "tests/e2e/ToolRun.h"

// The simulator's user breakpoints of every kind, as a debugger host sees them: read from the
// session's settings when the session starts, armed when the application loads, hit while a
// quilla program runs, and written back when the session ends.

namespace {

using dkit::DcLocation;

// Sums 10 + 9 + ... + 1 in r0 and doubles r4 in a call; `done` waits in a loop.
constexpr const char* kProgram =
    "        NAME    prog\n"
    "        PUBLIC  main, loop, done, twice\n"
    "        RSEG    CODE\n"
    "main:   LD      R0,#0\n"
    "        LD      R1,#10\n"
    "loop:   ADD     R0,R1\n"
    "        DJNZ    R1,loop\n"
    "        LD      R4,#0x21\n"
    "        CALL    twice\n"
    "        LD      R4,#0x05\n"
    "done:   JR      done\n"
    "twice:  ADD     R4,R4\n"
    "        RET\n"
    "        END     main\n";

// Everything the session writes to the debug log.
class Log : public DkLoggingSubscriber {
public:
    void OnLog(std::uint32_t severity, const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(std::to_string(severity) + " " + text);
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::move(lines_);
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// One saved breakpoint: its category's name and the values its category writes.
struct Saved {
    std::string category, location;
    bool enabled;
    unsigned long access;  // data and immediate only
    unsigned long skips;
    std::string condition;
    int changed;
    std::string last;  // the action, or a log breakpoint's message
    bool messageStyle;  // log only
};

void Write(IfPersistentStorage& storage, int i, const Saved& s) {
    IfPerOStream out(storage, "Breakpoints", ("Bp" + std::to_string(i)).c_str());
    out << s.category << s.location << s.enabled;
    if (s.category == "STD_SIMPLE_CODE") return;
    out << false << 0ul;
    if (s.category == "STD_DATA" || s.category == "STD_IMM") out << s.access;
    out << s.skips << s.condition << s.changed << s.last;
    if (s.category == "STD_LOG") out << s.messageStyle;
}

Saved Read(IfPersistentStorage& storage, int i) {
    IfPerIStream in(storage, "Breakpoints", ("Bp" + std::to_string(i)).c_str());
    Saved s{};
    bool taskSpecific = true;
    unsigned long task = 1;
    in >> s.category >> s.location >> s.enabled >> taskSpecific >> task;
    EXPECT_FALSE(taskSpecific);
    if (s.category == "STD_DATA" || s.category == "STD_IMM") in >> s.access;
    in >> s.skips >> s.condition >> s.changed >> s.last;
    if (s.category == "STD_LOG") in >> s.messageStyle;
    EXPECT_FALSE(in.Fail()) << i;
    return s;
}

class SimulatorBreakpoints : public ::testing::Test {
protected:
    void SetUp() override {
        box_.Write("prog.msa", kProgram);
        box_.Write("lnk.xcl", "-Z(CODE)CODE=20-FFF\n");
        box_.Write("counts.mac", "__var writes;\n");
        auto r = e2e::Run({.argv = {e2e::ToolPath("quilla"), "prog.msa", "-r"}, .dir = box_.Dir()});
        ASSERT_EQ(r.code, 0) << r.out;
        r = e2e::Run({.argv = {e2e::ToolPath("joinex"), "prog.r18", "-f", "lnk.xcl", "-Fintel-extended", "-o",
                               "prog.hex", "-l", "prog.map"},
                      .dir = box_.Dir()});
        ASSERT_EQ(r.code, 0) << r.out;
        storage_ = std::make_unique<IfPersistentStorage>("Debug", box_.Path("session.ini").c_str());
    }
    void TearDown() override { storage_.reset(); }

    void StartSession() {
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver(MIMICDRV_PATH), 0);
        const char* args[] = {"--core", "sam8", "-d", "sim", "-B"};
        ASSERT_EQ(DkStartSession(5, args, nullptr), 0);
        ASSERT_EQ(DkSessionStarted(), 0);
        log_ = std::make_unique<Log>();
        char error[256] = {};
        ASSERT_EQ(DkKernelTable()->AddMacroFile(box_.Path("counts.mac").c_str(), 0, error, sizeof error), 0u) << error;
        ASSERT_EQ(DkBroadcastSessionStarted(), 0);
    }
    void LoadApplication() {
        const std::uint8_t options[4] = {1, 1, 0, 0};  // reset after loading, normal mode
        ASSERT_EQ(DkLoadApplication(box_.Path("prog.hex").c_str(), options), 0);
    }
    void EndSession() {
        ASSERT_EQ(DkBroadcastSessionEnding(), 0);
        log_.reset();
        ASSERT_EQ(DkExit(), 0);
        ASSERT_EQ(DkUnloadKernel(), 0);
    }
    bool Go() {
        if (DkGo() != 0) return false;
        for (int i = 0; i < 6000 && DkIsTargetExecuting(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !DkIsTargetExecuting();
    }
    std::uint8_t Register(const char* name) {
        DcLocation at;
        EXPECT_TRUE(DkRegister::LocationOf(name, at)) << name;
        std::uint8_t value = 0, status = 0;
        EXPECT_EQ(DkReadMemory8(at, 1, &value, 8, &status), 0);
        return value;
    }
    std::uint64_t Pc() {
        DcLocation at;
        EXPECT_TRUE(DkRegister::LocationOf("PC", at));
        std::uint8_t bytes[2] = {}, status[2] = {};
        EXPECT_EQ(DkReadMemory8(at, 2, bytes, 8, status), 0);
        return bytes[0] << 8 | bytes[1];
    }
    std::string Label(const std::string& name) {
        const std::string address = e2e::MapAddress(box_.Read("prog.map"), name);
        if (!address.empty()) return "0x" + address;
        ADD_FAILURE() << "no " << name << " in the map";
        return "0";
    }
    std::uint64_t Evaluate(const std::string& text) {
        DkExpression expression;
        DkValue value;
        std::uint64_t number = ~0ull;
        EXPECT_EQ(expression.Compile(text, false), 0) << text;
        EXPECT_EQ(expression.Evaluate(value, false), 0) << text;
        EXPECT_TRUE(value.GetInteger(&number)) << text;
        return number;
    }
    std::vector<DkUleUserBreakpointBase*> Breakpoints() {
        std::vector<DkUserBreakpointBase*> all;
        DkUserBreakpointBase::GetAllUnfiltered(all);
        std::vector<DkUleUserBreakpointBase*> located;
        for (DkUserBreakpointBase* b : all)
            if (auto* l = dynamic_cast<DkUleUserBreakpointBase*>(b)) located.push_back(l);
        return located;
    }
    // The breakpoints the kernel lists, by their one-line texts.
    std::vector<std::string> Texts() {
        std::vector<DkUserBreakpointBase*> all;
        DkUserBreakpointBase::GetAllUnfiltered(all);
        std::vector<std::string> texts;
        for (DkUserBreakpointBase* b : all)
            if (auto* located = dynamic_cast<DkUleUserBreakpointBase*>(b)) texts.push_back(located->GetText(false));
        return texts;
    }

    e2e::Folder box_{"sim-breaks"};
    std::unique_ptr<IfPersistentStorage> storage_;
    std::unique_ptr<Log> log_;
};

TEST_F(SimulatorBreakpoints, EveryKindFromTheSettingsStopsLogsAndRunsItsActionAndIsSavedBack) {
    const std::string loop = Label("loop"), twice = Label("twice");
    const std::vector<Saved> saved = {
        // Stops at the third pass through the loop: two skips of a condition that holds.
        {"STD_CODE", loop, true, 0, 2, "1", 0, "", false},
        {"STD_LOG", twice, true, 0, 0, "", 0, "doubling", false},
        // Stops when r4 (register 0xC4 with RP0 at 0xC0) is written the second time.
        {"STD_DATA", "Bank0:0xC4", true, 2, 1, "", 0, "", false},
        // Counts the writes of r4 without stopping.
        {"STD_IMM", "Bank0:0xC4", true, 2, 0, "", 0, "writes++", false},
        {"STD_NO_SUCH", "0x20", true, 0, 0, "", 0, "", false},
    };
    for (std::size_t i = 0; i < saved.size(); ++i) Write(*storage_, static_cast<int>(i), saved[i]);
    ASSERT_TRUE(storage_->Store("Breakpoints", "Count", static_cast<unsigned long>(saved.size())));

    StartSession();
    LoadApplication();
    std::vector<std::string> lines = log_->Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "2 Discarded breakpoint of type STD_NO_SUCH, unknown to the current driver."),
              lines.end());
    const std::string loopText = DkUle::FromText(loop, false).GetText();
    const std::string dataText = DkUle::FromText("Bank0:0xC4", true).GetText();
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Code @ " + loopText + " when \"1\" is true, skip 2 times (2 left)",
                           "Log @ " + DkUle::FromText(twice, false).GetText() + " <doubling>",
                           "Data @ [ W] " + dataText + " skip 1 times (1 left)",
                           "Imm @ [ W] " + dataText + " execute \"writes++\"",
                       }));

    // The long form adds the driver's breaks in use, one line each.
    std::string where = "Code: " + loopText;
    where.resize(20, ' ');
    EXPECT_EQ(Breakpoints()[0]->GetText(true), Texts()[0] + "\n    " + where + " [Fetch           ] ");

    // Three passes: 10 + 9 added, r1 at 8.
    ASSERT_TRUE(Go());
    EXPECT_EQ(Pc(), std::stoul(loop, nullptr, 16));
    EXPECT_EQ(Register("R0"), 19);
    EXPECT_EQ(Register("R1"), 8);
    lines = log_->Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "1 Breakpoint hit: Code @ " + loopText + " when \"1\" is true, skip 2 times (0 left)"),
              lines.end());

    // Without the code breakpoint: the log breakpoint at the call, and r4 written twice, by the
    // load and by the doubling, where the data breakpoint's skip is used up.
    ASSERT_TRUE(Breakpoints()[0]->SetEnabled(false));
    ASSERT_TRUE(Go());
    EXPECT_EQ(Register("R4"), 0x42);
    EXPECT_EQ(Pc(), std::stoul(twice, nullptr, 16) + 2);  // after the write
    EXPECT_EQ(Evaluate("writes"), 2u);
    lines = log_->Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0 [" + DkUle::FromText(twice, false).GetText() + "] #0 doubling"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1 Breakpoint hit: Data @ [ W] " + dataText + " skip 1 times (0 left)"),
              lines.end());
    // Every later write stops.
    ASSERT_TRUE(Go());
    EXPECT_EQ(Register("R4"), 0x05);
    EXPECT_EQ(Pc(), std::stoul(Label("done"), nullptr, 16));
    EXPECT_EQ(Evaluate("writes"), 3u);

    const std::string loopLong = DkUle::FromText(loop, false).GetLongText();
    const std::string twiceLong = DkUle::FromText(twice, false).GetLongText();
    const std::string dataLong = DkUle::FromText("Bank0:0xC4", true).GetLongText();
    EndSession();
    unsigned long count = 0;
    ASSERT_TRUE(storage_->Load("Breakpoints", "Count", count));
    ASSERT_EQ(count, 4u);
    struct Expected {
        std::string category, location;
        bool enabled;
        unsigned long access, skips;
        std::string condition, last;
    };
    const Expected expected[] = {
        {"STD_CODE", loopLong, false, 0, 2, "1", ""},
        {"STD_LOG", twiceLong, true, 0, 0, "", "doubling"},
        {"STD_DATA", dataLong, true, 2, 1, "", ""},
        {"STD_IMM", dataText, true, 2, 0, "", "writes++"},
    };
    for (int i = 0; i < 4; ++i) {
        const Saved s = Read(*storage_, i);
        const Expected& e = expected[i];
        EXPECT_EQ(s.category, e.category) << i;
        EXPECT_EQ(s.location, e.location) << i;
        EXPECT_EQ(s.enabled, e.enabled) << i;
        EXPECT_EQ(s.access, e.access) << i;
        EXPECT_EQ(s.skips, e.skips) << i;
        EXPECT_EQ(s.condition, e.condition) << i;
        EXPECT_EQ(s.last, e.last) << i;
    }
}

TEST_F(SimulatorBreakpoints, ConditionsInChangedModeErrorsMessagesAndResets) {
    const std::string loop = Label("loop"), twice = Label("twice");
    const std::vector<Saved> saved = {
        // r1 counts down at each pass: in changed mode the first pass only remembers the value.
        {"STD_CODE", loop, true, 0, 0, "__readMemory8(0xC1, \"Bank0\")", 1, "", false},
        // A message built by the macro language, a string without its quotes.
        {"STD_LOG", twice, true, 0, 0, "", 0, "\"r4 is \", __readMemory8(0xC4, \"Bank0\")", true},
        // Enabled later: its condition names nothing.
        {"STD_CODE", Label("done"), false, 0, 0, "nosuch + 1", 0, "", false},
    };
    for (std::size_t i = 0; i < saved.size(); ++i) Write(*storage_, static_cast<int>(i), saved[i]);
    ASSERT_TRUE(storage_->Store("Breakpoints", "Count", static_cast<unsigned long>(saved.size())));
    StartSession();
    LoadApplication();
    log_->Take();
    // The second pass is the first whose value differs from the one seen before.
    ASSERT_TRUE(Go());
    EXPECT_EQ(Register("R1"), 9);
    ASSERT_TRUE(Go());
    EXPECT_EQ(Register("R1"), 8);
    std::vector<DkUleUserBreakpointBase*> breakpoints = Breakpoints();
    ASSERT_EQ(breakpoints.size(), 3u);
    ASSERT_TRUE(breakpoints[0]->SetEnabled(false));
    // On to the endless loop, stopped from here.
    ASSERT_EQ(DkGo(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(DkStopSynchronous(5), 0);
    const std::string logText = "0 [" + DkUle::FromText(twice, false).GetText() + "] ";
    std::vector<std::string> lines = log_->Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), logText + "#0 r4 is 33"), lines.end());

    // A reset gives the log breakpoint's counter back; a condition that cannot be evaluated
    // stops and says so.
    ASSERT_EQ(DkReset(), 0);
    ASSERT_EQ(DkGo(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(DkStopSynchronous(5), 0);
    lines = log_->Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), logText + "#0 r4 is 33"), lines.end());
    ASSERT_EQ(DkReset(), 0);
    ASSERT_TRUE(breakpoints[2]->SetEnabled(true));
    ASSERT_TRUE(Go());
    EXPECT_EQ(Pc(), std::stoul(Label("done"), nullptr, 16));
    lines = log_->Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "3 Breakpoint condition error: Code @ " + DkUle::FromText(Label("done"), false).GetText() +
                            " when \"nosuch + 1\" is true"),
              lines.end());
    EndSession();
}

// The simulator sets no break on a CPU register: it says which, and the kernel gets a refusal.
// A register that lives in memory is a place like any other.
TEST_F(SimulatorBreakpoints, CpuRegistersRefuseBreaksAndRegistersInMemoryTakeThem) {
    StartSession();
    LoadApplication();
    struct Case {
        const char* name;
        const char* warning;
    };
    const Case cases[] = {
        {"PC", "Breakpoint on program counter not supported."},
        {"FLAGSprim", "Breakpoint on flags prim register not supported."},
        {"R4", "Breakpoint on working register not supported."},
    };
    for (const Case& c : cases) {
        DcLocation at;
        ASSERT_TRUE(DkRegister::LocationOf(c.name, at)) << c.name;
        DkBreakRecord b;
        b.location = at.Record();
        b.kind = kDkBreakWrite;
        b.text = "host";
        DkExecutor owner;
        std::uint32_t handle = 0;
        testing::internal::CaptureStderr();
        const std::uint16_t status = DkStatus(DkKernelTable()->SetBreakpoint(&b, DkClientHandle(), &owner, &handle));
        const std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_NE(status, 0) << c.name;
        EXPECT_NE(shown.find(c.warning), std::string::npos) << c.name << ": " << shown;
    }

    // A register that lives in the register file takes the break where its value lives:
    // LD IPL,#1 ; NOP ; JR $ at the reset address stops after the load.
    const std::uint8_t program[] = {0xE6, 0xDB, 0x01, 0xFF, 0x8B, 0xFE};
    std::uint8_t status[sizeof program] = {};
    DkZone code;
    ASSERT_TRUE(DkZone::Find("Code", code));
    ASSERT_EQ(DkWriteMemory8(DcLocation(code, 0x20), sizeof program, program, 8, status), 0);
    DcLocation ipl;
    ASSERT_TRUE(DkRegister::LocationOf("IPL", ipl));
    DkBreakRecord b;
    b.location = ipl.Record();
    b.kind = kDkBreakWrite;
    b.text = "host";
    DkExecutor owner;
    std::uint32_t handle = 0;
    ASSERT_EQ(DkStatus(DkKernelTable()->SetBreakpoint(&b, DkClientHandle(), &owner, &handle)), 0);
    ASSERT_EQ(DkReset(), 0);
    ASSERT_TRUE(Go());
    EXPECT_EQ(Pc(), 0x23u);
    EXPECT_EQ(Register("IPL"), 0x01);
    EndSession();
}

}  // namespace
