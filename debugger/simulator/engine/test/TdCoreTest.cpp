#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "debugger/simulator/engine/TdCore.h"

namespace {

enum : std::uint8_t { C = 0x80, Z = 0x40, S = 0x20, V = 0x10, D = 0x08, H = 0x04 };

// A simulated CPU with a program at 0x100, working registers at 0xC0 and an internal stack.
// Whether the cores the tests make take their direct paths; the tables of BothPaths run twice.
bool directPaths = true;

struct Cpu {
    explicit Cpu(std::int32_t variant = CPU_CORE_SAM8) : state(variant), core(state) {
        core.SetDirectPaths(directPaths);
        state.Reset();
        state.SetPc(0x100);
    }
    void Load(std::initializer_list<std::uint8_t> bytes, std::uint16_t at = 0x100) {
        std::vector<std::uint8_t> v(bytes);
        state.WriteMemory(TdState::kCode, at, static_cast<std::uint32_t>(v.size()), v.data(), nullptr);
        state.SetPc(at);
    }
    std::uint8_t& R(unsigned n) { return state.Set1()[0xC0 + n]; }
    std::uint8_t& Flags() { return state.Set1()[TdState::kFlags]; }
    std::uint8_t& Page(unsigned p, unsigned r) { return state.Pages()[p * 256 + r]; }
    TdCore::Result Step() { return core.StepOne(); }
    TdState state;
    TdCore core;
};

class BothPaths : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { directPaths = GetParam(); }
    void TearDown() override { directPaths = true; }
};
INSTANTIATE_TEST_SUITE_P(DirectAndGeneral, BothPaths, ::testing::Values(true, false));

// The operands at the edges of the byte range and of its nibbles.
const std::uint8_t kEdges[] = {0x00, 0x01, 0x09, 0x0F, 0x10, 0x7E, 0x7F, 0x80, 0x81, 0x99, 0xF0, 0xFE, 0xFF};

// Flags of an 8-bit addition or subtraction from the operation's arithmetic definition, in
// signed and unsigned integers (not from carries through bits as the core computes them).
struct Expected {
    std::uint8_t result;
    std::uint8_t flags;
};
Expected Reference(bool subtract, int a, int b, int carry) {
    const int sa = static_cast<std::int8_t>(a), sb = static_cast<std::int8_t>(b);
    int unsignedResult, signedResult, low;
    if (!subtract) {
        unsignedResult = a + b + carry;
        signedResult = sa + sb + carry;
        low = (a & 15) + (b & 15) + carry;
    } else {
        unsignedResult = a - b - carry;
        signedResult = sa - sb - carry;
        low = (a & 15) - (b & 15) - carry;
    }
    const std::uint8_t r = static_cast<std::uint8_t>(unsignedResult);
    std::uint8_t f = 0;
    if (r == 0) f |= Z;
    if (r & 0x80) f |= S;
    if (signedResult < -128 || signedResult > 127) f |= V;
    if (subtract ? unsignedResult < 0 : unsignedResult > 255) f |= C;
    if (subtract ? low < 0 : low > 15) f |= H;
    if (subtract) f |= D;
    return {r, f};
}

TEST_P(BothPaths, AddSubtractWithCarryOverEdgeOperands) {
    struct Op { std::uint8_t opcode; bool subtract; bool usesCarry; bool compare; };
    const Op ops[] = {{0x02, false, false, false}, {0x12, false, true, false}, {0x22, true, false, false},
                      {0x32, true, true, false},  {0xA2, true, false, true}};
    for (const Op& op : ops)
        for (std::uint8_t a : kEdges)
            for (std::uint8_t b : kEdges)
                for (int carry = 0; carry <= 1; ++carry) {
                    Cpu cpu;
                    cpu.Load({op.opcode, 0x01});  // op r0, r1
                    cpu.R(0) = a;
                    cpu.R(1) = b;
                    const std::uint8_t before = static_cast<std::uint8_t>((carry ? C : 0) | D | H | 0x03);
                    cpu.Flags() = before;
                    ASSERT_EQ(cpu.Step(), TdCore::Result::Ok);
                    const Expected e = Reference(op.subtract, a, b, op.usesCarry ? carry : 0);
                    std::uint8_t flags = e.flags | 0x03;  // FIS and BA are kept
                    if (op.compare) flags = static_cast<std::uint8_t>((flags & ~(D | H)) | (before & (D | H)));
                    SCOPED_TRACE(::testing::Message() << "op " << int(op.opcode) << " " << int(a) << "," << int(b)
                                                      << " carry " << carry);
                    EXPECT_EQ(cpu.R(0), op.compare ? a : e.result);
                    EXPECT_EQ(cpu.Flags(), flags);
                }
}

