/*
 * Drives the simulator driver by two routes. The kit's Dk functions start sessions, access memory
 * and run the target, while the driver's own function table gives steps, the program counter,
 * cycles and metadata. Both reach the same simulated processor, so code written through the kit is
 * what the table's Step executes. A session is built by DkInit, processor, driver and
 * DkStartSession, and undone by dropping the module handle, then DkExit and DkUnloadKernel. The
 * fixture does this around a small fixed program; the plain tests do it themselves because they
 * need other options, a device description or a start that fails.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "debugger/decoder/Sam8Decoder.h"
#include "debugger/kit/DbDriverFunctions.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/kit/DkRegister.h"
#include "debugger/simulator/TdSimulator.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "platform/DynamicLibrary.h"
#include "tests/e2e/ToolRun.h"

// The simulator driver's table beyond running: data breakpoints, coverage through the metadata
// slots with session files, an illegal opcode, and the pending status after a fatal option.

namespace {

using dkit::DcLocation;
using dkit::DkZone;

// Converts a table slot to the signature F that the caller names. The step through void (*)() is
// the usual neutral function pointer type, which keeps compilers from warning about the mismatch.
// Nothing checks F against the driver, so it must match the real signature exactly or the call is
// undefined.
template <typename F, typename Slot>
F* As(Slot slot) {
    return reinterpret_cast<F*>(reinterpret_cast<void (*)()>(slot));
}

// Loads the driver module again beside the kernel's own load and returns the table its entry point
// hands out. The caller's module handle must stay alive as long as the table is used. A failed
// load gives null, which the callers assert on.
const DbDriverFunctions_1* DriverTable(std::unique_ptr<platform::DynamicLibrary>& module) {
    std::string error;
    module = platform::DynamicLibrary::Load(MIMICDRV_PATH, error);
    if (!module) return nullptr;
    return module->EntryAs<const DbDriverFunctions_1*()>("DriverApi_3", error)();
}

// Polls every 10 ms for at most 6000 rounds, so about 60 seconds, and returns false if the target
// is still running then. DkGo returns while the target runs, so tests call this before they look
// at registers or coverage.
bool WaitStopped() {
    for (int i = 0; i < 6000 && DkIsTargetExecuting(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !DkIsTargetExecuting();
}

// Gives each test a fresh sam8 session with the program at 0x20 and the processor just reset, so a
// test can go or step at once.
class SimulatorChecks : public ::testing::Test {
protected:
    // The order matters: the zone lookup and the memory write need a started session, and Reset
    // comes last so that execution begins at 0x20 with the program in place. A failed ASSERT
    // leaves SetUp and skips the test body, but gtest still runs TearDown.
    void SetUp() override {
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver(MIMICDRV_PATH), 0);
        const char* args[] = {"--core", "sam8", "-d", "sim", "-B"};
        ASSERT_EQ(DkStartSession(5, args, nullptr), 0);
        ASSERT_EQ(DkSessionStarted(), 0);
        ASSERT_TRUE(DkZone::Find("Code", code_));
        driver_ = DriverTable(module_);
        ASSERT_TRUE(driver_);
        // LD r0,#1 ; LD r1,#2 ; ADD r0,r1 ; NOP ; JR $ at the reset address 0x20.
        const std::uint8_t program[] = {0x0C, 0x01, 0x1C, 0x02, 0x02, 0x01, 0xFF, 0x8B, 0xFE};
        std::uint8_t status[sizeof program] = {};
        ASSERT_EQ(DkWriteMemory8(DcLocation(code_, 0x20), sizeof program, program, 8, status), 0);
        ASSERT_EQ(driver_->Reset(), 0u);
    }
    // The module handle goes first, while the kernel still has its driver loaded; driver_ must not
    // be used after that.
    void TearDown() override {
        module_.reset();
        ASSERT_EQ(DkExit(), 0);
        ASSERT_EQ(DkUnloadKernel(), 0);
    }
    // A kernel breakpoint whose owner stops the run.
    std::uint32_t SetBreak(std::uint32_t zone, std::uint64_t address, std::uint32_t kind) {
        DkBreakRecord b;
        b.location = DkLocationRecord{zone, 0, address};
        b.kind = kind;
        b.text = "host";
        std::uint32_t handle = 0;
        EXPECT_EQ(DkStatus(DkKernelTable()->SetBreakpoint(&b, DkClientHandle(), &owner_, &handle)), 0);
        return handle;
    }
    // Reads the program counter from the driver's table, cut to the 16 bits of a code address.
    std::uint16_t Pc() {
        DkLocationRecord pc;
        EXPECT_EQ(driver_->GetPc(&pc), 0u);
        return static_cast<std::uint16_t>(pc.address);
    }

    // SetBreak passes this object's address to the kernel, so it is a member that outlives the run
    // and TearDown, not a local of SetBreak.
    DkExecutor owner_;  // answers 1: stop
    DkZone code_;
    std::unique_ptr<platform::DynamicLibrary> module_;
    const DbDriverFunctions_1* driver_ = nullptr;
};

TEST_F(SimulatorChecks, AWriteBreakStopsAfterTheWritingInstruction) {
    // The working register r1 is RP0 plus 1, so 0xC0 + 1 = 0xC1 in the register bank.
    SetBreak(0 /* Bank0 */, 0xC1, kDkBreakWrite);  // r1: RP0 is 0xC0 after reset
    ASSERT_EQ(DkGo(), 0);
    ASSERT_TRUE(WaitStopped());
    // The two loads take two bytes each, 0x20 and 0x22. The write happens in the second, and the
    // stop is reported with the counter already past it.
    EXPECT_EQ(Pc(), 0x24);  // after LD r1,#2
    std::uint32_t reason = 0;
    EXPECT_EQ(driver_->Step(&reason), 0u);
    EXPECT_EQ(reason, 0u);  // ADD reads r1 and writes r0: no write of r1
    // A handle that names no breakpoint is refused with 0xffff.
    EXPECT_EQ(driver_->ClearBreak(0xDEAD), 0xffffu);
}

