// The tool kit's float routines, taken from the kit's sam8xri library (assembled for the reduced
// instruction set, so they run on every core) and called in the simulator's execution engine,
// against the host's IEEE single arithmetic with denormals flushed (FTZ and DAZ), which is what
// the routines promise: denormal operands count as zero and tiny results become zero, zeros
// with the signs IEEE gives them; any NaN answers a NaN. Operands: zeros of both signs, denormals, the normal range's edges,
// infinities, NaNs, rounding ties, cancellations, and random values of near and far exponents.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "debugger/simulator/engine/TdCore.h"
#include "debugger/simulator/engine/TdState.h"
#include "tests/e2e/toolkit/RoutineCalls.h"

namespace {

enum Routine { kAdd, kSub, kMul, kDiv, kCmp, kF2L, kUl2f, kSl2f, kRoutineCount };
const char* const kNames[kRoutineCount] = {"?F_ADD_L04", "?F_SUB_L04",  "?F_MUL_L04",  "?F_DIV_L04",
                                           "?F_CMP_L04", "?F_F2L_L04", "?F_UL2F_L04", "?F_SL2F_L04"};

constexpr std::uint16_t kStubs = 0x100;  // a CALL of each routine, in that order
constexpr std::uint16_t kStack = 0xB0;
constexpr std::uint8_t kCarry = 0x80;
constexpr std::uint8_t kZero = 0x40;
constexpr std::uint8_t kSign = 0x20;
constexpr std::uint8_t kOverflow = 0x10;

const std::vector<std::uint8_t>& Program() {
    static std::string failure;
    static const std::vector<std::uint8_t> program =
        e2e::LinkRoutineCalls("floatroutines", std::vector<std::string>(std::begin(kNames), std::end(kNames)), failure);
    EXPECT_FALSE(program.empty()) << failure;
    return program;
}

struct Outcome {
    bool ran = false;
    std::uint32_t left = 0;   // R12-R15, R12 the most significant byte
    std::uint32_t right = 0;  // R8-R11
    std::uint8_t flags = 0;
    bool kept = false;        // R0-R7 and the stack pointer as they were
};

// One call of a routine with R12-R15 and R8-R11 loaded, on the sam8 core.
Outcome Call(Routine routine, std::uint32_t left, std::uint32_t right) {
    const std::vector<std::uint8_t>& program = Program();
    TdState state(CPU_CORE_SAM8);
    TdCore core(state);
    state.Reset();
    state.WriteMemory(TdState::kCode, kStubs, static_cast<std::uint32_t>(program.size()), program.data(), nullptr);
    auto reg = [&](unsigned n) -> std::uint8_t& { return state.Set1()[state.WorkingRegisterAddress(n)]; };
    for (unsigned n = 0; n < 8; ++n) reg(n) = static_cast<std::uint8_t>(0x5A + 17 * n);
    for (unsigned k = 0; k < 4; ++k) {
        reg(12 + k) = static_cast<std::uint8_t>(left >> (24 - 8 * k));
        reg(8 + k) = static_cast<std::uint8_t>(right >> (24 - 8 * k));
    }
    state.SetSp(kStack);
    const std::uint16_t start = static_cast<std::uint16_t>(kStubs + 3 * routine);
    state.SetPc(start);
    Outcome outcome;
    for (int steps = 0; steps < 20000 && !outcome.ran; ++steps) {
        if (core.StepOne() != TdCore::Result::Ok) return outcome;
        outcome.ran = state.GetPc() == start + 3;
    }
    outcome.kept = state.GetSp() == kStack;
    for (unsigned n = 0; n < 8; ++n) outcome.kept = outcome.kept && reg(n) == static_cast<std::uint8_t>(0x5A + 17 * n);
    for (unsigned k = 0; k < 4; ++k) {
        outcome.left = outcome.left << 8 | reg(12 + k);
        outcome.right = outcome.right << 8 | reg(8 + k);
    }
    outcome.flags = state.Set1()[TdState::kFlags];
    return outcome;
}

std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

float Value(std::uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

bool IsNan(std::uint32_t b) { return (b & 0x7F800000) == 0x7F800000 && (b & 0x7FFFFF) != 0; }

// The host computes with denormals flushed in and out while one of these lives.
class FlushedDenormals {
public:
    FlushedDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040); }
    ~FlushedDenormals() { _mm_setcsr(saved_); }

private:
    unsigned saved_;
};