int Bcd(int v) { return (v / 10) * 16 + v % 10; }

TEST(TdCoreAdder, DecimalAdjustGivesTheDecimalSumAndDifference) {
    for (int x = 0; x < 100; x += 7)
        for (int y = 0; y < 100; y += 3)
            for (bool subtract : {false, true}) {
                Cpu cpu;
                cpu.Load({static_cast<std::uint8_t>(subtract ? 0x22 : 0x02), 0x01, 0x40, 0xC0});  // op r0,r1; DA r0
                cpu.R(0) = static_cast<std::uint8_t>(Bcd(x));
                cpu.R(1) = static_cast<std::uint8_t>(Bcd(y));
                ASSERT_EQ(cpu.Step(), TdCore::Result::Ok);
                ASSERT_EQ(cpu.Step(), TdCore::Result::Ok);
                const int exact = subtract ? x - y : x + y;
                const int wrapped = (exact + 100) % 100;
                SCOPED_TRACE(::testing::Message() << x << (subtract ? "-" : "+") << y);
                EXPECT_EQ(cpu.R(0), Bcd(wrapped));
                EXPECT_EQ((cpu.Flags() & C) != 0, exact < 0 || exact > 99);
            }
    Cpu cpu;
    cpu.Load({0x02, 0x01, 0x40, 0xC0});
    cpu.R(0) = 0x99;
    cpu.R(1) = 0x99;
    cpu.Step();
    cpu.Step();
    EXPECT_EQ(cpu.R(0), 0x98);
    EXPECT_TRUE(cpu.Flags() & C);
}

TEST_P(BothPaths, LogicalOperationsSetZeroAndSignAndClearOverflow) {
    struct Op { std::uint8_t opcode; int (*f)(int, int); bool stores; };
    const Op ops[] = {{0x52, [](int a, int b) { return a & b; }, true},
                      {0x42, [](int a, int b) { return a | b; }, true},
                      {0xB2, [](int a, int b) { return a ^ b; }, true},
                      {0x72, [](int a, int b) { return a & b; }, false},
                      {0x62, [](int a, int b) { return ~a & b & 0xFF; }, false}};
    for (const Op& op : ops)
        for (std::uint8_t a : kEdges)
            for (std::uint8_t b : kEdges) {
                Cpu cpu;
                cpu.Load({op.opcode, 0x01});
                cpu.R(0) = a;
                cpu.R(1) = b;
                cpu.Flags() = C | V | D | H;
                cpu.Step();
                const int r = op.f(a, b) & 0xFF;
                EXPECT_EQ(cpu.R(0), op.stores ? r : a);
                EXPECT_EQ(cpu.Flags(), (C | D | H) | (r == 0 ? Z : 0) | (r & 0x80 ? S : 0));
            }
}

TEST(TdCoreShift, RotatesAndShiftsFromTheirDefinitions) {
    struct Op { std::uint8_t opcode; int kind; };  // 0 RL, 1 RLC, 2 RR, 3 RRC, 4 SRA
    const Op ops[] = {{0x90, 0}, {0x10, 1}, {0xE0, 2}, {0xC0, 3}, {0xD0, 4}};
    for (const Op& op : ops)
        for (std::uint8_t v : kEdges)
            for (int carry = 0; carry <= 1; ++carry) {
                Cpu cpu;
                cpu.Load({op.opcode, 0xC0});
                cpu.R(0) = v;
                cpu.Flags() = carry ? C : 0;
                cpu.Step();
                const int wide = v;
                int r = 0, c = 0;
                switch (op.kind) {
                case 0: r = (wide * 2 + (wide >> 7)) & 0xFF; c = wide >> 7; break;
                case 1: r = (wide * 2 + carry) & 0xFF; c = wide >> 7; break;
                case 2: r = (wide >> 1) + (wide & 1) * 128; c = wide & 1; break;
                case 3: r = (wide >> 1) + carry * 128; c = wide & 1; break;
                default: r = static_cast<std::int8_t>(v) / 2 - (static_cast<std::int8_t>(v) < 0 && (v & 1) ? 1 : 0); r &= 0xFF; c = v & 1; break;
                }
                std::uint8_t f = c ? C : 0;
                if (r == 0) f |= Z;
                if (r & 0x80) f |= S;
                if ((r ^ wide) & 0x80) f |= V;  // the sign changed
                SCOPED_TRACE(::testing::Message() << "kind " << op.kind << " v " << int(v) << " c " << carry);
                EXPECT_EQ(cpu.R(0), r);
                EXPECT_EQ(cpu.Flags(), f);
            }
}