TEST_F(SimulatorChecks, CodeCoverageThroughTheMetadataSlotsAndItsSessionFile) {
    // These slots are called with the driver's own signatures. FindMetaData turns a name into a
    // number, and that number is the first argument of the other calls; 0 means the name is
    // unknown.
    const auto find = As<std::uint32_t(const char*)>(driver_->FindMetaData);
    const auto enable = As<std::uint32_t(std::uint32_t, std::uint32_t)>(driver_->EnableMetaData);
    const auto read = As<std::uint32_t(std::uint32_t, const DkLocationRecord*, std::uint32_t, std::uint8_t*)>(
        driver_->ReadMetaData);
    const auto save = As<std::uint32_t(std::uint32_t, const char*)>(driver_->SaveMetaData);
    const auto load = As<std::uint32_t(std::uint32_t, const char*)>(driver_->LoadMetaData);
    const auto clear = As<std::uint32_t(std::uint32_t)>(driver_->ClearMetaData);
    ASSERT_EQ(find("norvik_code_coverage"), 1u);
    EXPECT_EQ(find("norvik_data_coverage"), 2u);
    EXPECT_EQ(find("other"), 0u);
    // Coverage is switched on before DkGo so that the run below is recorded.
    ASSERT_EQ(enable(1, 1), 0u);
    SetBreak(code_.GetId(), 0x26, 0);  // the NOP after ADD
    ASSERT_EQ(DkGo(), 0);
    ASSERT_TRUE(WaitStopped());
    const DkLocationRecord from{code_.GetId(), 0, 0x20};
    std::uint8_t executed[10] = {};
    ASSERT_EQ(read(1, &from, 10, executed), 0u);
    // Operand bytes count as executed too: three two-byte instructions mark 0x20 to 0x25. The NOP
    // at 0x26 stays 0 because the breakpoint stops before it runs. The explicit length 10 is
    // needed, since a plain literal would end at its first zero byte.
    EXPECT_EQ(std::string(executed, executed + 10), std::string("\1\1\1\1\1\1\0\0\0\0", 10));

    e2e::Folder box("sim-cov");
    const std::string path = box.Path("CovermapSession.dat");
    ASSERT_EQ(save(1, path.c_str()), 0u);
    ASSERT_EQ(clear(1), 0u);
    // Reading zeros here proves that the marks seen after the load come from the file and not from
    // the run.
    ASSERT_EQ(read(1, &from, 10, executed), 0u);
    EXPECT_EQ(executed[0], 0);
    ASSERT_EQ(load(1, path.c_str()), 0u);
    ASSERT_EQ(read(1, &from, 10, executed), 0u);
    EXPECT_EQ(std::string(executed, executed + 7), std::string("\1\1\1\1\1\1\0", 7));
    // Loading a file that does not exist reports 0xffff.
    EXPECT_EQ(load(1, box.Path("missing.dat").c_str()), 0xffffu);
}

