// The tool kit's integer multiply, divide-with-remainder and shift routines, taken from the kit's
// sam8xri library (assembled for the reduced instruction set, so they run on every core) and
// called in the simulator's execution engine, against the host's arithmetic of the same width.
// Besides the result, each call must leave every register the compiler does not know the routine
// to write (R0-R7 always; R11 and R13 for the shifts that do not use them as counts, and so on)
// and the stack pointer as they were: the compiler keeps values there across the call.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "debugger/simulator/engine/TdCore.h"
#include "debugger/simulator/engine/TdState.h"
#include "tests/e2e/toolkit/RoutineCalls.h"

namespace {

enum class Op { kMul, kUdiv, kSdiv, kShl, kUshr, kSshr };

struct Routine {
    const char* name;
    Op op;
    int size;              // bytes of the operands
    std::uint16_t writes;  // the working registers the routine may change, bit n for Rn
};

constexpr std::uint16_t kR8ToR15 = 0xFF00;
const Routine kRoutines[] = {
    {"?C_MUL_L01", Op::kMul, 1, kR8ToR15},      {"?UC_DIVMOD_L01", Op::kUdiv, 1, kR8ToR15},
    {"?SC_DIVMOD_L01", Op::kSdiv, 1, kR8ToR15}, {"?S_MUL_L02", Op::kMul, 2, kR8ToR15},
    {"?US_DIVMOD_L02", Op::kUdiv, 2, kR8ToR15}, {"?SS_DIVMOD_L02", Op::kSdiv, 2, kR8ToR15},
    {"?L_MUL_L03", Op::kMul, 4, kR8ToR15},      {"?UL_DIVMOD_L03", Op::kUdiv, 4, kR8ToR15},
    {"?SL_DIVMOD_L03", Op::kSdiv, 4, kR8ToR15}, {"?C_SHL_L01", Op::kShl, 1, 0xC000},
    {"?UC_SHR_L01", Op::kUshr, 1, 0xC000},      {"?SC_SHR_L01", Op::kSshr, 1, 0xC000},
    {"?S_SHL_L02", Op::kShl, 2, 0xE000},        {"?US_SHR_L02", Op::kUshr, 2, 0xE000},
    {"?SS_SHR_L02", Op::kSshr, 2, 0xE000},      {"?L_SHL_L03", Op::kShl, 4, 0xF800},
    {"?UL_SHR_L03", Op::kUshr, 4, 0xF800},      {"?SL_SHR_L03", Op::kSshr, 4, 0xF800},
};
constexpr std::size_t kRoutineCount = sizeof kRoutines / sizeof kRoutines[0];

constexpr std::uint16_t kStubs = 0x100;  // a CALL of each routine, in the table's order
constexpr std::uint16_t kStack = 0xB0;

std::vector<std::string> RoutineNames() {
    std::vector<std::string> names;
    for (const Routine& r : kRoutines) names.push_back(r.name);
    return names;
}

const std::vector<std::uint8_t>& Program() {
    static std::string failure;
    static const std::vector<std::uint8_t> program = e2e::LinkRoutineCalls("integerroutines", RoutineNames(), failure);
    EXPECT_FALSE(program.empty()) << failure;
    return program;
}

// Where the operands of a routine of `size` bytes lie: the left one (the value of a shift) and
// the right one (the count of a shift, a byte), the most significant byte in the lowest register.
int LeftRegister(int size) { return 16 - size; }
int RightRegister(const Routine& r) {
    const bool shift = r.op == Op::kShl || r.op == Op::kUshr || r.op == Op::kSshr;
    if (shift) return r.size == 1 ? 14 : r.size == 2 ? 13 : 11;
    return r.size == 1 ? 13 : r.size == 2 ? 12 : 8;
}

struct Outcome {
    bool ran = false;
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::string changed;  // the registers changed that the routine may not change
};

std::uint8_t Filler(unsigned n) { return static_cast<std::uint8_t>(0x5A + 37 * n); }

Outcome Call(std::size_t index, std::uint32_t left, std::uint32_t right) {
    const Routine& routine = kRoutines[index];
    const std::vector<std::uint8_t>& program = Program();
    TdState state(CPU_CORE_SAM8);
    TdCore core(state);
    state.Reset();
    state.WriteMemory(TdState::kCode, kStubs, static_cast<std::uint32_t>(program.size()), program.data(), nullptr);
    auto reg = [&](unsigned n) -> std::uint8_t& { return state.Set1()[state.WorkingRegisterAddress(n)]; };
    for (unsigned n = 0; n < 16; ++n) reg(n) = Filler(n);
    const int leftAt = LeftRegister(routine.size);
    const int rightAt = RightRegister(routine);
    const bool shift = routine.op == Op::kShl || routine.op == Op::kUshr || routine.op == Op::kSshr;
    const int rightSize = shift ? 1 : routine.size;
    for (int k = 0; k < routine.size; ++k)
        reg(leftAt + k) = static_cast<std::uint8_t>(left >> (8 * (routine.size - 1 - k)));
    for (int k = 0; k < rightSize; ++k)
        reg(rightAt + k) = static_cast<std::uint8_t>(right >> (8 * (rightSize - 1 - k)));
    std::uint8_t before[16];
    for (unsigned n = 0; n < 16; ++n) before[n] = reg(n);
    state.SetSp(kStack);
    const std::uint16_t start = static_cast<std::uint16_t>(kStubs + 3 * index);
    state.SetPc(start);
    Outcome outcome;
    for (int steps = 0; steps < 20000 && !outcome.ran; ++steps) {
        if (core.StepOne() != TdCore::Result::Ok) return outcome;
        outcome.ran = state.GetPc() == start + 3;
    }
    if (state.GetSp() != kStack) outcome.changed += " SP";
    for (unsigned n = 0; n < 16; ++n)
        if ((routine.writes >> n & 1) == 0 && reg(n) != before[n]) outcome.changed += " R" + std::to_string(n);
    for (int k = 0; k < routine.size; ++k) outcome.left = outcome.left << 8 | reg(leftAt + k);
    for (int k = 0; k < rightSize; ++k) outcome.right = outcome.right << 8 | reg(rightAt + k);
    return outcome;
}

std::uint32_t Mask(int size) { return size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1; }

std::int64_t Signed(std::uint32_t v, int size) {
    const int bits = 8 * size;
    const std::int64_t value = v & Mask(size);
    return value >= (std::int64_t{1} << (bits - 1)) ? value - (std::int64_t{1} << bits) : value;
}

// The host's result: the left registers' value and, for a division, the remainder in the right
// ones. The most negative value divided by -1 wraps to itself with the remainder 0.
std::pair<std::uint32_t, std::uint32_t> Expected(const Routine& r, std::uint32_t a, std::uint32_t b) {
    const std::uint32_t mask = Mask(r.size);
    a &= mask;
    switch (r.op) {
    case Op::kMul: return {static_cast<std::uint32_t>(std::uint64_t{a} * (b & mask)) & mask, b & mask};
    case Op::kUdiv: return {a / (b & mask), a % (b & mask)};
    case Op::kSdiv: {
        const std::int64_t x = Signed(a, r.size), y = Signed(b, r.size);
        return {static_cast<std::uint32_t>(x / y) & mask, static_cast<std::uint32_t>(x % y) & mask};
    }
    case Op::kShl: return {b >= 32 ? 0 : (a << b) & mask, b};
    case Op::kUshr: return {b >= 32 ? 0 : a >> b, b};
    case Op::kSshr: {
        const std::int64_t x = Signed(a, r.size);
        return {static_cast<std::uint32_t>(x >> (b >= 63 ? 63 : b)) & mask, b};
    }
    }
    return {};
}

std::string Hex(std::uint32_t v) {
    char text[12];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
}

TEST(IntegerRoutines, ResultsAgreeWithTheHostAndOnlyTheirRegistersChange) {
    const std::uint32_t edges[] = {0,          1,          2,          3,          0x7F,    0x80,       0xFF,
                                   0x100,      0x7FFF,     0x8000,     0xFFFF,     0x10000, 0x7FFFFFFF, 0x80000000,
                                   0xFFFFFFFF, 0xFFFFFFFE, 0x12345678, 0xDEADBEEF, 0x8001};
    std::mt19937 random(46);
    for (std::size_t index = 0; index < kRoutineCount; ++index) {
        const Routine& routine = kRoutines[index];
        const bool shift = routine.op == Op::kShl || routine.op == Op::kUshr || routine.op == Op::kSshr;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
        for (std::uint32_t a : edges) {
            if (shift) {
                // Every count below the width, the width, and counts beyond it.
                for (std::uint32_t n = 0; n <= 8u * routine.size; ++n) pairs.push_back({a, n});
                for (std::uint32_t n : {40u, 255u}) pairs.push_back({a, n});
            } else {
                for (std::uint32_t b : edges)
                    if ((b & Mask(routine.size)) != 0 || routine.op == Op::kMul) pairs.push_back({a, b});
            }
        }
        for (int k = 0; k < 300; ++k) {
            // Divisors of every length, so that quotients of every length come out.
            const std::uint32_t b = shift ? random() % (8 * routine.size) : random() >> (random() % 32);
            if (shift || (b & Mask(routine.size)) != 0) pairs.push_back({random(), b});
        }
        int failures = 0;
        for (const auto& [a, b] : pairs) {
            const Outcome out = Call(index, a, b);
            ASSERT_TRUE(out.ran) << routine.name << " " << Hex(a) << " " << Hex(b);
            const auto [left, right] = Expected(routine, a, b);
            const bool same = out.left == left && (routine.op == Op::kMul || shift || out.right == right);
            if ((!same || !out.changed.empty()) && ++failures <= 10)
                ADD_FAILURE() << routine.name << " " << Hex(a & Mask(routine.size)) << ", " << Hex(b) << ": "
                              << Hex(out.left) << " " << Hex(out.right) << ", the host " << Hex(left) << " "
                              << Hex(right) << (out.changed.empty() ? "" : "; changed:" + out.changed);
        }
        EXPECT_EQ(failures, 0) << routine.name;
    }
}

}  // namespace
