// The operations' code run in the SAM8 simulator against the C result, over operands at the
// edges of each width: carries across bytes, sign boundaries and all-ones values.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#include "core/compiler_core/src/target/ops/TaArithmetic.h"
#include "core/compiler_core/src/target/ops/TaCond.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/test/TaOpsTestSupport.h"

namespace opstest {
namespace {

using namespace TaResource;

// Registers of each width the tests compute in, and one more of each for a second operand.
struct Width {
    // The operand size in bytes, which is also passed to the generating routines and to the
    // simulator's register access.
    int size;
    std::int32_t first;
    std::int32_t second;
    // Cuts a 32-bit expected value down to the operand's width before it is compared.
    std::uint32_t mask;
};
const Width kWidths[] = {{1, R(10), R(11), 0xFF}, {2, RR(10), RR(8), 0xFFFF}, {4, 24, 25, 0xFFFFFFFF}};

// Narrow widths are run over these same values, and the expectation keeps just the low bits:
// 0x00000100 counts as 0 in one byte. The 17 values make 289 pairs for a two-operand test.
const std::uint32_t kEdges[] = {0x00000000, 0x00000001, 0x00000002, 0x0000007F, 0x00000080, 0x000000FF,
                                0x00000100, 0x00007FFF, 0x00008000, 0x0000FFFF, 0x00010000, 0x7FFFFFFF,
                                0x80000000, 0xFFFFFFFE, 0xFFFFFFFF, 0x12345678, 0xA5C3F00F};

// Works in 32 bits for each width and leaves the masking to the caller. That is enough because the
// low bits of these five results depend on nothing but the low bits of the operands: 0xFF + 1 is
// 0x100, which masks to 0 in one byte. Type 4 reaches the default case.
std::uint32_t Reference(int type, std::uint32_t a, std::uint32_t b) {
    switch (type) {
        case 0: return a + b;
        case 1: return a - b;
        case 2: return a & b;
        case 3: return a | b;
        default: return a ^ b;
    }
}

using RunTest = OpsTest;

// A register source: one code per operation and width, run over every pair of edge values.
TEST_F(RunTest, BinOpOfTwoRegistersComputesTheCResult) {
    for (const Width& w : kWidths)
        for (int type = 0; type <= 4; ++type) {
            NewFunction();
            TaSupport::BinOp(type, w.size, Reg(w.first), Reg(w.second));
            // The code is finished once and then run for many operand pairs, since the operands
            // are register contents and not part of the code.
            const std::vector<std::uint8_t> code = Bytes(Finish());
            for (std::uint32_t a : kEdges)
                for (std::uint32_t b : kEdges) {
                    // A new machine for each pair, so that registers and flags left by one run
                    // cannot hide a mistake in the next.
                    Machine m(code);
                    m.Set(w.first, w.size, a);
                    m.Set(w.second, w.size, b);
                    // A run that fails ends the whole test, as its registers would say nothing; a
                    // wrong result below is merely recorded and the loop goes on.
                    ASSERT_TRUE(m.Run());
                    EXPECT_EQ(m.Get(w.first, w.size), Reference(type, a, b) & w.mask)
                        << "type " << type << " size " << w.size << " " << a << ", " << b;
                    // The source register must come through unchanged, which would show code that
                    // uses it as scratch space.
                    EXPECT_EQ(m.Get(w.second, w.size), b & w.mask);
                }
        }
}

// An immediate source takes the short forms (INC, DEC, INCW, DECW) where they apply; each of
// them must still give the C result, on every core family and with the word forms refused.
TEST_F(RunTest, BinOpWithAnImmediateComputesTheCResultInEveryForm) {
    struct Setting {
        std::uint32_t family;
        bool noWordIncrement;
        bool alignmentDisabled;
    };
    // Two core families with the default flags, then the word increments refused, then a third
    // family with data alignment disabled.
    const Setting settings[] = {{0, false, false}, {2, false, false}, {0, true, false}, {1, false, true}};
    // Holds 1 and 2 together with values that act as -1 or -2 in some width: 0xFF is -1 in one
    // byte, 0xFFFE is -2 in two, and 0xFFFFFFFF is -1 in all three. 0x01000001 has zero bytes
    // between two nonzero ones, so a carry must still pass through the middle.
    const std::uint32_t immediates[] = {1, 2, 0xFF, 0xFFFF, 0xFFFE, 0xFFFFFFFF, 0x80, 0x1234, 0x01000001};
    for (const Setting& s : settings)
        for (const Width& w : kWidths)
            for (int type = 0; type <= 4; ++type)
                for (std::uint32_t imm : immediates) {
                    NewFunction();
                    // All three settings are written for each sequence, before BinOp generates it,
                    // so none carries over from the previous setting.
                    TaGlobalState::Instance().coreFamily = s.family;
                    TaGlobalState::Instance().dataAlignmentDisabled = s.alignmentDisabled;
                    paging_.SetFunctionFacts(s.noWordIncrement, false);
                    TaSupport::BinOp(type, w.size, Reg(w.first), Imm(imm));
                    const std::vector<std::uint8_t> code = Bytes(Finish());
                    for (std::uint32_t a : kEdges) {
                        Machine m(code);
                        m.Set(w.first, w.size, a);
                        ASSERT_TRUE(m.Run());
                        EXPECT_EQ(m.Get(w.first, w.size), Reference(type, a, imm) & w.mask)
                            << "type " << type << " size " << w.size << " " << a << " op #" << imm << " family "
                            << s.family;
                    }
                }
}

// Complement and two's-complement negation in place.
TEST_F(RunTest, UnaryOperationsComputeTheCResult) {
    for (const Width& w : kWidths)
        for (int type : {2, 3}) {
            NewFunction();
            gen_unop_P05(type, w.size, Reg(w.first));
            const std::vector<std::uint8_t> code = Bytes(Finish());
            for (std::uint32_t a : kEdges) {
                Machine m(code);
                m.Set(w.first, w.size, a);
                ASSERT_TRUE(m.Run());
                // Unsigned subtraction wraps, so negation is defined for each edge value,
                // including 0x80000000, which gives itself.
                const std::uint32_t expected = type == 2 ? ~a : 0u - a;
                EXPECT_EQ(m.Get(w.first, w.size), expected & w.mask) << "type " << type << " size " << w.size << " " << a;
            }
        }
}

// Shifts by one place of 1- and 2-byte values, signed and unsigned.
TEST_F(RunTest, ShiftsByOneComputeTheCResult) {
    // The 4-byte width is left out; these are the first two entries of the width table.
    for (const Width& w : {kWidths[0], kWidths[1]})
        for (int type = 1; type <= 3; ++type) {
            NewFunction();
            gen_shift_imm_P05(type, w.size, Reg(w.first), 1);
            const std::vector<std::uint8_t> code = Bytes(Finish());
            for (std::uint32_t a : kEdges) {
                Machine m(code);
                m.Set(w.first, w.size, a);
                ASSERT_TRUE(m.Run());
                // Masked before the shift, because a right shift would otherwise bring in bits
                // from above the operand: 0x100 in one byte must give 0, not 0x80.
                const std::uint32_t v = a & w.mask;
                std::uint32_t expected;
                if (type == 1) {
                    expected = v << 1;
                } else if (type == 3) {
                    expected = v >> 1;
                } else {
                    // Type 2 is the signed right shift. The narrow cast makes the operand's top
                    // bit the sign: 0x80 in one byte is -128, which shifts to -64 and is compared
                    // as 0xC0.
                    const std::int32_t s = w.size == 1 ? static_cast<std::int8_t>(v) : static_cast<std::int16_t>(v);
                    expected = static_cast<std::uint32_t>(s >> 1);
                }
                EXPECT_EQ(m.Get(w.first, w.size), expected & w.mask) << "type " << type << " size " << w.size << " " << a;
            }
        }
}

TEST_F(RunTest, SignExtensionsComputeTheCResult) {
    for (int from : {1, 2}) {
        NewFunction();
        if (from == 1)
            TaSignExtend8To16(Reg(RR(10)));
        else
            TaSignExtend16To32(Reg(24));
        const std::vector<std::uint8_t> code = Bytes(Finish());
        for (std::uint32_t a : kEdges) {
            Machine m(code);
            const std::int32_t reg = from == 1 ? RR(10) : 24;
            // Fills the whole destination, twice the source's size, so the upper half starts with
            // unrelated bits that the extension must overwrite. From one byte, 0x7FFF has the low
            // byte 0xFF and must become 0xFFFF.
            m.Set(reg, from * 2, a);
            ASSERT_TRUE(m.Run());
            // The outer cast limits the one-byte case to 16 bits, so the comparison needs no mask.
            const std::uint32_t expected = from == 1 ? static_cast<std::uint16_t>(static_cast<std::int8_t>(a))
                                                     : static_cast<std::uint32_t>(static_cast<std::int16_t>(a));
            EXPECT_EQ(m.Get(reg, from * 2), expected) << "from " << from << " " << a;
        }
    }
}

// The compare-and-jump over every relation, 2 and 4 bytes, signed and unsigned: R0 ends 1 when
// the jump was taken.
TEST_F(RunTest, CompareAndJumpIsTakenExactlyWhenTheRelationHolds) {
    using Relation = std::function<bool(std::uint32_t, std::uint32_t, int)>;
    // Reads the low two bytes, or all four, as a signed number: 0x8000 is -32768 at size 2 but
    // 32768 at size 4.
    auto s = [](std::uint32_t v, int size) { return size == 2 ? static_cast<std::int32_t>(static_cast<std::int16_t>(v)) : static_cast<std::int32_t>(v); };
    // From 102 on, even codes are the signed relations and the odd code after each is its unsigned
    // twin; 100 and 101 do not depend on the sign.
    const std::pair<std::uint32_t, Relation> relations[] = {
        {100, [](std::uint32_t a, std::uint32_t b, int) { return a == b; }},
        {101, [](std::uint32_t a, std::uint32_t b, int) { return a != b; }},
        {102, [&](std::uint32_t a, std::uint32_t b, int n) { return s(a, n) < s(b, n); }},
        {103, [](std::uint32_t a, std::uint32_t b, int) { return a < b; }},
        {104, [&](std::uint32_t a, std::uint32_t b, int n) { return s(a, n) <= s(b, n); }},
        {105, [](std::uint32_t a, std::uint32_t b, int) { return a <= b; }},
        {106, [&](std::uint32_t a, std::uint32_t b, int n) { return s(a, n) > s(b, n); }},
        {107, [](std::uint32_t a, std::uint32_t b, int) { return a > b; }},
        {108, [&](std::uint32_t a, std::uint32_t b, int n) { return s(a, n) >= s(b, n); }},
        {109, [](std::uint32_t a, std::uint32_t b, int) { return a >= b; }},
    };
    for (const Width& w : {kWidths[1], kWidths[2]})
        for (const auto& [code, holds] : relations) {
            NewFunction();
            BeLabel* taken = new BeLabel;
            BeLabel* done = new BeLabel;
            TaOp* a = Reg(w.first);
            TaOp* b = Reg(w.second);
            a->SetSize(static_cast<std::uint8_t>(w.size));
            b->SetSize(static_cast<std::uint8_t>(w.size));
            gen_compare_jump_P03(code, w.size, a, b, new TaOpLabel(taken));
            // Reached by falling through when the jump is not taken. The JMP after it must skip
            // the load of 1, or R0 would end as 1 on both paths.
            TaSupport::Emit(new TaInstrSet::LD(Reg(R(0)), Imm(0, 2)));
            TaSupport::Emit(new TaInstrSet::JMP(new TaOpLabel(done)));
            Label(taken);
            TaSupport::Emit(new TaInstrSet::LD(Reg(R(0)), Imm(1, 2)));
            Label(done);
            // Gives the label an instruction to stand on, where both paths meet.
            TaSupport::Emit(new TaInstrSet::NOP());
            const std::vector<std::uint8_t> bytes = Bytes(Finish());
            for (std::uint32_t x : kEdges)
                for (std::uint32_t y : kEdges) {
                    Machine m(bytes);
                    m.Set(w.first, w.size, x);
                    m.Set(w.second, w.size, y);
                    ASSERT_TRUE(m.Run());
                    // Both operands are masked first, as the unsigned relations compare all 32
                    // bits: at size 2, 0xFFFF and 0xFFFFFFFF must count as equal.
                    EXPECT_EQ(m.Byte(R(0)), holds(x & w.mask, y & w.mask, w.size) ? 1 : 0)
                        << "code " << code << " size " << w.size << " " << x << ", " << y;
                }
        }
}

// Copies the float's bytes, so results are compared bit for bit rather than by value; 1.0f gives
// 0x3F800000.
std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The float exponent sequences against the host's IEEE single precision: frexp's fraction and
// exponent, and ldexp's scaling.
TEST_F(RunTest, FloatExponentSequencesAgreeWithFrexpAndLdexp) {
    // These are all finite, nonzero and normal, and stay normal when scaled by 2^3 or 2^-7, so
    // zeros, subnormals, infinities and NaNs are not covered here.
    const float values[] = {1.0f, -1.0f, 0.75f, 3.0e-5f, -1234.5f, 6.5e20f, 7.8886091e-31f, -0.5f};
    struct Kind {
        int which;
        // Used just by the exponent addition, where `which` is 1.
        std::int32_t n;
    };
    for (const Kind k : {Kind{0, 0}, Kind{1, 3}, Kind{1, -7}, Kind{2, 0}}) {
        NewFunction();
        if (k.which == 0) TaFloatNormalizeExponent(Reg(24));
        // The exponent change is passed as one two's-complement byte, so -7 becomes 0xF9.
        if (k.which == 1) TaFloatAddExponent(Reg(24), Imm(static_cast<std::uint32_t>(k.n) & 0xFF, 2));
        if (k.which == 2) TaFloatExponentOf(Reg(WordOf(24, 1)));
        const std::vector<std::uint8_t> code = Bytes(Finish());
        for (float f : values) {
            Machine m(code);
            m.Set(24, 4, Bits(f));
            ASSERT_TRUE(m.Run());
            int exponent = 0;
            // The fraction's magnitude lies from 0.5 up to but not including 1, with the sign
            // kept: 1.0 splits into 0.5 and exponent 1, and -0.5 into -0.5 and exponent 0.
            const float fraction = std::frexp(f, &exponent);
            if (k.which == 0) {
                EXPECT_EQ(m.Get(24, 4), Bits(fraction)) << f;
            } else if (k.which == 1) {
                EXPECT_EQ(m.Get(24, 4), Bits(std::ldexp(f, k.n))) << f;
            } else {
                // The exponent is read from byte 3 as a signed byte. The test values need no more
                // than that: 7.8886091e-31 is about 2^-100 and gives -99, and 6.5e20 gives 70.
                EXPECT_EQ(static_cast<std::int8_t>(m.Byte(ByteOf(24, 3))), exponent) << f;
            }
        }
    }
}

}  // namespace
}  // namespace opstest