// The host's result, the sign of a zero included.
std::uint32_t HostArithmetic(Routine routine, std::uint32_t a, std::uint32_t b) {
    const FlushedDenormals flushed;
    volatile float x = Value(a);
    volatile float y = Value(b);
    float r = 0;
    switch (routine) {
        case kAdd: r = x + y; break;
        case kSub: r = x - y; break;
        case kMul: r = x * y; break;
        default: r = x / y; break;
    }
    return Bits(r);
}

// C and Z as an unsigned comparison of the left operand (R8-R11) with the right one (R12-R15)
// sets them, and the sign flag unlike the overflow flag (a signed "less") when the left is below
// or either is a NaN; a NaN answers C and Z clear. The last is given as the sign flag alone.
std::uint8_t HostCompare(std::uint32_t left, std::uint32_t right) {
    const FlushedDenormals flushed;
    volatile float x = Value(left);
    volatile float y = Value(right);
    if (x < y) return kCarry | kSign;
    if (x == y) return kZero;
    return x > y ? 0 : kSign;
}

// The flags C and Z, and the sign flag set when it differs from the overflow flag.
std::uint8_t CompareFlags(std::uint8_t flags) {
    const bool signedLess = ((flags & kSign) != 0) != ((flags & kOverflow) != 0);
    return static_cast<std::uint8_t>((flags & (kCarry | kZero)) | (signedLess ? kSign : 0));
}

// Truncation toward zero, right from -2^31 to 2^32 - 1; beyond that saturated, a NaN 0.
std::uint32_t HostToLong(std::uint32_t a) {
    const FlushedDenormals flushed;
    const float x = Value(a);
    if (std::isnan(x)) return 0;
    if (x >= 4294967296.0f) return 0xFFFFFFFF;
    if (x < -2147483648.0f) return 0x80000000;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(x));
}

std::uint32_t HostFromLong(Routine routine, std::uint32_t a) {
    volatile std::uint32_t u = a;
    volatile std::int32_t s = static_cast<std::int32_t>(a);
    return Bits(routine == kUl2f ? static_cast<float>(u) : static_cast<float>(s));
}

const std::uint32_t kSpecials[] = {
    0x00000000, 0x80000000,                          // zeros
    0x00000001, 0x807FFFFF, 0x00400000,              // denormals
    0x00800000, 0x80800000, 0x00800001, 0x01000000,  // the smallest normals
    0x7F7FFFFF, 0xFF7FFFFF, 0x7F000000, 0x7E800000,  // the largest
    0x7F800000, 0xFF800000,                          // infinities
    0x7FC00000, 0xFFC00001, 0x7F800001,              // NaNs, one signalling
    0x3F800000, 0xBF800000, 0x3F800001, 0x3FFFFFFF, 0x40000000, 0x40400000, 0x3FC00000,
    0x3DCCCCCD, 0x3EAAAAAB, 0xC0490FDB, 0x33800000, 0x34000000,  // 1, 2, 3, 1.5, 0.1, 1/3, -pi, 2^-24, 2^-23
    0x4B800000, 0x4B800001, 0x4B7FFFFF, 0xCB800000,  // around 2^24, where adding 1 is a tie
    0x1F800000, 0x5F800000, 0x20000000, 0x5F000000,  // products and quotients at the range's ends
    0x4F000000, 0x4F7FFFFF, 0x4F800000, 0xCF000000, 0xCF000001,  // 2^31, 2^32 - 256, 2^32, -2^31
};

// Random operand pairs: any bits; exponents within three of each other (cancellation and
// alignment); exponents at the ends of the range (overflow and underflow).
std::vector<std::pair<std::uint32_t, std::uint32_t>> Pairs() {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (std::uint32_t a : kSpecials)
        for (std::uint32_t b : kSpecials) pairs.push_back({a, b});
    std::mt19937 random(46);
    for (int k = 0; k < 2000; ++k) {
        const std::uint32_t a = random();
        std::uint32_t b = random();
        if (k % 3 == 1) {
            const std::uint32_t exponent = (a >> 23 & 0xFF) + random() % 7 - 3;
            b = (b & 0x807FFFFF) | (exponent & 0xFF) << 23;
        } else if (k % 3 == 2) {
            b = (b & 0x807FFFFF) | ((random() % 2 != 0 ? 1 + random() % 8 : 246 + random() % 8) << 23);
        }
        pairs.push_back({a, b});
    }
    return pairs;
}

