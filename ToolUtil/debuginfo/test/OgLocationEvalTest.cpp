/*
 * Runs location expressions, as trees and as DWARF byte code, through evaluation, location
 * visiting, reading and writing. FakeLoader and FakeLocations play the target: they return values
 * computed from their arguments and log each call, so a test can check both the result and which
 * requests were made, in order. Code() wraps bytes in a node that is executed when evaluated,
 * whereas Read() turns bytes into a tree at once; the two differ in the operators they accept and
 * in how they fail. The last test feeds pseudo-random bytes to both.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/debuginfo/OgLocationBinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationCode.h"
#include "ToolUtil/debuginfo/OgLocationEvaluator.h"
#include "ToolUtil/debuginfo/OgLocationExprCode.h"
#include "ToolUtil/debuginfo/OgLocationExprReader.h"
#include "ToolUtil/debuginfo/OgLocationFrameAddress.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationLoad.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "ToolUtil/debuginfo/OgLocationTrinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationUnaryOp.h"
#include "ToolUtil/debuginfo/OgTavroLocationExpr1.h"
#include "ToolUtil/tavroformat/test/TvTestSupport.h"

namespace {

using Ptr = OgLocationExprPtr;
using B = OgLocationBinaryOp;
using U = OgLocationUnaryOp;

// Register i gets resource index i and SP comes after them. Frame 0 lies on SP with memory type 3,
// frame 1 is a base address with type 9, and frame 2 lies on R0 with type 14; expected texts and
// addresses in the tests rely on these numbers.
OgCfiNamesPtr MakeNames(int registers) {
    OgCfiNamesPtr names = OgCfiNames::Create();
    for (int i = 0; i < registers; ++i)
        names.AddResource("R" + std::to_string(i), 8);
    const OgCfiResourceRef sp = names.AddResource("SP", 16);
    names.AddStackFrame(sp, 3);
    names.AddBaseAddress(9);
    names.AddStackFrame(names.Resource(0), 14);
    return names;
}

// Register i holds 0x100 + i, frame f is at 0x1000 * (f + 1), and memory holds its address plus
// the size; every call is written down.
class FakeLoader : public OgLocationExpr::Loader {
public:
    std::uint64_t RegisterValue(const OgCfiResourceRef& resource) override {
        log << "reg " << resource.Index() << ";";
        return 0x100 + resource.Index();
    }
    std::uint64_t FrameAddress(const OgCfiFrameRef& frame) override {
        log << "frame " << frame.Index() << ";";
        return 0x1000 * (frame.Index() + 1);
    }
    // The result shows both operands: a 4-byte load at 0x10 gives 0x14. The stream goes back to
    // decimal after the address, or later numbers would print in hex.
    std::uint64_t Load(std::uint64_t address, std::uint8_t size, std::int32_t memoryType) override {
        log << "load " << std::hex << address << std::dec << " " << int(size) << " " << memoryType << ";";
        return address + size;
    }
    std::ostringstream log;
};

class FakeLocations : public OgLocationExpr::LocationVisitor {
public:
    // Returns 1 where MemoryLocation returns 2, so the result of a visit tells which kind of
    // location was reported.
    std::int32_t RegisterLocation(const OgCfiResourceRef& resource, std::uint32_t bits) override {
        log << "register " << resource.Index() << " " << bits << ";";
        return 1;
    }
    std::int32_t MemoryLocation(std::uint64_t address, std::int32_t memoryType, std::uint64_t size) override {
        log << "memory " << std::hex << address << std::dec << " " << memoryType << " " << size << ";";
        return 2;
    }
    std::ostringstream log;
};

// Signed creation lets -1 stand for the 64-bit value with all bits set, which the unsigned
// comparisons depend on.
Ptr Lit(std::int64_t v) { return OgLocationLiteral::CreateSigned(v); }

std::uint64_t Eval(const Ptr& e) {
    FakeLoader loader;
    return Evaluate(e, loader);
}

// Values are 64 bits wide and wrap. Shift counts of 64 or more, undefined in C++, have set results
// here: a left shift gives 0 and an arithmetic right shift of -8 gives all ones. Since -1 is the
// largest unsigned value, 1 < -1 holds; -2 divided by 2 is (2^64 - 2) / 2. A zero divisor gives 0
// for both kDiv and kMod.
TEST(OgLocationEvaluator, OperatorsWrapAndCompareUnsigned) {
    struct Case { std::int32_t op; std::int64_t left, right; std::uint64_t result; };
    const Case cases[] = {
        {B::kShl, 1, 63, 0x8000000000000000u}, {B::kShl, 1, 64, 0}, {B::kShl, 1, 1000, 0},
        {B::kShra, -8, 1, static_cast<std::uint64_t>(-4)}, {B::kShra, -8, 0, static_cast<std::uint64_t>(-8)},
        {B::kShra, -8, 64, ~0ull}, {B::kShra, 8, 1, 4}, {B::kShrl, -1, 63, 1},
        {B::kLt, 1, -1, 1}, {B::kGe, 1, -1, 0}, {B::kSub, 0, 1, ~0ull}, {B::kMul, 0x100000000, 0x100000000, 0},
        {B::kDiv, -2, 2, 0x7FFFFFFFFFFFFFFF}, {B::kMod, 7, 0, 0}, {B::kDiv, 7, 0, 0}, {B::kNe, 3, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(OgLocationBinaryOp::Create(c.op, Lit(c.left), Lit(c.right))), c.result)
            << c.op << " " << c.left << " " << c.right;
    EXPECT_EQ(Eval(OgLocationUnaryOp::Create(U::kAbs, Lit(-5))), 5u);
    EXPECT_EQ(Eval(OgLocationUnaryOp::Create(U::kAbs, Lit(5))), 5u);
    // kNot is logical, turning 9 into 0, while kComplement flips each bit.
    EXPECT_EQ(Eval(OgLocationUnaryOp::Create(U::kNot, Lit(0))), 1u);
    EXPECT_EQ(Eval(OgLocationUnaryOp::Create(U::kNot, Lit(9))), 0u);
    EXPECT_EQ(Eval(OgLocationUnaryOp::Create(U::kComplement, Lit(0))), ~0ull);
}

TEST(OgLocationEvaluator, LoadsAndBranchesReachTheLoaderAsStated) {
    const OgCfiNamesPtr names = MakeNames(4);
    FakeLoader loader;
    // The untaken branch's load never reaches the target.
    const Ptr conditional = OgLocationTrinaryOp::Create(
        OgLocationTrinaryOp::kIf, Lit(0), OgLocationLoad::Create(Lit(8), 2, 3), OgLocationRegister::Create(names.Resource(1)));
    // The condition is 0, so the last operand, R1, is chosen and yields 0x101.
    EXPECT_EQ(Evaluate(conditional, loader), 0x101u);
    EXPECT_EQ(loader.log.str(), "reg 1;");
    // A load takes the low 32 bits of its address.
    FakeLoader second;
    // 0x100000010 is cut to 0x10, and the loader adds the size 4.
    EXPECT_EQ(Evaluate(OgLocationLoad::Create(Lit(0x100000010), 4, 9), second), 0x14u);
    EXPECT_EQ(second.log.str(), "load 10 4 9;");
    TvThrowingChecks checks;
    // An operator number outside the known set ends in an internal error, not in a value.
    EXPECT_THROW(Eval(OgLocationBinaryOp::Create(99, Lit(1), Lit(2))), TvInternalError);
}

// A plain value is taken as an address and reported with the size 2 and memory type 3 passed in. A
// register is reported with its own width of 8 bits, not with the 2 bytes asked for. Frame 0 plus
// -4 is computed first, 0x1000 - 4 = 0xFFC, and then reported like any address.
TEST(OgLocationEvaluator, VisitingLocations) {
    const OgCfiNamesPtr names = MakeNames(4);
    struct Case { Ptr expression; const char* log; std::int32_t result; };
    const Case cases[] = {
        {Lit(0x20), "memory 20 3 2;", 2},
        {OgLocationRegister::Create(names.Resource(2)), "register 2 8;", 1},
        {OgLocationFrameAddress::Create(names.Frame(1)), "memory 2000 9 2;", 2},  // the frame's own type
        {OgLocationFrameAddress::Create(names.Frame(0)) + Lit(-4), "memory ffc 3 2;", 2},
    };
    for (const Case& c : cases) {
        FakeLoader loader;
        FakeLocations locations;
        EXPECT_EQ(VisitLocations(c.expression, loader, locations, 2, 0, 3), c.result);
        EXPECT_EQ(locations.log.str(), c.log);
    }
}

// Wraps bytes as little-endian code with 4-byte addresses. The dialect flag changes the operand
// order of subtraction and comparison.
Ptr Code(std::initializer_list<int> bytes, const OgCfiNamesPtr& names, bool dialect = false) {
    OgLocationCodeDescription description;
    description.littleEndian = true;
    description.addressSize = 4;
    description.dialect = dialect;
    description.names = names;
    description.code = Bytes(bytes);
    return OgLocationCode::Create(description);
}

TEST(OgLocationExprCode, EvaluatesDwarfExpressions) {
    const OgCfiNamesPtr names = MakeNames(8);
    struct Case { std::initializer_list<int> code; bool dialect; std::uint64_t result; };
    // Operands are pushed in order, so 5, 3, minus gives 5 - 3 = 2, and in the dialect 3 - 5 = -2.
    // Comparisons are signed here, unlike in trees. Branch distances count from the end of the
    // branch: in the code starting 0x30 0x28 the condition 0 falls through to push 1 and skips the
    // last byte, while condition 1 jumps 4 bytes on to push 2. The frame-relative case is frame 0
    // at 0x1000 minus 4, and 0x74 0x02 is R4 plus 2.
    const Case cases[] = {
        {{0x35, 0x33, 0x1C}, false, 2},
        {{0x35, 0x33, 0x1C}, true, static_cast<std::uint64_t>(-2)},
        {{0x31, 0x30, 0x2D}, false, 0},
        {{0x30, 0x31, 0x2D}, false, 1},
        {{0x30, 0x31, 0x2D}, true, 0},
        {{0x30, 0x09, 0xFF, 0x2B}, false, 1},  // signed comparison
        {{0x09, 0xFF}, false, ~0ull},
        {{0x08, 0xFF}, false, 255},
        {{0x0A}, false, 0xFFFF},  // missing operand bytes read as 0xFF
        {{0x30, 0x28, 0x04, 0x00, 0x31, 0x2F, 0x01, 0x00, 0x32}, false, 1},
        {{0x31, 0x28, 0x04, 0x00, 0x31, 0x2F, 0x01, 0x00, 0x32}, false, 2},
        {{0x53}, false, 0x103},
        {{0x90, 0x40}, false, 0},  // a register beyond the names is 0
        {{0x91, 0x7C}, false, 0xFFC},
        {{0x74, 0x02}, false, 0x106},
        {{0x38, 0x06}, false, 12},  // deref: address-size bytes at 8
        {{0x31, 0x33, 0x34, 0x17, 0x1C, 0x1C}, false, 6},  // rot leaves 4 1 3: 4 - (1 - 3)
        {{0x31, 0x31, 0x28, 0x00, 0x80, 0x33}, false, 1},  // a branch before the start ends the code
    };
    for (const Case& c : cases) {
        FakeLoader loader;
        EXPECT_EQ(Evaluate(Code(c.code, names, c.dialect), loader), c.result) << Hex(Bytes(c.code));
    }
}

// A run must leave exactly one value, so both an empty stack and a second value are errors, as are
// two pieces where one value is wanted. Division by zero raises here, although the tree operator
// returns 0. The skip of -3 lands on itself and meets the step limit; the skip of -4 returns to
// the dup, whose growing stack overflows first.
TEST(OgLocationExprCode, RuntimeErrorsAndBounds) {
    const OgCfiNamesPtr names = MakeNames(8);
    struct Case { std::initializer_list<int> code; const char* message; };
    const Case cases[] = {
        {{0x31, 0x32}, "OgLocationExprCode::Evaluate: Non-empty stack at end"},
        {{0x31, 0x93, 0x01, 0x32, 0x93, 0x01}, "OgLocationExprCode::Evaluate: More than one piece"},
        {{0x22}, "EvalStack underflow"},
        {{}, "EvalStack underflow"},
        {{0x04}, "OgLocationExprCode::Evaluate: Unknown or unsupported expression instruction"},
        {{0x97}, "OgLocationExprCode::Evaluate: Unknown or unsupported expression instruction"},
        {{0x31, 0x30, 0x1B}, "OgLocationExprCode::Evaluate: Division by zero"},
        // A backward skip would run for ever; so would code that pushes without end.
        {{0x2F, 0xFD, 0xFF}, "OgLocationExprCode::Evaluate: Too many steps"},
        {{0x30, 0x12, 0x2F, 0xFC, 0xFF}, "EvalStack overflow"},
    };
    for (const Case& c : cases) {
        FakeLoader loader;
        try {
            Evaluate(Code(c.code, names), loader);
            ADD_FAILURE() << "evaluated " << Hex(Bytes(c.code));
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message) << Hex(Bytes(c.code));
        }
    }
    // An addr operator cannot be read with an address size of 3, even though three operand bytes
    // are present.
    OgLocationCodeDescription odd;
    odd.addressSize = 3;
    odd.code = Bytes({0x03, 0, 0, 0});
    FakeLoader loader;
    EXPECT_THROW(Evaluate(OgLocationCode::Create(odd), loader), std::runtime_error);
}

TEST(OgLocationExprCode, PiecesBecomeLocations) {
    struct Case { int registers; std::initializer_list<int> code; const char* log; };
    // A piece gives its size in bytes: 2 bytes of R3 become 16 register bits, and the literal 16
    // with a 1-byte piece becomes memory at 0x10. With only two registers and SP there is no
    // resource 3, so that piece is dropped and the next one still reported. Without pieces, a
    // register uses its own width and an address uses the passed size, 6.
    const Case cases[] = {
        {8, {0x53, 0x93, 0x02, 0x40, 0x93, 0x01}, "register 3 16;memory 10 3 1;"},
        {2, {0x53, 0x93, 0x02, 0x40, 0x93, 0x01}, "memory 10 3 1;"},
        {8, {0x96, 0x55}, "register 5 8;"},
        {8, {0x91, 0x04}, "memory 1004 3 6;"},
    };
    for (const Case& c : cases) {
        FakeLoader loader;
        FakeLocations locations;
        VisitLocations(Code(c.code, MakeNames(c.registers)), loader, locations, 6, 0, 3);
        EXPECT_EQ(locations.log.str(), c.log);
    }
    FakeLoader loader;
    FakeLocations locations;
    // A piece with no value before it and a value left over after a register are both refused.
    EXPECT_THROW(VisitLocations(Code({0x93, 0x04}, MakeNames(2)), loader, locations, 1, 0, 3), std::runtime_error);
    EXPECT_THROW(VisitLocations(Code({0x53, 0x30}, MakeNames(8)), loader, locations, 1, 0, 3), std::runtime_error);
}

TEST(OgLocationExprCode, ListingAndEquality) {
    const OgCfiNamesPtr names = MakeNames(2);
    struct Case { std::initializer_list<int> code; const char* text; };
    // A listing needs no matching resources: breg5 prints although the names hold just three. An
    // unknown byte prints as question marks, escaped in the literal so that they do not form a
    // trigraph with the closing parenthesis.
    const Case cases[] = {
        {{0x30, 0x11, 0x7F}, "Code(lit0 consts -1)"},
        {{0x08, 0x41}, "Code(const1u 65)"},
        {{0x75, 0x7E, 0x92, 0x03, 0x02, 0x93, 0x04, 0xFF}, "Code(breg5 -2 bregx 3 2 piece 4 ??\?)"},
        {{0x03, 0x10, 0x00, 0x00, 0x00, 0x28, 0xFE, 0xFF}, "Code(addr 0x10 bra -2)"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        Code(c.code, names)->Print(out);
        EXPECT_EQ(out.str(), c.text);
    }
    // The dialect flag plays no part in equality, so equal code may still evaluate to different
    // values.
    EXPECT_TRUE(Code({0x30}, names, false)->Equals(*Code({0x30}, names, true)));
    EXPECT_FALSE(Code({0x30}, names)->Equals(*Code({0x31}, names)));
    EXPECT_TRUE(OgLocationExprLess(Code({0x30}, names), Code({0x31}, names)));
    // A literal sorts before a code node, and two code nodes sort by their bytes.
    EXPECT_TRUE(OgLocationExprLess(Lit(5), Code({0x30}, names)));
    TvThrowingChecks checks;
    TvBuffer buffer;
    // The tree writer does not take a code node; that is an internal error.
    EXPECT_THROW(OgTavroLocationExpr1::Write(Code({0x30}, names), buffer), TvInternalError);
}

// The bytes live only during this call, while the returned tree goes on being used.
Ptr Read(std::initializer_list<int> bytes, const OgCfiNamesPtr& names) {
    const TvBuffer code = Bytes(bytes);
    return ReadLocationExpr(code.data(), code.data() + code.size(), names);
}

// An empty handle, which empty code reads as, prints as an empty string.
std::string Printed(const Ptr& e) {
    std::ostringstream out;
    if (e)
        e->Print(out);
    return out.str();
}

TEST(OgLocationExprReader, ReadsByteCodeIntoTrees) {
    const OgCfiNamesPtr names = MakeNames(4);
    struct Case { std::initializer_list<int> code; const char* text; };
    // Branch distances here have the high byte first, unlike in Code(). In the conditional, R0
    // nonzero jumps 4 bytes to push 1 and zero falls through to push 2, which gives R0 ? 1 : 2.
    // Rotation turns 1 2 3 into 3 1 2, so the two subtractions become 3 - (1 - 2).
    const Case cases[] = {
        {{0x91, 0x78}, "CFA_SP + -8"},
        {{0x50, 0x23, 0x04}, "R0 + 4"},
        {{0x30, 0x31, 0x1C}, "0 - 1"},
        {{0x50, 0x28, 0x00, 0x04, 0x32, 0x2F, 0x00, 0x01, 0x31}, "R0 ? 1 : 2"},
        {{0xE0, 0x02}, "CFA_R0"},
        {{0x10, 0x20, 0x94, 0x02}, "Load(32, 2, DATA)"},
        {{0x10, 0x20, 0x95, 0x02, 0x08}, "Load(32, 2, FARDATA)"},
        {{0x52, 0x12, 0x22}, "R2 + R2"},
        {{0x31, 0x32, 0x33, 0x17, 0x1C, 0x1C}, "3 - (1 - 2)"},
        {{0x31, 0x11, 0x7F, 0x16, 0x96, 0x1C}, "-1 - 1"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Printed(Read(c.code, names)), c.text) << Hex(Bytes(c.code));
    // dup shares the node: both operands are one tree.
    const Ptr shared = Read({0x52, 0x12, 0x22}, names);
    EXPECT_EQ(shared->AsBinaryOp()->Left().Get(), shared->AsBinaryOp()->Right().Get());
}

// The trees reach the longer encodings: register 35 lies beyond the 32 that single-byte DWARF
// operators can name, and 100000 and -70000 do not fit in 16 bits.
TEST(OgLocationExprReader, WrittenTreesReadBack) {
    const OgCfiNamesPtr names = MakeNames(40);
    const Ptr r2 = OgLocationRegister::Create(names.Resource(2));
    const Ptr trees[] = {
        OgLocationRegister::Create(names.Resource(35)),
        OgLocationFrameAddress::Create(names.Frame(0)) + Lit(-8),
        OgLocationFrameAddress::Create(names.Frame(2)),
        OgLocationUnaryOp::Create(U::kNot, r2),
        OgLocationUnaryOp::Create(U::kNeg, OgLocationLoad::Create(r2 + Lit(100000), 2, 13)),
        OgLocationTrinaryOp::Create(OgLocationTrinaryOp::kIf, r2, Lit(1), OgLocationBinaryOp::Create(B::kShra, r2, Lit(3))),
        OgLocationBinaryOp::Create(B::kGe, Lit(-70000), OgLocationLoad::Create(r2, 4, 3)),
    };
    for (const Ptr& tree : trees) {
        TvBuffer code;
        OgTavroLocationExpr1::Write(tree, code);
        const Ptr read = ReadLocationExpr(code.data(), code.data() + code.size(), names);
        // Must stop the test on an empty handle, because the lines below dereference it.
        ASSERT_TRUE(read);
        // Not is written as a branch and reads back as a conditional of the same value.
        if (tree->AsUnaryOp() && tree->AsUnaryOp()->Op() == U::kNot) {
            EXPECT_EQ(Printed(read), "R2 ? 0 : 1");
            // The tree has changed shape, so the structural comparison below would fail.
            continue;
        }
        EXPECT_TRUE(OgLocationExpr::EqualHandles(tree, read)) << Printed(tree) << " read as " << Printed(read);
    }
}

TEST(OgLocationExprReader, RefusesWhatItCannotRead) {
    const OgCfiNamesPtr names = MakeNames(4);
    TvThrowingChecks checks;
    struct Case { std::initializer_list<int> code; const char* message; };
    // A piece is unknown to the reader although Code() runs it. Resource 8 is out of range because
    // four registers and SP end at index 4, and frame 5 because there are three frames. The ULEB
    // case encodes 2^32, one more than 32 bits hold. A conditional is malformed when its jump
    // leaves the code or when one arm reaches the end without a value.
    const Case cases[] = {
        {{0x0E}, "Unknown DW operator"},
        {{0x93, 0x01}, "Unknown DW operator"},
        {{0x22}, "Location expression stack underflow"},
        {{0x58}, "Location expression names an unknown resource: 8"},
        {{0xE0, 0x05}, "Location expression names an unknown frame: 5"},
        {{0x90, 0x80, 0x80, 0x80, 0x80, 0x10}, "ULEB field too big to fit in 32 bits"},
        {{0x03}, "GetAddress(): Unsupported address size"},
        {{0x2F, 0xFF, 0xFD}, "Location expression takes too many steps"},
        {{0x50, 0x28, 0xFF, 0xF0}, "Malformed conditional in location expression"},
        {{0x50, 0x28, 0x00, 0x01, 0x31}, "Malformed conditional in location expression"},
    };
    for (const Case& c : cases) {
        try {
            Read(c.code, names);
            ADD_FAILURE() << "read " << Hex(Bytes(c.code));
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message) << Hex(Bytes(c.code));
        }
    }
    // Sharing doubles the size of the tree at every step: refused before it could make
    // printing or evaluating run for ever.
    std::vector<std::uint8_t> doubling{0x31};
    // Each round duplicates the top and adds it to itself: 1, 3, 7 nodes and so on when walked,
    // 2^65 - 1 after 64 rounds, though few distinct nodes exist.
    for (int i = 0; i < 64; ++i) {
        doubling.push_back(0x12);
        doubling.push_back(0x22);
    }
    EXPECT_THROW(ReadLocationExpr(doubling.data(), doubling.data() + doubling.size(), names), std::runtime_error);
    // Only a lone 0x23 with a complete operand gives an offset. A trailing byte, an unfinished
    // operand or a number above 32 bits gives 0, which a caller cannot tell from a real offset of
    // 0.
    EXPECT_EQ(MemberOffset(Bytes({0x23, 0x10})), 16u);
    EXPECT_EQ(MemberOffset(Bytes({0x23, 0x10, 0x06})), 0u);
    EXPECT_EQ(MemberOffset(Bytes({0x23, 0x90})), 0u);
    EXPECT_EQ(MemberOffset(8), 8u);
    EXPECT_EQ(MemberOffset(0x100000000ull), 0u);
}

}  // namespace

namespace {

// Random byte code never crashes or hangs the reader or the machine: every run ends in a tree,
// a value or a runtime error.
TEST(OgLocationExprRobustness, RandomByteCodeEndsInAnAnswerOrAnError) {
    const OgCfiNamesPtr names = MakeNames(8);
    // Malformed input is expected here, so reports are silenced and the former handler is kept for
    // the end.
    const GeInternalErrorHandler previous = GeSetInternalErrorHandler([](const char*) {});
    // The fixed seed repeats the same inputs on each run, so a failure can be reproduced.
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int run = 0; run < 3000; ++run) {
        // Lengths run from 0 to 23, so empty code is tried too.
        std::vector<std::uint8_t> code(next() % 24);
        for (std::uint8_t& byte : code) {
            // The low bits of such a generator repeat quickly, so the upper half is used.
            const std::uint32_t pick = next() >> 16;
            // A third of the picks land in 0x28 to 0x2F, which holds both branch operators and the
            // comparisons; jumps are what could make a run endless.
            byte = static_cast<std::uint8_t>(pick % 3 == 0 ? 0x28 + pick % 8 : pick);  // favour branches
        }
        // The answer itself does not matter; an exception of another kind would escape and fail
        // the test.
        try {
            ReadLocationExpr(code.data(), code.data() + code.size(), names);
        } catch (const std::runtime_error&) {
        }
        OgLocationCodeDescription description;
        description.names = names;
        description.code = code;
        description.dialect = run % 2;
        FakeLoader loader;
        FakeLocations locations;
        try {
            Evaluate(OgLocationCode::Create(description), loader);
        } catch (const std::runtime_error&) {
        }
        // A separate try, so that visiting is exercised even when evaluation of the same code has
        // thrown.
        try {
            VisitLocations(OgLocationCode::Create(description), loader, locations, 1, 0, 3);
        } catch (const std::runtime_error&) {
        }
    }
    // The handler is global, and later tests rely on the former one.
    GeSetInternalErrorHandler(previous);
}

}  // namespace
