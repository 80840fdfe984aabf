#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "debugger/decoder/Sam8Decoder.h"
#include "debugger/kit/DbDriverFunctions.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/kit/DkRegister.h"
#include "debugger/simulator/TdSimulator.h"
#include "platform/DynamicLibrary.h"
#include "tests/e2e/ToolRun.h"

namespace {

using dkit::DcLocation;
using dkit::DkZone;

// Sum 10 + 9 + ... + 1 in r0, a decimal add in r3, then a call that returns its argument
// doubled in r4; `done` is where the host's breakpoint waits.
constexpr const char* kProgram =
    "        NAME    prog\n"
    "        PUBLIC  main, loop, done, spin, twice\n"
    "        RSEG    CODE\n"
    "main:   LD      R0,#0\n"
    "        LD      R1,#10\n"
    "loop:   ADD     R0,R1\n"
    "        DJNZ    R1,loop\n"
    "        LD      R3,#0x99\n"
    "        ADD     R3,#0x01\n"
    "        DA      R3\n"
    "        LD      R4,#0x21\n"
    "        CALL    twice\n"
    "done:   NOP\n"
    "spin:   JR      spin\n"
    "twice:  ADD     R4,R4\n"
    "        RET\n"
    "        END     main\n";

// A driver slot the kit's table does not type yet, called with the driver's own signature.
template <typename F, typename Slot>
F* As(Slot slot) {
    return reinterpret_cast<F*>(reinterpret_cast<void (*)()>(slot));
}

class SimulatorRun : public ::testing::Test {
protected:
    void SetUp() override {
        box_.Write("prog.msa", kProgram);
        box_.Write("lnk.xcl", "-Z(CODE)CODE=20-FFF\n");
        auto r = e2e::Run({.argv = {e2e::ToolPath("quilla"), "prog.msa", "-r"}, .dir = box_.Dir()});
        ASSERT_EQ(r.code, 0) << r.out;
        r = e2e::Run({.argv = {e2e::ToolPath("joinex"), "prog.r18", "-f", "lnk.xcl", "-Fintel-extended", "-o",
                               "prog.hex", "-l", "prog.map"},
                      .dir = box_.Dir()});
        ASSERT_EQ(r.code, 0) << r.out;

        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver(MIMICDRV_PATH), 0);
        const char* args[] = {"--core", "sam8", "-d", "sim", "-B"};
        ASSERT_EQ(DkStartSession(5, args, nullptr), 0);
        ASSERT_EQ(DkSessionStarted(), 0);
        ASSERT_TRUE(DkZone::Find("Code", code_));
        // The same module the kernel bound: its table reaches the breakpoints the kernel does
        // not offer its hosts yet.
        std::string error;
        module_ = platform::DynamicLibrary::Load(MIMICDRV_PATH, error);
        ASSERT_TRUE(module_) << error;
        auto entry = module_->EntryAs<const DbDriverFunctions_1*()>("DriverApi_3", error);
        ASSERT_TRUE(entry) << error;
        driver_ = entry();
        const std::uint8_t options[4] = {1, 1, 0, 0};  // reset after loading, normal mode
        ASSERT_EQ(DkLoadApplication(box_.Path("prog.hex").c_str(), options), 0);
    }
    void TearDown() override {
        module_.reset();
        ASSERT_EQ(DkExit(), 0);
        ASSERT_EQ(DkUnloadKernel(), 0);
    }