TEST_F(SimulatorChecks, AnIllegalOpcodeEndsTheStepWithoutEndingTheSession) {
    int undefined = -1;
    // Takes the first opcode the sam8 table leaves undefined instead of fixing a value here.
    // Prefix bytes are skipped, because whether they are defined depends on the byte that follows.
    for (int op = 0; op < 256 && undefined < 0; ++op)
        if (!CPU_is_prefixed(static_cast<std::uint8_t>(op)) && !CPU_lookup_row(CPU_CORE_SAM8, static_cast<std::uint8_t>(op), 0).defined)
            undefined = op;
    // Still -1 if the table has no undefined opcode; the cast below would then turn it into 0xFF,
    // the NOP.
    ASSERT_GE(undefined, 0);
    const std::uint8_t bad = static_cast<std::uint8_t>(undefined);
    std::uint8_t status = 0;
    // Replaces the opcode of the first instruction, where the counter stands after SetUp's reset.
    ASSERT_EQ(DkWriteMemory8(DcLocation(code_, 0x20), 1, &bad, 8, &status), 0);
    testing::internal::CaptureStderr();
    std::uint32_t reason = 0;
    EXPECT_EQ(driver_->Step(&reason), 0xffffu);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("ILLEGAL opcode found at adress 0x20."), std::string::npos) << shown;
    // The failed step leaves the counter on the bad opcode and charges no cycles. The variable
    // below starts at 1 so that a 0 can only have come from the driver.
    EXPECT_EQ(Pc(), 0x20);
    std::uint64_t cycles = 1;
    driver_->GetCycleCounter(&cycles);
    EXPECT_EQ(cycles, 0u);
    // NOP is one byte long, so a good step from 0x20 ends at 0x21.
    const std::uint8_t nop = 0xFF;
    ASSERT_EQ(DkWriteMemory8(DcLocation(code_, 0x20), 1, &nop, 8, &status), 0);
    EXPECT_EQ(driver_->Step(&reason), 0u);  // a user error leaves nothing pending
    EXPECT_EQ(Pc(), 0x21);
}

// Stands outside the fixture because its session must fail to start, which SetUp would report as
// an error.
TEST(SimulatorOptions, AFatalOptionLeavesEverySlotRefusingUntilTheNextInit) {
    ASSERT_EQ(DkInit(KERNEL_PATH), 0);
    ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
    ASSERT_EQ(DkLoadDriver(MIMICDRV_PATH), 0);
    std::unique_ptr<platform::DynamicLibrary> module;
    const DbDriverFunctions_1* driver = DriverTable(module);
    ASSERT_TRUE(driver);
    // The unknown core name is the fatal option; the other arguments are those of the fixture.
    const char* args[] = {"--core", "z80", "-d", "sim", "-B"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(DkStatus(DkStartSession(5, args, nullptr)), 0xfffc);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Option: '--core type', unknown type"), std::string::npos) << shown;
    // After the fatal start the slots answer 10 instead of doing their work, even StartSession
    // itself. DkExit and DkUnloadKernel still have to succeed.
    EXPECT_EQ(driver->StartSession(), 10u);
    DkLocationRecord pc;
    EXPECT_EQ(driver->GetPc(&pc), 10u);
    module.reset();
    ASSERT_EQ(DkExit(), 0);
    ASSERT_EQ(DkUnloadKernel(), 0);
}

}  // namespace