std::string Hex(std::uint32_t v) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

TEST(FloatRoutines, ArithmeticAgreesWithTheHost) {
    const auto pairs = Pairs();
    for (Routine routine : {kAdd, kSub, kMul, kDiv}) {
        int failures = 0;
        for (const auto& [a, b] : pairs) {
            const Outcome out = Call(routine, a, b);
            ASSERT_TRUE(out.ran) << kNames[routine] << " " << Hex(a) << " " << Hex(b);
            EXPECT_TRUE(out.kept) << kNames[routine] << " " << Hex(a) << " " << Hex(b);
            const std::uint32_t expected = HostArithmetic(routine, a, b);
            const bool same = IsNan(expected) ? IsNan(out.left) : out.left == expected;
            if (!same && ++failures <= 10)
                ADD_FAILURE() << kNames[routine] << " " << Hex(a) << " " << Hex(b) << ": " << Hex(out.left)
                              << ", the host " << Hex(expected);
        }
        EXPECT_EQ(failures, 0) << kNames[routine];
    }
}

TEST(FloatRoutines, CompareSetsCarryZeroAndSignedLessAndKeepsEveryRegister) {
    int failures = 0;
    for (const auto& [a, b] : Pairs()) {
        const Outcome out = Call(kCmp, a, b);
        ASSERT_TRUE(out.ran) << Hex(a) << " " << Hex(b);
        EXPECT_TRUE(out.kept && out.left == a && out.right == b) << Hex(a) << " " << Hex(b);
        const std::uint8_t expected = HostCompare(b, a);
        if (CompareFlags(out.flags) != expected && ++failures <= 10)
            ADD_FAILURE() << "left " << Hex(b) << " right " << Hex(a) << ": flags " << int(out.flags);
    }
    EXPECT_EQ(failures, 0);
}

TEST(FloatRoutines, ConversionsAgreeWithTheHost) {
    std::vector<std::uint32_t> floats(std::begin(kSpecials), std::end(kSpecials));
    std::vector<std::uint32_t> longs = {0,          1,          0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x80000080,
                                        0x80000180, 0x01000001, 0x01000003, 0x00FFFFFF, 0xFEFFFFFF, 0xFF000001,
                                        0x00000100, 0xFFFFFF00, 0x7FFFFFC0, 0x7FFFFFBF};
    std::mt19937 random(47);
    for (int k = 0; k < 2000; ++k) {
        longs.push_back(random() >> (random() % 32));
        // Floats from 2^-2 to 2^33, either sign: the integer range and a little beyond.
        floats.push_back((random() & 0x807FFFFF) | (125 + random() % 33) << 23);
    }
    int failures = 0;
    for (std::uint32_t a : floats) {
        const Outcome out = Call(kF2L, a, 0);
        ASSERT_TRUE(out.ran) << Hex(a);
        EXPECT_TRUE(out.kept) << Hex(a);
        if (out.left != HostToLong(a) && ++failures <= 10)
            ADD_FAILURE() << "?F_F2L_L04 " << Hex(a) << ": " << Hex(out.left) << ", the host " << Hex(HostToLong(a));
    }
    for (Routine routine : {kUl2f, kSl2f})
        for (std::uint32_t a : longs) {
            const Outcome out = Call(routine, a, 0);
            ASSERT_TRUE(out.ran) << Hex(a);
            EXPECT_TRUE(out.kept) << Hex(a);
            if (out.left != HostFromLong(routine, a) && ++failures <= 10)
                ADD_FAILURE() << kNames[routine] << " " << Hex(a) << ": " << Hex(out.left) << ", the host "
                              << Hex(HostFromLong(routine, a));
        }
    EXPECT_EQ(failures, 0);
}

}  // namespace