    // A kernel breakpoint whose owner stops the run.
    std::uint32_t SetBreak(std::uint64_t address) {
        DkBreakRecord b;
        b.location = DkLocationRecord{code_.GetId(), 0, address};
        b.text = "host";
        std::uint32_t handle = 0;
        EXPECT_EQ(DkStatus(DkKernelTable()->SetBreakpoint(&b, DkClientHandle(), &owner_, &handle)), 0);
        return handle;
    }
    bool WaitStopped() {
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
    std::uint16_t Pc() {
        DkLocationRecord pc;
        EXPECT_EQ(driver_->GetPc(&pc), 0u);
        return static_cast<std::uint16_t>(pc.address);
    }
    std::uint64_t Cycles() {
        std::uint64_t cycles = 0;
        EXPECT_EQ(driver_->GetCycleCounter(&cycles), 0u);
        return cycles;
    }
    // The address of a label, from the linker's map.
    std::uint16_t Label(const std::string& name) {
        const std::string address = e2e::MapAddress(box_.Read("prog.map"), name);
        if (!address.empty()) return static_cast<std::uint16_t>(std::stoul(address, nullptr, 16));
        ADD_FAILURE() << "no " << name << " in the map";
        return 0;
    }
    // Cycles of the instruction at `address` as the opcode tables define them.
    std::uint64_t CyclesAt(std::uint16_t address, int extra) {
        std::uint8_t bytes[2] = {};
        std::uint8_t status[2] = {};
        EXPECT_EQ(DkReadMemory8(DcLocation(code_, address), 2, bytes, 8, status), 0);
        return static_cast<std::uint64_t>(CPU_cycles(CPU_lookup_row(CPU_CORE_SAM8, bytes[0], bytes[1]).cycles, extra));
    }

    DkExecutor owner_;  // answers 1: stop
    e2e::Folder box_{"sim-e2e"};
    DkZone code_;
    std::unique_ptr<platform::DynamicLibrary> module_;
    const DbDriverFunctions_1* driver_ = nullptr;
};

TEST_F(SimulatorRun, QuillaProgramRunsToItsEndWithTheDefinedCyclesAndRegisters) {
    EXPECT_EQ(Pc(), 0x20);  // the reset address of the sam8
    EXPECT_EQ(Cycles(), 0u);
    const std::uint16_t done = Label("done");
    SetBreak(done);
    ASSERT_EQ(DkGo(), 0);
    ASSERT_TRUE(WaitStopped());
    EXPECT_EQ(Pc(), done);
    std::uint32_t hits = 0;
    EXPECT_EQ(driver_->GetSystemBreaks(1, &hits), 0u);
    EXPECT_NE(hits, 0u);
    EXPECT_EQ(Register("R0"), 55);
    EXPECT_EQ(Register("R1"), 0);
    EXPECT_EQ(Register("R3"), 0x00);  // 99 + 1 in decimal
    EXPECT_EQ(Register("R4"), 0x42);

    // The cycles of the executed instructions, from the opcode tables: LD, LD, ten ADD and ten
    // DJNZ (nine taken), LD, ADD, DA, LD, CALL, ADD, RET.
    const std::uint16_t main = Label("main"), loop = Label("loop"), twice = Label("twice");
    const std::uint16_t djnz = static_cast<std::uint16_t>(loop + 2);
    std::uint64_t expected = CyclesAt(main, 0) + CyclesAt(main + 2, 0);
    expected += 10 * CyclesAt(loop, 0) + 9 * CyclesAt(djnz, 1) + CyclesAt(djnz, 0);
    std::uint16_t at = static_cast<std::uint16_t>(djnz + 2);
    for (int len : {2, 3, 2, 2}) {  // LD R3, ADD R3,#, DA R3, LD R4
        expected += CyclesAt(at, 0);
        at = static_cast<std::uint16_t>(at + len);
    }
    expected += CyclesAt(at, 0) + CyclesAt(twice, 0) + CyclesAt(twice + 2, 0);  // CALL, ADD, RET
    EXPECT_EQ(Cycles(), expected);

    // Step: one instruction, its cycles on the counter.
    const std::uint64_t before = Cycles();
    std::uint32_t reason = 9;
    ASSERT_EQ(driver_->Step(&reason), 0u);
    EXPECT_EQ(reason, 0u);
    EXPECT_EQ(Pc(), done + 1);
    EXPECT_EQ(Cycles(), before + CyclesAt(done, 0));

    // Go into the endless loop, stopped from here.
    ASSERT_EQ(DkGo(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(DkIsTargetExecuting());
    EXPECT_EQ(DkStopSynchronous(5), 0);
    EXPECT_FALSE(DkIsTargetExecuting());
    EXPECT_GT(Cycles(), before + 1000);
    EXPECT_EQ(Pc(), Label("spin"));
}

TEST_F(SimulatorRun, WrittenCodeRunsAtTheNextExecution) {
    const std::uint16_t done = Label("done"), main = Label("main");
    SetBreak(done);
    ASSERT_EQ(DkGo(), 0);
    ASSERT_TRUE(WaitStopped());
    EXPECT_EQ(Register("R0"), 55);
    // A debugger write: the first instruction now loads 100 into r0 (the sum becomes 155).
    const std::uint8_t patch = 100;
    std::uint8_t status = 0;
    ASSERT_EQ(DkWriteMemory8(DcLocation(code_, main + 1), 1, &patch, 8, &status), 0);
    DkLocationRecord start{code_.GetId(), 0, main};
    ASSERT_EQ(driver_->SetPc(&start), 0u);
    ASSERT_EQ(DkGo(), 0);
    ASSERT_TRUE(WaitStopped());
    EXPECT_EQ(Register("R0"), 155);

    // A download of the image again restores the old bytes.
    const std::uint8_t options[4] = {1, 1, 0, 0};  // reset after loading, normal mode
    ASSERT_EQ(DkLoadApplication(box_.Path("prog.hex").c_str(), options), 0);
    ASSERT_EQ(DkGo(), 0);
    ASSERT_TRUE(WaitStopped());
    EXPECT_EQ(Register("R0"), 55);
}

TEST_F(SimulatorRun, TableSlotsKeepTheirContracts) {
    EXPECT_EQ(DkStatus(driver_->IsValidBreakKind(0)) + DkStatus(driver_->IsValidBreakKind(2)), 2);
    EXPECT_EQ(DkStatus(driver_->IsValidBreakKind(3)) + DkStatus(driver_->IsValidBreakKind(-1)), 0);
    std::uint8_t shown = 0;
    EXPECT_EQ(driver_->Command("ShowCC", 0, &shown), 0u);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(driver_->Command("ShowCC", 0, nullptr), 0u);  // no result byte: nothing written
    EXPECT_EQ(driver_->Command("ShowCCX", 0, &shown), 0xffffu);
    EXPECT_EQ(driver_->ReadMemory(nullptr, 0, nullptr, nullptr), 0u);
    std::uint64_t hertz = 0;
    EXPECT_EQ(driver_->GetClockFrequency(&hertz), 0u);
    EXPECT_EQ(hertz, 10000000u);
    std::string error;
    EXPECT_EQ(driver_, module_->EntryAs<const DbDriverFunctions_1*()>("DriverApi_3", error)());
}

}  // namespace