namespace {

// Start is the address expected after a reset. Uart is entry 1 on IRQ3, so raising it must set bit
// 3. The last entry names IRQ9, although the IRQ register is one byte with bits 0 to 7.
const char* const kDevice =
    "[CpuCore]\n"
    "core = sam8\n"
    "[ProgramStartAddress]\n"
    "Start=0x0040\n"
    "[InterruptList]\n"
    "Interrupt0 = Timer0 0x10 IRQ1 T0CON HW\n"
    "Interrupt1 = Uart 0x12 IRQ3 U0CON HW\n"
    "Interrupt2 = Broken 0x14 IRQ9 U0CON HW\n";

// A session on a device description: its start address, its interrupt pending sources behind
// the IRQ register, and its core checked against the configured one.
TEST(SimulatorDevice, StartsFromTheDeviceDescription) {
    e2e::Folder box("sim-ddf");
    box.Write("dev.ddf", kDevice);
    const std::string ddf = box.Path("dev.ddf");
    ASSERT_EQ(DkInit(KERNEL_PATH), 0);
    ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
    ASSERT_EQ(DkLoadDriver(MIMICDRV_PATH), 0);
    const char* args[] = {"--core", "sam8", "-d", "sim", "-B", "-p", ddf.c_str()};
    testing::internal::CaptureStderr();
    // The faulty interrupt list only brings a message: the session must still start and the good
    // entries must work.
    ASSERT_EQ(DkStartSession(7, args, nullptr), 0);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("There were syntax errors when reading the interrupt pending register information"),
              std::string::npos) << shown;
    ASSERT_EQ(DkSessionStarted(), 0);
    std::unique_ptr<platform::DynamicLibrary> module;
    const DbDriverFunctions_1* driver = DriverTable(module);
    ASSERT_TRUE(driver);
    ASSERT_EQ(driver->Reset(), 0u);
    DkLocationRecord pc;
    ASSERT_EQ(driver->GetPc(&pc), 0u);
    EXPECT_EQ(pc.address, 0x40u);

    DkZone pending, bank0;
    ASSERT_TRUE(DkZone::Find("HwIrqPending", pending));
    ASSERT_TRUE(DkZone::Find("Bank0", bank0));
    // Starts at 0xFF so that the expected 0 must come from the read.
    std::uint8_t irq = 0xFF, status = 0;
    ASSERT_EQ(DkReadMemory8(DcLocation(bank0, 0xDC), 1, &irq, 8, &status), 0);
    EXPECT_EQ(irq, 0);
    const std::uint8_t raised = 1;
    // The offset in HwIrqPending selects the source, while the bit that appears in the IRQ
    // register at 0xDC follows its level: 1 << 3 = 0x08.
    ASSERT_EQ(DkWriteMemory8(DcLocation(pending, 1), 1, &raised, 8, &status), 0);  // Uart, level 3
    ASSERT_EQ(DkReadMemory8(DcLocation(bank0, 0xDC), 1, &irq, 8, &status), 0);
    EXPECT_EQ(irq, 0x08);
    // The first session is taken down completely before the kernel is started again for the second
    // description.
    module.reset();
    ASSERT_EQ(DkExit(), 0);
    ASSERT_EQ(DkUnloadKernel(), 0);

    // A description of another core ends the session at its start.
    box.Write("other.ddf", "[CpuCore]\ncore = sam8xrc\n[InterruptList]\n");
    const std::string other = box.Path("other.ddf");
    ASSERT_EQ(DkInit(KERNEL_PATH), 0);
    ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
    ASSERT_EQ(DkLoadDriver(MIMICDRV_PATH), 0);
    const char* otherArgs[] = {"--core", "sam8", "-d", "sim", "-B", "-p", other.c_str()};
    testing::internal::CaptureStderr();
    EXPECT_EQ(DkStatus(DkStartSession(7, otherArgs, nullptr)), 0xfffc);
    const std::string fatal = testing::internal::GetCapturedStderr();
    EXPECT_NE(fatal.find("Processor variant does not match 'CpuCore' in DDF file:\n  sam8xrc"), std::string::npos)
        << fatal;
    ASSERT_EQ(DkExit(), 0);
    ASSERT_EQ(DkUnloadKernel(), 0);
}

