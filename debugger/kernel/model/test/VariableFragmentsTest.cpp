#include <functional>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/debuginfo/OgLocationCode.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "ToolUtil/debuginfo/OgRegisterListPtr.h"
#include "debugger/kernel/model/DiVariableExpression.h"
#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuVarFragments.h"
#include "debugger/kernel/model/test/FakeTarget.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kData = 1;
constexpr std::uint32_t kRegisters = 2;
constexpr std::int32_t kDataType = 3;  // the memory type of computed addresses

std::vector<int> typedReadWidths;  // the host width of every typed register read, in bits

template <int Bits, class Slot>
Slot Recording(Slot original) {
    static Slot inner = original;
    return [](DuRemapper* context, const DcLocation* at, std::uint32_t count, void* buffer, std::uint32_t width,
              std::uint8_t* status) {
        typedReadWidths.push_back(Bits);
        return inner(context, at, count, buffer, width, status);
    };
}

// Variables over a big-endian data zone and registers R0..R7 (8 bits), W6 (16 bits) and X4
// (17 bits) in a register zone. Memory at 0x40 + i holds i.
struct VariableFragments : ::testing::Test {
    void SetUp() override {
        target.AddZone({kData, "DATA", 0, 0xFFFF, 8, true});
        target.AddZone({kRegisters, "REG", 0, 0xFF, 8, true});
        target.memoryTypeZone[kDataType] = kData;
        for (int i = 0; i < 8; ++i) {
            names.AddResource("R" + std::to_string(i), 8);
            target.registers["R" + std::to_string(i)] = DcLocation(kRegisters, i);
            target.Poke(DcLocation(kRegisters, i), {static_cast<std::uint8_t>(0xA0 + i)});
        }
        names.AddResource("W6", 16);
        target.registers["W6"] = DcLocation(kRegisters, 0x10);
        target.Poke(DcLocation(kRegisters, 0x10), {0x12, 0x34});
        names.AddResource("X4", 17);
        target.registers["X4"] = DcLocation(kRegisters, 0x20);
        target.Poke(DcLocation(kRegisters, 0x20), {0x01, 0x02, 0x03});
        names.AddResource("LOST", 8);  // no such register on the target
        names.AddResource("HUGE", 72);
        target.registers["HUGE"] = DcLocation(kRegisters, 0x30);
        for (int i = 0; i < 0x80; ++i) target.Poke(DcLocation(kData, 0x40 + i), {static_cast<std::uint8_t>(i)});
        target.processor.ReadMemory32 = Recording<32>(target.processor.ReadMemory32);
        target.processor.ReadMemory16 = Recording<16>(target.processor.ReadMemory16);
        typedReadWidths.clear();
        InitDebugInfo();
        InitContexts();
    }
    void TearDown() override {
        FreeContexts();
        FreeDebugInfo();
    }

    OgLocationExprPtr Code(std::initializer_list<int> bytes) const {
        OgLocationCodeDescription description;
        description.littleEndian = true;
        description.names = names;
        description.code.assign(bytes.begin(), bytes.end());
        return OgLocationCode::Create(description);
    }
    OgLocationExprPtr Register(const std::string& name) const {
        for (std::uint32_t i = 0; i < names.ResourceCount(); ++i)
            if (names.Resource(i).Name() == name) return OgLocationRegister::Create(names.Resource(i));
        return {};
    }

    Bytes Read(const OgLocationExprPtr& expression, DuVarWindow window) const {
        Bytes out(window.length);
        DuReadFragments(expression, DuContext::Global(), kDataType, window, out.data());
        return out;
    }
    void Write(const OgLocationExprPtr& expression, DuVarWindow window, const Bytes& data) const {
        DuWriteFragments(expression, DuContext::Global(), kDataType, window, data.data());
    }
    int Error(const std::function<void()>& access) const {
        try {
            access();
        } catch (const DeSubExprException& error) {
            return error.Code();
        }
        return 0;
    }
    int Writes() const { return static_cast<int>(std::count(target.driverCalls.begin(), target.driverCalls.end(), "WriteMemory")); }

    FakeTarget target;
    OgCfiNamesPtr names = OgCfiNames::Create();
};