TEST_P(BothPaths, IncDecOverflowAtTheSignEdges) {
    struct Case { std::vector<std::uint8_t> code; std::uint16_t value; bool word; std::uint16_t result; bool v; };
    const Case cases[] = {
        {{0x00, 0xC0}, 0x80, false, 0x7F, true},    // DEC
        {{0x00, 0xC0}, 0x00, false, 0xFF, false},
        {{0x20, 0xC0}, 0x7F, false, 0x80, true},    // INC
        {{0x0E}, 0xFF, false, 0x00, false},         // INC r0
        {{0x80, 0xC0}, 0x8000, true, 0x7FFF, true},  // DECW
        {{0xA0, 0xC0}, 0x7FFF, true, 0x8000, true},  // INCW
        {{0xA0, 0xC0}, 0xFFFF, true, 0x0000, false},
    };
    for (const Case& c : cases) {
        Cpu cpu;
        std::vector<std::uint8_t> code = c.code;
        cpu.state.WriteMemory(TdState::kCode, 0x100, static_cast<std::uint32_t>(code.size()), code.data(), nullptr);
        cpu.R(0) = static_cast<std::uint8_t>(c.word ? c.value >> 8 : c.value);
        cpu.R(1) = static_cast<std::uint8_t>(c.value);
        cpu.Step();
        const std::uint16_t got = c.word ? static_cast<std::uint16_t>(cpu.R(0) << 8 | cpu.R(1)) : cpu.R(0);
        EXPECT_EQ(got, c.result);
        EXPECT_EQ((cpu.Flags() & V) != 0, c.v);
        EXPECT_EQ((cpu.Flags() & Z) != 0, c.result == 0);
    }
}

TEST(TdCoreMultiplyDivide, FromUnsignedArithmetic) {
    for (std::uint8_t a : kEdges)
        for (std::uint8_t b : kEdges) {
            Cpu cpu;
            cpu.Load({0x84, 0xC2, 0xC0});  // MULT rr0, r2
            cpu.R(0) = a;
            cpu.R(1) = 0x55;  // the odd register is not the multiplicand
            cpu.R(2) = b;
            const unsigned expected = a * b;
            ASSERT_EQ(cpu.Step(), TdCore::Result::Ok);
            EXPECT_EQ(cpu.R(0) << 8 | cpu.R(1), static_cast<int>(expected));
            EXPECT_EQ(cpu.Flags() & (C | Z | S), (expected >= 256 ? C : 0) | (expected == 0 ? Z : 0) |
                                                     (expected & 0x8000 ? S : 0));
        }
    const std::uint16_t dividends[] = {0, 1, 0xFF, 0x100, 0x0200, 0x1FF, 0x7FFF, 0x8000, 0xFFFF};
    for (std::uint16_t n : dividends)
        for (std::uint8_t d : kEdges) {
            Cpu cpu;
            cpu.Load({0x94, 0xC2, 0xC0});  // DIV rr0, r2
            cpu.R(0) = static_cast<std::uint8_t>(n >> 8);
            cpu.R(1) = static_cast<std::uint8_t>(n);
            cpu.R(2) = d;
            const std::uint64_t before = cpu.core.Cycles();
            ASSERT_EQ(cpu.Step(), TdCore::Result::Ok);
            SCOPED_TRACE(::testing::Message() << n << "/" << int(d));
            if (d == 0) {
                EXPECT_EQ(cpu.R(0) << 8 | cpu.R(1), n);
                EXPECT_EQ(cpu.Flags() & (Z | V), Z | V);
                EXPECT_EQ(cpu.core.Cycles() - before, 12u);
                continue;
            }
            const unsigned q = n / d, rem = n % d;
            EXPECT_EQ(cpu.R(0), rem);
            EXPECT_EQ(cpu.R(1), q & 0xFF);
            EXPECT_EQ((cpu.Flags() & V) != 0, q > 255);
            EXPECT_EQ((cpu.Flags() & C) != 0, q >= 256 && q <= 511);
            EXPECT_EQ((cpu.Flags() & S) != 0, (q & 0x80) != 0);
        }
}