// Every device description the tool kit ships starts a session of its core without a warning:
// its memory ranges, system registers, reset values and interrupt sources all read.
TEST(SimulatorDevice, TheShippedDescriptionsReadWithoutAWarning) {
    // The rcri flag selects the expected values where these cores differ: the end of the register
    // pages, the address of SYM, and whether RP1 is checked.
    struct Shipped {
        const char* core;
        bool rcri;
    };
    for (const Shipped& device : {Shipped{"sam8", false}, Shipped{"sam8x", false}, Shipped{"sam8xrc", false},
                                  Shipped{"sam8xri", true}, Shipped{"sam8xrcri", true}}) {
        // Adds the core's name to any failure message from this round of the loop.
        SCOPED_TRACE(device.core);
        const std::string ddf = e2e::DistDir() + "/sam8/config/io" + device.core + ".ddf";
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver(MIMICDRV_PATH), 0);
        const char* args[] = {"--core", device.core, "-d", "sim", "-B", "-p", ddf.c_str()};
        // The capture covers the session start and the reset, and must end up empty, so any
        // message at all fails the test.
        testing::internal::CaptureStderr();
        ASSERT_EQ(DkStartSession(7, args, nullptr), 0);
        ASSERT_EQ(DkSessionStarted(), 0);
        std::unique_ptr<platform::DynamicLibrary> module;
        const DbDriverFunctions_1* driver = DriverTable(module);
        ASSERT_TRUE(driver);
        ASSERT_EQ(driver->Reset(), 0u);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

        DkZone code, page, xram, pending, bank0;
        ASSERT_TRUE(DkZone::Find("CodeMemory", code));
        ASSERT_TRUE(DkZone::Find("RegisterPages", page));
        ASSERT_TRUE(DkZone::Find("ExternalData", xram));
        EXPECT_EQ(page.GetEnd(), device.rcri ? 0x3FFu : 0xFFFu);
        ASSERT_TRUE(DkZone::Find("HwIrqPending", pending));
        ASSERT_TRUE(DkZone::Find("Bank0", bank0));
        DkLocationRecord pc;
        ASSERT_EQ(driver->GetPc(&pc), 0u);
        // The description sets this start address; the fixture's sam8 session without one resets
        // to 0x20.
        EXPECT_EQ(pc.address, 0x100u);

        // The reset values of the description, read back by register name.
        DkRegisterInfo sym;
        ASSERT_EQ(DkRegister::FindByName("SYM", sym, true), 0);
        EXPECT_EQ(sym.memoryLocation.address, device.rcri ? 0xDFu : 0xDEu);
        if (!device.rcri) {
            DcLocation rp1;
            ASSERT_TRUE(DkRegister::LocationOf("RP1", rp1));
            std::uint8_t value = 0, status = 0;
            ASSERT_EQ(DkReadMemory8(rp1, 1, &value, 8, &status), 0);
            EXPECT_EQ(value, 0xC8);
        }
        // INT3 is pending in hardware at level 3; its enable bit is bit 3 of the interrupt mask.
        const std::uint8_t raised = 1;
        std::uint8_t irq = 0, status = 0;
        // Offset 3 is the source and 0x08 the bit of its level. Both are 3 here only by
        // coincidence: Uart above raised the same bit from offset 1.
        ASSERT_EQ(DkWriteMemory8(DcLocation(pending, 3), 1, &raised, 8, &status), 0);
        ASSERT_EQ(DkReadMemory8(DcLocation(bank0, 0xDC), 1, &irq, 8, &status), 0);
        EXPECT_EQ(irq, 0x08);
        DkRegisterInfo enable;
        ASSERT_EQ(DkRegister::FindByName("IMR.3", enable, true), 0);
        EXPECT_EQ(enable.memoryLocation.address, 0xDDu);
        // The suffix .3 in the name becomes the mask 1 << 3, within the register at 0xDD.
        EXPECT_EQ(enable.bitMask, 0x08u);
        module.reset();
        ASSERT_EQ(DkExit(), 0);
        ASSERT_EQ(DkUnloadKernel(), 0);
    }
}

