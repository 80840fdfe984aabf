// Unwinding through the SAM8 processor descriptor: a program of three nested functions whose
// call-frame records keep the caller's R6 in the frame is loaded through kernel.so with
// coredesc.so, stopped in the innermost function, and each caller's context is asked for its
// function, its program counter and its R6 — the registers the call-frame records name are
// found where the processor descriptor says they live.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "debugger/kernel/core/test/FakeTarget.h"
#include "debugger/kernel/elf/test/GccProgram.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkMemory.h"
#include "platform/DynamicLibrary.h"
#include "tests/tavrowriter/TavroExeWriter.h"

namespace {

using namespace tavrotest;

// Memory kinds of the processor descriptor: CODE, and the register-file page that holds the
// internal stack.
constexpr std::int32_t kCodeKind = 1;
constexpr std::int32_t kStackKind = 14;

struct Function {
    const char* name;
    std::uint32_t address;
    bool outermost;
};
// main calls mid at 0x104, mid calls leaf at 0x114.
const Function kFunctions[] = {{"main", 0x100, true}, {"mid", 0x110, false}, {"leaf", 0x120, false}};

// Each function pushes R6 below its return address: the frame address (CFA) is SP + 3, the
// return address at CFA - 2 and the caller's R6 at CFA - 3. main's return address is
// undefined: the backtrace ends there.
Bytes Program() {
    OgCfiNamesPtr names = OgCfiNames::Create();
    const OgCfiResourceRef r6 = names.AddResource("R6", 8);
    const OgCfiResourceRef sp = names.AddResource("SP", 16);
    const OgCfiResourceRef pc = names.AddResource("PC", 16);
    const OgCfiFrameRef cfa = names.AddStackFrame(sp, kStackKind);
    names = OgCfiNames::Finish(names);
    OgCallFrameInfoData initial(names);
    initial.CfaResourceOffset(cfa, sp, 2);
    initial.AtFrame(pc, cfa, -2);
    initial.SameValue(r6);
    const OgCallFrameInfo::CommonPtr common = MakeBaseCommon(names, 1, 1, pc, kCodeKind, initial);

    TavroExeWriter w(10);
    const std::uint32_t type = w.AddFunctionType(BasicType::kVoid, {});
    w.AddSegmentInfo({{MemoryType::kCode, 0, "CODE", {{0x100, 0x30}}}});
    TavroExeWriter::Module& m = w.AddModule("app");
    m.SetDebug(5);
    m.SetAux(1);
    m.SetAux1(0x0800, "opt");
    for (const Function& f : kFunctions) {
        const std::uint32_t name = w.AddName(f.name);
        w.AddOverloadName(name, type);
        OgCallFrameInfo frame(common, 0x10, std::string(f.name));
        frame.CfaResourceOffset(cfa, sp, 3);
        frame.AtFrame(r6, cfa, -3);
        if (f.outermost) frame.Undefined(pc);
        m.AddFunction(name, type, MemoryType::kCode, f.address);
        m.SetLocation(MemoryType::kCode, f.address);
        m.AddCallFrameInfo(frame, name);
        m.BeginBlock(name);
        m.AddCode(Bytes(0x10, 0xFF));
        m.EndBlock();
    }
    m.SetEntry(0x100);
    return w.Build();
}

class KernelUnwind : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        const std::string driver = std::string(FAKE_DRIVERS_DIR) + "/fake_driver_2_2.so";
        ASSERT_EQ(DkLoadDriver(driver.c_str()), 0);
        const char* args[] = {"--core", "sam8", "-d", "sim"};
        ASSERT_EQ(DkStartSession(4, args, nullptr), 0);
        DkSessionStarted();
        started_ = true;
        std::string error;
        driver_ = platform::DynamicLibrary::Load(driver, error);
        ASSERT_TRUE(driver_) << error;
        ASSERT_TRUE(DkZone::Find("Code", code_));
        driver_->EntryAs<FakeTargetEntry>("FakeTargetOf", error)()->codeZone = code_.GetId();
    }
    void TearDown() override {
        if (!started_) return;
        DkExit();
        DkUnloadKernel();
    }
    void Write(const char* zone, std::uint64_t address, const std::vector<std::uint8_t>& bytes) {
        DkZone z;
        ASSERT_TRUE(DkZone::Find(zone, z)) << zone;
        ASSERT_EQ(DkWriteMemory8(DcLocation(z, address), static_cast<std::uint32_t>(bytes.size()), bytes.data(), 8,
                                 nullptr),
                  0);
    }
    // R6 as the context sees it.
    int R6(const DkContext& context) {
        DkZone registers;
        EXPECT_TRUE(DkZone::Find("Registers", registers));
        std::uint8_t value = 0;
        if (context.ReadMemory(8, DcLocation(registers, 6), 1, &value, 8, nullptr) != 0) return -1;
        return value;
    }

    gcc_test::GccFolder folder_{"kernel-unwind", ""};
    std::unique_ptr<platform::DynamicLibrary> driver_;
    DkZone code_;
    bool started_ = false;
};

TEST_F(KernelUnwind, CallersSeeTheirReturnAddressesAndTheRegistersTheirCalleesSaved) {
    const Bytes program = Program();
    std::ofstream(folder_ / "app.d18", std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));
    ASSERT_EQ(DkLoadApplication((folder_ / "app.d18").c_str(), nullptr), 0);

    // Stopped in leaf with SP 0x0080 and R6 0x11. leaf's frame: mid's R6 0x66 at 0x80, the
    // return address 0x0114 at 0x81; mid's frame: main's R6 0x55 at 0x83, 0x0104 at 0x84.
    Write("Bank0", 0xD8, {0x00, 0x80});
    Write("Registers", 6, {0x11});
    Write("Page", 0x80, {0x66, 0x01, 0x14, 0x55, 0x01, 0x04});
    const DkContext leaf = DkContext::GetCurrentContext();
    ASSERT_EQ(leaf.SetLocation(DcLocation(code_, 0x124)), 0);

    struct Frame {
        const char* function;
        std::uint64_t pc;
        int r6;
    };
    const Frame frames[] = {{"leaf", 0x124, 0x11}, {"mid", 0x114, 0x66}, {"main", 0x104, 0x55}};
    DkContext context = leaf;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.function);
        ASSERT_NE(context.GetHandle(), nullptr);
        DcLocation pc;
        ASSERT_EQ(context.GetLocation(pc), 0);
        EXPECT_EQ(pc, DcLocation(code_, f.pc));
        EXPECT_EQ(context.GetFunction().GetName(), f.function);
        EXPECT_EQ(R6(context), f.r6);
        context = context.GetCallerContext();
    }
    EXPECT_EQ(context.GetHandle(), nullptr);
}

}  // namespace