TEST_P(BothPaths, AllSixteenConditionsAgainstTheirFormulas) {
    for (int flags = 0; flags < 16; ++flags)
        for (int cc = 0; cc < 16; ++cc) {
            Cpu cpu;
            cpu.Load({static_cast<std::uint8_t>(cc << 4 | 0x0B), 0x10});  // JR cc, +0x10
            cpu.Flags() = static_cast<std::uint8_t>(flags << 4);
            const bool c = flags & 8, z = flags & 4, s = flags & 2, v = flags & 1;
            const bool expected[16] = {false, s != v, z || s != v, c || z, v, s, z, c,
                                       true, s == v, !(z || s != v), !(c || z), !v, !s, !z, !c};
            cpu.Step();
            EXPECT_EQ(cpu.state.GetPc(), expected[cc] ? 0x112 : 0x102) << "cc " << cc << " flags " << flags;
        }
}

TEST(TdCoreBits, BitOperationsOnRegisterBits) {
    Cpu cpu;
    // BITS r3.2; BITR r3.2 ; BITC r3.0 ; BTJRT +4, r3.0
    cpu.Load({0x77, 0x35, 0x77, 0x34, 0x57, 0x30, 0x37, 0x31, 0x04});
    cpu.R(3) = 0x00;
    cpu.Step();
    EXPECT_EQ(cpu.R(3), 0x04);
    cpu.Step();
    EXPECT_EQ(cpu.R(3), 0x00);
    cpu.Step();
    EXPECT_EQ(cpu.R(3), 0x01);
    EXPECT_FALSE(cpu.Flags() & Z);
    cpu.Step();
    EXPECT_EQ(cpu.state.GetPc(), 0x109 + 4);
    // BAND r3, R.b with every combination.
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) {
            Cpu c2;
            c2.Load({0x67, 0x36, 0x20});  // BAND r3, 0x20.3
            c2.R(3) = static_cast<std::uint8_t>(0xF0 | x);
            c2.Page(0, 0x20) = static_cast<std::uint8_t>(y << 3);
            c2.Step();
            EXPECT_EQ(c2.R(3), 0xF0 | (x & y));
            EXPECT_EQ((c2.Flags() & Z) != 0, (x & y) == 0);
        }
}

TEST_P(BothPaths, CallAndReturnWrapTheInternalStackPointer) {
    Cpu cpu;
    cpu.Load({0xF6, 0x02, 0x00});  // CALL 0x200
    cpu.Load({0xAF}, 0x200);       // RET
    cpu.state.SetPc(0x100);
    cpu.state.Set1()[TdState::kSpl] = 0x00;
    cpu.Step();
    EXPECT_EQ(cpu.state.GetPc(), 0x200);
    EXPECT_EQ(cpu.state.Set1()[TdState::kSpl], 0xFE);
    EXPECT_EQ(cpu.Page(0, 0xFE), 0x01);  // high byte at the lower address
    EXPECT_EQ(cpu.Page(0, 0xFF), 0x03);
    cpu.Step();
    EXPECT_EQ(cpu.state.GetPc(), 0x103);
    EXPECT_EQ(cpu.state.Set1()[TdState::kSpl], 0x00);
}

TEST_P(BothPaths, ExternalStackPushAndPop) {
    Cpu cpu;
    cpu.Load({0x70, 0xC0, 0x50, 0xC1});  // PUSH r0; POP r1
    cpu.state.Set1()[TdState::kEmt] = 0x02;
    cpu.state.Set1()[TdState::kSph] = 0x80;
    cpu.state.Set1()[TdState::kSpl] = 0x00;
    cpu.R(0) = 0x5A;
    cpu.Step();
    EXPECT_EQ(cpu.state.Xram()[0x7FFF], 0x5A);
    EXPECT_EQ(cpu.state.GetSp(), 0x7FFF);
    cpu.Step();
    EXPECT_EQ(cpu.R(1), 0x5A);
    EXPECT_EQ(cpu.state.GetSp(), 0x8000);
}