// The interrupt orders of a session come back in the next one through the session's "Debug"
// storage: an order read at the start is written again at the end, a broken one is dropped.
TEST(SimulatorDevice, InterruptOrdersLastFromOneSessionToTheNext) {
    e2e::Folder box("sim-irq-settings");
    box.Write("session.dni", "");
    // The session arguments never mention this file; the orders are reached through the storage
    // named "Debug", so it is filled before DkInit and kept until the end.
    IfPersistentStorage storage("Debug", box.Path("session.dni").c_str());
    storage.Store("Interrupts", "Enabled", 1ul);
    {
        // Each stream lives in its own block, so it is gone before the count is stored and Irq0 is
        // read back. Irq0 names an interrupt of the shipped description, Irq1 one that must be
        // rejected.
        IfPerOStream out(storage, "Interrupts", "Irq0");
        out << 0u << 5000u << 0u << 2000u << false << 0u << 100u << 100u << 0u << true << std::string("INT3");
    }
    {
        IfPerOStream out(storage, "Interrupts", "Irq1");
        out << 0u << 0u << 0u << 0u << false << 0u << 0u << 100u << 0u << true << std::string("NOSUCH");
    }
    storage.Store("Interrupts", "Count", 2ul);
    // Keeps the text as first written, because the section is deleted before the session saves its
    // own.
    std::string stored;
    ASSERT_TRUE(storage.Load("Interrupts", "Irq0", stored));

    const std::string ddf = e2e::DistDir() + "/sam8/config/iosam8.ddf";
    ASSERT_EQ(DkInit(KERNEL_PATH), 0);
    ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
    ASSERT_EQ(DkLoadDriver(MIMICDRV_PATH), 0);
    const char* args[] = {"--core", "sam8", "-d", "sim", "-B", "-p", ddf.c_str()};
    // The settings come when the host says the session has started, not before.
    testing::internal::CaptureStderr();
    ASSERT_EQ(DkStartSession(7, args, nullptr), 0);
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown.find("NOSUCH"), std::string::npos) << shown;
    testing::internal::CaptureStderr();
    // This broadcast makes the driver read the orders, so the complaint about NOSUCH must appear
    // now and not during DkStartSession.
    ASSERT_EQ(DkBroadcastSessionStarted(), 0);
    shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("NOSUCH is not a valid interrupt name."), std::string::npos) << shown;
    EXPECT_NE(shown.find("The interrupt can not be added to the system."), std::string::npos) << shown;
    // With both sections emptied, whatever is found after the ending broadcast was written by it
    // and is not left from the setup.
    storage.DeleteSection("Interrupts");
    storage.DeleteSection("MemoryMap");
    // They go back when the host says the session is ending.
    ASSERT_EQ(DkBroadcastSessionEnding(), 0);
    unsigned long count = 0;
    ASSERT_TRUE(storage.Load("Interrupts", "Count", count));
    // Two orders went in and the rejected one is not saved, so one remains.
    EXPECT_EQ(count, 1ul);
    std::string saved;
    ASSERT_TRUE(storage.Load("Interrupts", "Irq0", saved));
    // The one-word description was completed from the interrupt list when it was read.
    EXPECT_NE(saved.find("INT3 06 IRQ3 IMR.3 HW"), std::string::npos) << saved;
    // Only the start of the text is compared, since the interrupt's name at the end has grown into
    // its full description.
    EXPECT_EQ(saved.substr(0, 20), stored.substr(0, 20));
    std::string map;
    EXPECT_TRUE(storage.Load("MemoryMap", "Enabled", map));

    // Ending the session without the host's word writes nothing.
    storage.DeleteSection("Interrupts");
    // The section was deleted once more just above, so the failed Load below shows that DkExit
    // alone does not save.
    ASSERT_EQ(DkExit(), 0);
    ASSERT_EQ(DkUnloadKernel(), 0);
    EXPECT_FALSE(storage.Load("Interrupts", "Count", count));
}

}  // namespace