// A structure larger than any fixed value buffer is read whole, byte for byte.
TEST_F(VariableFragments, LargeVariablesAreReadWhole) {
    const Bytes bytes = DuReadVariableBytes(OgLocationLiteral::Create(0x40), DuContext::Global(), kDataType, 40, 40);
    ASSERT_EQ(bytes.size(), 40u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(bytes[i], i);
    EXPECT_EQ(Read(OgLocationLiteral::Create(0x40), {40, 40, 30, 10}), Bytes({30, 31, 32, 33, 34, 35, 36, 37, 38, 39}));
}

TEST_F(VariableFragments, FragmentsFollowOneAnother) {
    // R1 (1 byte), then 3 bytes at 0x48, then 2 bytes of W6.
    const OgLocationExprPtr mixed = Code({0x51, 0x93, 0x01, 0x08, 0x48, 0x93, 0x03, 0x58, 0x93, 0x02});
    EXPECT_EQ(Read(mixed, {6, 6, 0, 6}), Bytes({0xA1, 0x08, 0x09, 0x0A, 0x12, 0x34}));
    EXPECT_EQ(Read(mixed, {6, 6, 2, 3}), Bytes({0x09, 0x0A, 0x12}));
    // A fragment that ends before the window is not read: only R1 reaches the target.
    target.driverCalls.clear();
    EXPECT_EQ(Read(Code({0x08, 0x48, 0x93, 0x01, 0x51, 0x93, 0x01}), {2, 2, 1, 1}), Bytes({0xA1}));
    EXPECT_EQ(target.driverCalls, std::vector<std::string>({"ReadMemory"}));
    // A fragment size near 2^64 from the debug information covers the rest of the variable.
    const OgLocationExprPtr huge = Code({0x08, 0x40, 0x93, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01,
                                         0x51, 0x93, 0x01});
    EXPECT_EQ(Read(huge, {4, 4, 0, 4}), Bytes({0, 1, 2, 3}));
    Write(huge, {4, 4, 2, 2}, {0x77, 0x66});
    EXPECT_EQ(target.Peek(DcLocation(kData, 0x40), 5), Bytes({0, 1, 0x77, 0x66, 4}));
    // A 17-bit register is three bytes, read with a 32-bit access.
    typedReadWidths.clear();
    EXPECT_EQ(Read(Register("X4"), {3, 3, 0, 3}), Bytes({0x01, 0x02, 0x03}));
    EXPECT_EQ(typedReadWidths, std::vector<int>({32}));
}

TEST_F(VariableFragments, WritesTouchOnlyTheWindow) {
    // Two memory fragments of 4 bytes; bytes 6 and 7 are the last two of the second fragment.
    const OgLocationExprPtr split = Code({0x08, 0x40, 0x93, 0x04, 0x08, 0x60, 0x93, 0x04});
    Write(split, {8, 8, 6, 2}, {0xEE, 0xFF});
    EXPECT_EQ(target.Peek(DcLocation(kData, 0x40), 4), Bytes({0, 1, 2, 3}));
    EXPECT_EQ(target.Peek(DcLocation(kData, 0x60), 4), Bytes({0x20, 0x21, 0xEE, 0xFF}));
    EXPECT_EQ(Writes(), 2);  // the fake processor writes byte items one by one: the two window bytes
    // One byte of a register: its other byte keeps its value.
    const OgLocationExprPtr registerThenMemory = Code({0x58, 0x93, 0x02, 0x08, 0x70, 0x93, 0x02});
    Write(registerThenMemory, {4, 4, 1, 2}, {0x99, 0x88});
    EXPECT_EQ(target.Peek(DcLocation(kRegisters, 0x10), 2), Bytes({0x12, 0x99}));
    EXPECT_EQ(target.Peek(DcLocation(kData, 0x70), 2), Bytes({0x88, 0x31}));
    // The whole register from the caller's bytes.
    typedReadWidths.clear();
    Write(Register("W6"), {2, 2, 0, 2}, {0xCA, 0xFE});
    EXPECT_EQ(target.Peek(DcLocation(kRegisters, 0x10), 2), Bytes({0xCA, 0xFE}));
    EXPECT_TRUE(typedReadWidths.empty());
}

TEST_F(VariableFragments, FailuresByCode) {
    struct Case {
        const char* name;
        std::function<void()> access;
        int code;
    };
    const Case cases[] = {
        {"fragments short of the value", [&] { Read(Code({0x08, 0x40, 0x93, 0x02}), {4, 4, 0, 1}); }, 12},
        {"window beyond the type", [&] { Read(OgLocationLiteral::Create(0x40), {4, 4, 3, 2}); }, 5},
        {"offset beyond the type", [&] { Read(OgLocationLiteral::Create(0x40), {4, 4, 9, 0}); }, 5},
        {"unknown register", [&] { Read(Register("LOST"), {1, 1, 0, 1}); }, 10},
        {"register of nine bytes", [&] { Read(Register("HUGE"), {9, 9, 0, 9}); }, 12},
        {"no location at all", [&] { Read(OgLocationExprPtr(), {1, 1, 0, 1}); }, 12},
        {"unknown register on write", [&] { Write(Register("LOST"), {1, 1, 0, 1}, {1}); }, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Error(c.access), c.code);
    }
    target.memoryTypeZone.clear();  // the processor refuses the memory type
    EXPECT_EQ(Error([&] { Read(OgLocationLiteral::Create(0x40), {1, 1, 0, 1}); }), 10);
    EXPECT_EQ(Error([&] { Write(OgLocationLiteral::Create(0x40), {1, 1, 0, 1}, {1}); }), 10);
    target.memoryTypeZone[kDataType] = kData;
    target.unreadable = {0x41};
    EXPECT_EQ(Error([&] { Read(OgLocationLiteral::Create(0x40), {2, 2, 0, 2}); }), 10);
}

// A resource tuple spreads the value over its registers in order, or from the last to the first
// when reversed; its text names the registers and the old value.
TEST_F(VariableFragments, ResourceTuples) {
    OgRegisterPool pool;
    const OgRegisterListPtr pair = pool.Intern({names.Resource(0), names.Resource(1)});
    const DiVariableExpressionPtr forward = DiVariableExpression::Tuple(pair, false);
    const DiVariableExpressionPtr backward = DiVariableExpression::Tuple(pair, true);
    EXPECT_TRUE(forward->IsLocation());
    EXPECT_FALSE(forward->IsConstant());
    EXPECT_FALSE(DiVariableExpression::Tuple(OgRegisterListPtr(), false)->IsLocation());

    Bytes out(2);
    DuReadFragments(*forward, DuContext::Global(), {2, 2, 0, 2}, out.data());
    EXPECT_EQ(out, Bytes({0xA0, 0xA1}));
    DuReadFragments(*backward, DuContext::Global(), {2, 2, 1, 1}, out.data());
    EXPECT_EQ(out[0], 0xA0);
    EXPECT_EQ(DuReadVariableBytes(*backward, DuContext::Global(), 2, 2), Bytes({0xA1, 0xA0}));
    const Bytes data{0x11, 0x22};
    DuWriteFragments(*backward, DuContext::Global(), {2, 2, 0, 2}, data.data());
    EXPECT_EQ(target.Peek(DcLocation(kRegisters, 0), 2), Bytes({0x22, 0x11}));
    // A register the target lacks cannot be reached; a constant locates nothing.
    const DiVariableExpressionPtr lost = DiVariableExpression::Tuple(pool.Intern({names.Resource(10)}), false);
    EXPECT_EQ(Error([&] { DuReadFragments(*lost, DuContext::Global(), {1, 1, 0, 1}, out.data()); }), 10);
    EXPECT_EQ(Error([&] { DuReadFragments(*DiVariableExpression::Unsigned(1), DuContext::Global(), {1, 1, 0, 1},
                                       out.data()); }),
              12);

    // One register: the whole value in it, computed addresses of memory type 3.
    const DiVariableExpressionPtr single = DiVariableExpression::Register(names.Resource(5));
    EXPECT_EQ(single->MemoryType(), 3);
    EXPECT_EQ(single->Size(), 0u);
    DuReadFragments(*single, DuContext::Global(), {1, 1, 0, 1}, out.data());
    EXPECT_EQ(out[0], 0xA5);

    const auto text = [](const DiVariableExpressionPtr& expression) {
        std::ostringstream out;
        expression->Print(out);
        return out.str();
    };
    EXPECT_EQ(text(forward), "R0:R1");
    EXPECT_EQ(text(DiVariableExpression::Tuple(pool.Intern({names.Resource(2), names.Resource(3)}, true, 7), true)),
              "R2:R3::7");
    const OgLocationExprPtr literal = OgLocationLiteral::Create(0x40);
    std::ostringstream printed;
    literal->Print(printed);
    EXPECT_EQ(text(DiVariableExpression::Location(literal, 2)), "2/" + printed.str());
    EXPECT_EQ(text(DiVariableExpression::Signed(-1)), "");
}

}  // namespace