TEST(TdCoreInterrupt, NormalEntryAndIretRestore) {
    Cpu cpu;
    cpu.Load({0xFF}, 0x100);
    cpu.state.Code()[0x0004] = 0x03;
    cpu.state.Code()[0x0005] = 0x00;
    cpu.Load({0xBF}, 0x300);  // IRET
    cpu.state.SetPc(0x1234);
    cpu.state.Set1()[TdState::kSpl] = 0x80;
    cpu.state.Set1()[TdState::kSym] = 0x01;
    cpu.Flags() = 0xA0;
    cpu.core.EnterInterrupt(0x0004, 2);
    EXPECT_EQ(cpu.Page(0, 0x7E), 0x12);
    EXPECT_EQ(cpu.Page(0, 0x7F), 0x34);
    EXPECT_EQ(cpu.Page(0, 0x7D), 0xA0);
    EXPECT_EQ(cpu.state.Set1()[TdState::kSpl], 0x7D);
    EXPECT_EQ(cpu.core.Cycles(), 30u);
    EXPECT_EQ(cpu.state.Set1()[TdState::kSym] & 1, 0);
    EXPECT_EQ(cpu.state.GetPc(), 0x300);
    cpu.Flags() = 0;
    cpu.Step();
    EXPECT_EQ(cpu.state.GetPc(), 0x1234);
    EXPECT_EQ(cpu.Flags(), 0xA0);
    EXPECT_EQ(cpu.state.Set1()[TdState::kSym] & 1, 1);
    EXPECT_TRUE(cpu.core.LastWasInterruptReturn());
}

TEST(TdCoreInterrupt, FrameWrapsTheEightBitStackPointer) {
    Cpu cpu;
    cpu.state.SetPc(0x1234);
    cpu.state.Set1()[TdState::kSpl] = 0x01;
    cpu.Flags() = 0x11;
    cpu.core.EnterInterrupt(0x0000, 0);
    EXPECT_EQ(cpu.state.Set1()[TdState::kSpl], 0xFE);
    EXPECT_EQ(cpu.Page(0, 0xFF), 0x12);  // SP - 2 wrapped
    EXPECT_EQ(cpu.Page(0, 0x00), 0x34);
    EXPECT_EQ(cpu.Page(0, 0xFE), 0x11);
}

TEST(TdCoreInterrupt, FastInterruptClearsEnableCostsCyclesAndReturnsThroughIp) {
    Cpu cpu;
    cpu.Load({0xBF}, 0x400);
    cpu.state.SetPc(0x1234);
    cpu.state.SetIp(0x400);
    cpu.state.Set1()[TdState::kSym] = 0x01 | 0x02 | (3 << 2);  // enable, fast, level 3
    cpu.Flags() = 0x40;
    cpu.core.EnterInterrupt(0x0000, 3);
    EXPECT_EQ(cpu.state.GetPc(), 0x400);
    EXPECT_EQ(cpu.state.GetIp(), 0x1234);
    EXPECT_EQ(cpu.state.Set1()[TdState::kSym] & 1, 0);
    EXPECT_EQ(cpu.core.Cycles(), TdCore::kFastInterruptCycles);
    cpu.Step();  // IRET with FIS set
    EXPECT_EQ(cpu.state.GetPc(), 0x1234);
    EXPECT_EQ(cpu.state.GetIp(), 0x401);
    EXPECT_EQ(cpu.Flags(), 0x40);
    EXPECT_EQ(cpu.state.Set1()[TdState::kSym] & 1, 1);
}

