/*
 * Builds location expression trees, has OgTavroLocationExpr1 turn each into byte code, and
 * executes that code to obtain a number. Registers and frames have made-up values shared by the
 * interpreter and the table of expected results, so both sides compute in the same model. Execute
 * throws on malformed code, and a wrong encoding otherwise shows up as a different number.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/debuginfo/OgLocationBinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationFrameAddress.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "ToolUtil/debuginfo/OgLocationTrinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationUnaryOp.h"
#include "ToolUtil/debuginfo/OgTavroLocationExpr1.h"

// Runs the written byte code on a small stack machine with the DWARF meanings of the operations
// (branch offsets big-endian, as the format has them) and compares the result with the value the
// tree stands for, so that operand order, branch displacements and the collapsed forms are checked
// by execution rather than by restating the encoding.
namespace {

using Ptr = OgLocationExprPtr;

// The two frame operations start from different bases, 1000 here and ten times that for the
// indexed one, so mixing them up changes the result.
constexpr std::int64_t kFrameBase = 1000;

// Gives each register its own value, some negative and none zero: R1 is -4, R3 is 2 and R35 is 98.
// A register used as a condition is thus true.
std::int64_t Registers(std::uint32_t index) { return static_cast<std::int64_t>(index) * 3 - 7; }

// Runs until pc passes the end of the code and returns the single value left. Operands are read
// with at(), so a field cut off by the end throws instead of reading beyond it.
std::int64_t Execute(const std::vector<std::uint8_t>& code) {
    std::vector<std::int64_t> stack;
    std::size_t pc = 0;
    auto pop = [&]() {
        if (stack.empty())
            throw std::runtime_error("stack underflow");
        const std::int64_t v = stack.back();
        stack.pop_back();
        return v;
    };
    auto uleb = [&]() {
        std::uint64_t value = 0;
        for (unsigned shift = 0;; shift += 7) {
            const std::uint8_t b = code.at(pc++);
            value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80))
                return value;
        }
    };
    // Signed LEB128: bit 0x40 of the last byte is the sign and is extended upwards. The byte 0x7C
    // gives 124 with shift 7, and or-ing in -128 makes -4. The shift is tested because shifting by
    // 64 or more is undefined.
    auto sleb = [&]() {
        std::int64_t value = 0;
        unsigned shift = 0;
        std::uint8_t b = 0;
        do {
            b = code.at(pc++);
            value |= static_cast<std::int64_t>(b & 0x7F) << shift;
            shift += 7;
        } while (b & 0x80);
        if (shift < 64 && (b & 0x40))
            value |= -(static_cast<std::int64_t>(1) << shift);
        return value;
    };
    // Leaves pc behind the two bytes, so displacements count from the next operation. The cast to
    // 16 bits makes 0xFF 0xFE a step of -2.
    auto offset16 = [&]() {
        const auto v = static_cast<std::int16_t>((code.at(pc) << 8) | code.at(pc + 1));
        pc += 2;
        return v;
    };
    while (pc < code.size()) {
        const std::uint8_t op = code[pc++];
        // Small literals and registers 0 to 31 are part of the opcode; higher register numbers
        // need 0x90 with an operand, which R33 and R35 exercise.
        if (op >= 0x30 && op <= 0x4F) {
            stack.push_back(op - 0x30);
        } else if (op >= 0x50 && op <= 0x6F) {
            stack.push_back(Registers(op - 0x50));
        } else {
            switch (op) {
            case 0x10: stack.push_back(static_cast<std::int64_t>(uleb())); break;
            case 0x11: stack.push_back(sleb()); break;
            case 0x90: stack.push_back(Registers(static_cast<std::uint32_t>(uleb()))); break;
            case 0x91: stack.push_back(kFrameBase + sleb()); break;
            case 0xE0: stack.push_back(kFrameBase * 10 + static_cast<std::int64_t>(uleb())); break;
            case 0x1F: stack.push_back(-pop()); break;
            case 0x20: stack.push_back(~pop()); break;
            case 0x19: { const std::int64_t v = pop(); stack.push_back(v < 0 ? -v : v); break; }
            // The displacement is read before the condition is tested, since pc has to move past
            // it even when the branch is not taken.
            case 0x28: { const std::int16_t d = offset16(); if (pop() != 0) pc += d; break; }
            case 0x2F: { const std::int16_t d = offset16(); pc += d; break; }
            default: {
                // The right operand was pushed last and comes off first: for R35 - 100 the stack
                // holds 98, 100 and the result is -2. Unknown opcodes pass here too, so with fewer
                // than two values they report an underflow.
                const std::int64_t b = pop(), a = pop();
                switch (op) {
                case 0x22: stack.push_back(a + b); break;
                case 0x1C: stack.push_back(a - b); break;
                case 0x1E: stack.push_back(a * b); break;
                case 0x1B: stack.push_back(a / b); break;
                case 0x1D: stack.push_back(a % b); break;
                case 0x27: stack.push_back(a ^ b); break;
                case 0x1A: stack.push_back(a & b); break;
                case 0x21: stack.push_back(a | b); break;
                case 0x24: stack.push_back(a << b); break;
                case 0x29: stack.push_back(a == b); break;
                case 0x2E: stack.push_back(a != b); break;
                case 0x2D: stack.push_back(a < b); break;
                case 0x2C: stack.push_back(a <= b); break;
                case 0x2B: stack.push_back(a > b); break;
                case 0x2A: stack.push_back(a >= b); break;
                default: throw std::runtime_error("unexpected operation " + std::to_string(op));
                }
            }
            }
        }
    }
    // A conditional whose chosen arm ran on into the other one would leave two values and end
    // here.
    if (stack.size() != 1)
        throw std::runtime_error("stack holds " + std::to_string(stack.size()) + " values");
    return stack.back();
}

TEST(OgTavroLocationExpr1, ByteCodeComputesTheTreesValue) {
    OgCfiNamesPtr names = OgCfiNames::Create();
    std::vector<OgCfiResourceRef> r;
    // More than 32 registers are needed to reach the form with a separate register number.
    for (int i = 0; i < 40; ++i)
        r.push_back(names.AddResource("R" + std::to_string(i), 8));
    const OgCfiFrameRef f0 = names.AddStackFrame(r[0], 3);
    const OgCfiFrameRef f1 = names.AddBaseAddress(3);
    auto R = [&](int i) { return OgLocationRegister::Create(r[static_cast<std::size_t>(i)]); };
    // A negative value is passed as its 32-bit pattern, -8 as 0xFFFFFFF8, and the expected results
    // require it to count as signed.
    auto L = [](std::int32_t v) { return OgLocationLiteral::Create(static_cast<std::uint32_t>(v), 0); };
    auto B = [](std::int32_t op, const Ptr& a, const Ptr& b) { return OgLocationBinaryOp::Create(op, a, b); };
    auto U = [](std::int32_t op, const Ptr& a) { return OgLocationUnaryOp::Create(op, a); };
    auto If = [](const Ptr& c, const Ptr& a, const Ptr& b) { return OgLocationTrinaryOp::Create(1, c, a, b); };
    const Ptr F0 = OgLocationFrameAddress::Create(f0), F1 = OgLocationFrameAddress::Create(f1);

    struct Case { Ptr expr; std::int64_t value; };
    // Operation 3 yields 1 for 0 and 0 for anything else tested, and the machine has no opcode for
    // it, so it must be composed of others. The nested conditional takes the outer first arm and
    // the inner second arm, giving 6, which fails if either displacement is off. Shifting 1 by 20
    // tells the operand order, as the reverse would give 40.
    const Case cases[] = {
        {B(1, F0, L(-8)), kFrameBase - 8},
        {B(1, L(-8), F0), kFrameBase - 8},
        {B(1, F1, L(4)), kFrameBase * 10 + 1 + 4},
        {B(2, R(35), L(100)), Registers(35) - 100},
        {B(3, L(-3), R(2)), -3 * Registers(2)},
        {U(3, L(0)), 1},
        {U(3, R(5)), 0},
        {U(1, B(1, R(1), R(2))), -(Registers(1) + Registers(2))},
        {U(4, L(-77)), 77},
        {If(R(3), L(1), L(2)), 1},
        {If(L(0), L(1), B(1, L(40), L(2))), 42},
        {If(B(12, R(1), R(1)), If(L(0), L(5), L(6)), L(7)), 6},
        {If(U(3, L(9)), R(33), B(13, L(2000), L(3))), 1},
        {B(14, L(-2), L(3)), 1},
        {B(9, L(1), L(20)), 1 << 20},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        TvBuffer code;
        OgTavroLocationExpr1::Write(cases[i].expr, code);
        EXPECT_EQ(Execute(code), cases[i].value) << "case " << i;
    }
}

}  // namespace