TEST_P(BothPaths, PagesBanksAndWorkingRegisters) {
    {
        Cpu cpu(CPU_CORE_SAM8X);
        cpu.Load({0xE4, 0x20, 0x10});  // LD 0x10, 0x20
        cpu.state.Set1()[TdState::kPp] = 0x21;
        cpu.Page(1, 0x20) = 0x77;
        cpu.Step();
        EXPECT_EQ(cpu.Page(2, 0x10), 0x77);  // destination page from the high nibble
    }
    {
        Cpu cpu;
        cpu.Load({0xE4, 0x20, 0x10});
        cpu.state.Set1()[TdState::kPp] = 0x21;
        cpu.Page(1, 0x20) = 0x77;
        cpu.Step();
        EXPECT_EQ(cpu.Page(1, 0x10), 0x77);
    }
    {
        Cpu cpu;
        cpu.Load({0xE5, 0x30, 0x31});  // LD 0x31, @0x30
        cpu.Page(0, 0x30) = 0xE0;
        cpu.Page(0, 0xE0) = 0x42;
        cpu.state.Set1()[0xE0] = 0x99;
        cpu.Step();
        EXPECT_EQ(cpu.Page(0, 0x31), 0x42);  // set 2, not set 1
    }
    {
        Cpu cpu;
        cpu.state.SetBank1Range(0xE0, 0xFF, true);
        cpu.Load({0xE6, 0xE5, 0x11, 0xE6, 0xD0, 0x22});  // LD 0xE5,#0x11 ; LD 0xD0,#0x22
        cpu.Flags() = 0x01;
        cpu.Step();
        cpu.Step();
        EXPECT_EQ(cpu.state.Bank1()[0xE5], 0x11);
        EXPECT_EQ(cpu.state.Set1()[0xD0], 0x22);  // no bank-1 copy: bank 0 whatever BA says
    }
    {
        // The low bits of RP0 never move a working register.
        Cpu cpu;
        cpu.state.Set1()[TdState::kRp0] = 0x23;
        cpu.Load({0x3C, 0x5A});  // LD r3, #0x5A
        cpu.Step();
        EXPECT_EQ(cpu.Page(0, 0x23), 0x5A);
        std::uint8_t value = 0;
        cpu.state.ReadMemory(TdState::kRegisters, 3, 1, &value, nullptr);
        EXPECT_EQ(value, 0x5A);
        cpu.state.Set1()[TdState::kRp0] = 0x27;
        cpu.state.ReadMemory(TdState::kRegisters, 3, 1, &value, nullptr);
        EXPECT_EQ(value, 0x5A);
    }
    {
        Cpu cpu(CPU_CORE_SAM8XRI);
        cpu.Load({0x9C, 0x66});  // LD r9, #0x66
        cpu.Step();
        EXPECT_EQ(cpu.state.Set1()[0xC9], 0x66);
    }
}

TEST(TdCoreExecution, ARunFollowsTheWorkingRegistersAsTheyMove) {
    // RP0, RP1, the bank bit and PP are stored by loads between the working register loads
    // within one run; the direct paths must land each one where the general path does.
    const std::initializer_list<std::uint8_t> program = {
        0x0C, 0x11,        // LD r0,#0x11        0xC0
        0xE6, 0xD6, 0x20,  // LD RP0,#0x20
        0x1C, 0x22,        // LD r1,#0x22        page 0, 0x21
        0xE6, 0xD7, 0xE0,  // LD RP1,#0xE0
        0x8C, 0x33,        // LD r8,#0x33        0xE0 of bank 0
        0xE6, 0xD5, 0x01,  // LD FLAGS,#1        bank 1
        0x9C, 0x44,        // LD r9,#0x44        0xE1 of bank 1
        0xE6, 0xDF, 0x03,  // LD PP,#3
        0xE6, 0xD6, 0x40,  // LD RP0,#0x40
        0x2C, 0x55,        // LD r2,#0x55        page 3, 0x42
        0xE6, 0xD6, 0xD8,  // LD RP0,#0xD8       a group holding the computed IRQ register
        0x4C, 0x66,        // LD r4,#0x66        IRQ: not stored
        0x3C, 0x77,        // LD r3,#0x77        0xDB
        0xE6, 0xD6, 0xC0,  // LD RP0,#0xC0
        0xE6, 0xD5, 0x00,  // LD FLAGS,#0
        0xE6, 0xDF, 0x00,  // LD PP,#0
        0x0C, 0x99,        // LD r0,#0x99        0xC0
    };
    const std::uint64_t count = 17;
    std::vector<std::uint8_t> image[2];
    std::uint64_t cycles[2] = {};
    for (const bool direct : {true, false}) {
        Cpu cpu;
        cpu.core.SetDirectPaths(direct);
        cpu.state.SetBank1Range(0xE0, 0xFF, true);
        cpu.Load(program);
        ASSERT_EQ(cpu.core.Run(count, nullptr, nullptr), TdCore::Result::Limit);
        // Again from the decoded instructions, RP1 as at reset and the stored bytes cleared.
        cpu.state.SetPc(0x100);
        cpu.state.Set1()[TdState::kRp1] = 0xC8;
        cpu.Page(0, 0x21) = cpu.state.Set1()[0xE0] = cpu.state.Bank1()[0xE1] = cpu.Page(3, 0x42) = 0;
        cpu.state.Set1()[0xDB] = cpu.R(0) = 0;
        ASSERT_EQ(cpu.core.Run(count, nullptr, nullptr), TdCore::Result::Limit);
        EXPECT_EQ(cpu.core.InstructionCount(), 2 * count);
        EXPECT_EQ(cpu.Page(0, 0x21), 0x22);
        EXPECT_EQ(cpu.state.Set1()[0xE0], 0x33);
        EXPECT_EQ(cpu.state.Bank1()[0xE1], 0x44);
        EXPECT_EQ(cpu.Page(3, 0x42), 0x55);
        EXPECT_EQ(cpu.state.Set1()[0xDB], 0x77);
        EXPECT_EQ(cpu.R(0), 0x99);
        std::vector<std::uint8_t>& bytes = image[direct];
        bytes.assign(cpu.state.Set1(), cpu.state.Set1() + 256);
        bytes.insert(bytes.end(), cpu.state.Bank1(), cpu.state.Bank1() + 256);
        bytes.insert(bytes.end(), cpu.state.Pages(), cpu.state.Pages() + TdState::kPageBytes);
        cycles[direct] = cpu.core.Cycles();
    }
    EXPECT_EQ(image[0], image[1]);
    EXPECT_EQ(cycles[0], cycles[1]);
}

// Runs `program` at 0x100 (with `sub` at 0x200) for `count` instructions on the direct and on
// the general paths from one set-up and expects the same registers, pages, external memory and
// cycles of both.
void ExpectRunsAlike(std::initializer_list<std::uint8_t> program, std::initializer_list<std::uint8_t> sub,
                     std::uint64_t count, const std::function<void(Cpu&)>& check) {
    std::vector<std::uint8_t> image[2];
    std::uint64_t cycles[2] = {};
    for (const bool direct : {true, false}) {
        Cpu cpu;
        cpu.core.SetDirectPaths(direct);
        cpu.Load(sub, 0x200);
        cpu.Load(program);
        // Decoded beforehand: a run takes the direct paths back to back only over decoded code.
        for (std::uint16_t a = 0x100; a < 0x100 + program.size(); ++a) cpu.core.DecodedAt(a);
        for (std::uint16_t a = 0x200; a < 0x200 + sub.size(); ++a) cpu.core.DecodedAt(a);
        ASSERT_EQ(cpu.core.Run(count, nullptr, nullptr), TdCore::Result::Limit);
        EXPECT_EQ(cpu.core.InstructionCount(), count);
        check(cpu);
        std::vector<std::uint8_t>& bytes = image[direct];
        bytes.assign(cpu.state.Set1(), cpu.state.Set1() + 256);
        bytes.insert(bytes.end(), cpu.state.Bank1(), cpu.state.Bank1() + 256);
        bytes.insert(bytes.end(), cpu.state.Pages(), cpu.state.Pages() + TdState::kPageBytes);
        bytes.insert(bytes.end(), cpu.state.Xram() + 0x7F00, cpu.state.Xram() + 0x8000);
        cycles[direct] = cpu.core.Cycles();
    }
    EXPECT_EQ(image[0], image[1]);
    EXPECT_EQ(cycles[0], cycles[1]);
}

TEST(TdCoreExecution, WorkingRegistersThatMoveTheirOwnWindow) {
    // With RP0 at 0xD0 the working registers r5, r6 and r7 are FLAGS, RP0 and RP1: a store to
    // one of them moves the window under the instructions that follow in the same run.
    ExpectRunsAlike(
        {
            0xE6, 0xD6, 0xD0,  // LD RP0,#0xD0
            0x6C, 0x20,        // LD r6,#0x20        RP0 := 0x20
            0x1C, 0x22,        // LD r1,#0x22        page 0, 0x21
            0xE6, 0xD6, 0xD0,  // LD RP0,#0xD0
            0x7C, 0x60,        // LD r7,#0x60        RP1 := 0x60
            0x8C, 0x33,        // LD r8,#0x33        page 0, 0x60
            0x6C, 0xD8,        // LD r6,#0xD8        RP0 := 0xD8: r7 is PP now
            0x7C, 0x01,        // LD r7,#1           PP := 1
            0x8C, 0x44,        // LD r8,#0x44        page 1, 0x60
            0x6E,              // INC r6             SYM, not a byte that places the window
        },
        {}, 10, [](Cpu& cpu) {
            EXPECT_EQ(cpu.Page(0, 0x21), 0x22);
            EXPECT_EQ(cpu.Page(0, 0x60), 0x33);
            EXPECT_EQ(cpu.Page(1, 0x60), 0x44);
            EXPECT_EQ(cpu.state.Set1()[TdState::kPp], 0x01);
        });
}

TEST(TdCoreExecution, ARunOnTheExternalStack) {
    // Pushes, pops, calls and returns take the general path on an external stack; a run must go
    // through them (a refused direct path once made it try the same instruction for ever).
    ExpectRunsAlike(
        {
            0xE6, 0xFE, 0x02,  // LD EMT,#2          the stack in external memory
            0xE6, 0xD8, 0x80,  // LD SPH,#0x80
            0xE6, 0xD9, 0x00,  // LD SPL,#0x00
            0x0C, 0x5A,        // LD r0,#0x5A
            0x70, 0xC0,        // PUSH r0
            0xF6, 0x02, 0x00,  // CALL 0x200
            0x50, 0xC1,        // POP r1
            0x0C, 0x00,        // LD r0,#0
        },
        {0x2E, 0xAF},  // INC r2; RET
        10, [](Cpu& cpu) {
            EXPECT_EQ(cpu.R(1), 0x5A);
            EXPECT_EQ(cpu.R(2), 0x01);
            EXPECT_EQ(cpu.state.Xram()[0x7FFF], 0x5A);
            EXPECT_EQ(cpu.state.GetSp(), 0x8000);
            EXPECT_EQ(cpu.state.GetPc(), 0x114);
        });
}

TEST(TdCoreExecution, RepeatingAndIllegalInstructions) {
    Cpu cpu;
    cpu.Load({0x3F});  // WFI
    cpu.Step();
    cpu.Step();
    EXPECT_EQ(cpu.state.GetPc(), 0x100);
    EXPECT_GT(cpu.core.Cycles(), 0u);
    int undefined = -1;
    for (int op = 0; op < 256 && undefined < 0; ++op)
        if (!CPU_is_prefixed(static_cast<std::uint8_t>(op)) && !CPU_lookup_row(CPU_CORE_SAM8, static_cast<std::uint8_t>(op), 0).defined)
            undefined = op;
    ASSERT_GE(undefined, 0);
    Cpu bad;
    bad.Load({static_cast<std::uint8_t>(undefined)});
    const std::uint64_t cycles = bad.core.Cycles();
    EXPECT_EQ(bad.Step(), TdCore::Result::Illegal);
    EXPECT_EQ(bad.state.GetPc(), 0x100);
    EXPECT_EQ(bad.core.Cycles(), cycles);
}

TEST_P(BothPaths, CodeWritesReachTheNextExecution) {
    Cpu cpu;
    cpu.Load({0x0C, 0x11, 0x8B, 0xFC});  // LD r0,#0x11 ; JR back
    cpu.Step();
    EXPECT_EQ(cpu.R(0), 0x11);
    cpu.Step();
    // A debugger write to code memory.
    const std::uint8_t patched = 0x22;
    cpu.state.WriteMemory(TdState::kCode, 0x101, 1, &patched, nullptr);
    cpu.Step();
    EXPECT_EQ(cpu.R(0), 0x22);
    cpu.Step();
    // The program's own LDC write: LDC @rr2, r0 with rr2 = 0x0101.
    cpu.Load({0x0C, 0x33, 0xD3, 0x02, 0x8B, 0x00}, 0x200);  // LD r0,#0x33; LDC @rr2,r0 ; JR next
    cpu.state.Set1()[0xC2] = 0x01;
    cpu.state.Set1()[0xC3] = 0x01;
    cpu.Step();
    cpu.Step();
    EXPECT_EQ(cpu.state.Code()[0x101], 0x33);
    cpu.state.SetPc(0x100);
    cpu.Step();
    EXPECT_EQ(cpu.R(0), 0x33);
}

}  // namespace
