/*
 * Checks the operators that build location expressions by printing the finished tree, and checks
 * the expression dump by comparing its listing for hand-written bytes. Printed and Dumped turn
 * both into plain text to compare. Building leaves operands alone: an operator makes a new node,
 * and an assigning form moves just the handle it is applied to.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/debuginfo/OgLocationExprOps.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"

namespace {

std::string Printed(const OgLocationExprPtr& e) {
    std::ostringstream out;
    e->Print(out);
    return out.str();
}

TEST(OgLocationExprOps, BuildTreesWithoutTouchingOperands) {
    OgCfiNamesPtr names = OgCfiNames::Create();
    const OgCfiResourceRef r0 = names.AddResource("R0", 8);
    const OgCfiResourceRef sp = names.AddResource("SP", 16);
    const OgCfiFrameRef cfa = names.AddStackFrame(sp, 3);
    const OgLocationExprPtr a = OgLocationExprFrom(r0);
    const OgLocationExprPtr b = OgLocationExprFrom(sp);

    // An 8-bit value moves up by 32 - 8 = 24 bits and back down with an arithmetic shift, which
    // copies its sign bit.
    EXPECT_EQ(Printed(SignExtend(a, 8)), "Shra(R0 << 24, 24)");
    EXPECT_EQ(Printed(-(a + b)), "-(R0 + SP)");
    EXPECT_EQ(Printed(a - (b - a)), "R0 - (SP - R0)");
    EXPECT_EQ(Printed(Cond(Lt(a, b), ~a, Not(b))), "R0 < SP ? ~R0 : !SP");
    EXPECT_EQ(Printed(MemoryAt(OgLocationExprFrom(cfa), OgLocationExprFromSigned(-2))), "Load(CFA + -2, 4, DATA)");
    EXPECT_EQ(Printed(Deref(a, 2, 9)), "Load(R0, 2, FARDATA)");
    // C++ precedence shapes the tree: & binds before ^, so the right side is (b | a) & a and the
    // printer needs no further parentheses.
    EXPECT_EQ(Printed(a * b % a ^ (b | a) & a), "R0 * SP % R0 ^ (SP | R0) & R0");

    OgLocationExprPtr c = a;
    const OgLocationExprPtr before = c++;
    EXPECT_EQ(before.Get(), a.Get());
    EXPECT_EQ(Printed(c), "R0 + 1");
    ShraAssign(c, b);
    EXPECT_EQ(Printed(c), "Shra(R0 + 1, SP)");
    EXPECT_EQ(Printed(a), "R0");  // the operand's node is unchanged
    EXPECT_FALSE(OgLocationExprFromUnsigned(0xFFFFFFFF)->AsLiteral()->IsSigned());
    EXPECT_EQ(OgLocationExprFromSigned(-1)->AsLiteral()->Value(), ~0ull);
}

}  // namespace

#include "ToolUtil/debuginfo/OgTavroLocationExpr.h"
#include "ToolUtil/tavroformat/test/TvTestSupport.h"

namespace {

std::string Dumped(const std::vector<std::uint8_t>& code) {
    std::ostringstream out;
    OgTavroLocationExpr::Dump(code.data(), code.data() + code.size(), out);
    return out.str();
}

TEST(OgTavroLocationExprDump, ListsOneOperationPerLine) {
    // A target counts from the end of the operand: bra at 1 ends at 4 and adds 4 to reach 8, while
    // skip at 5 ends at 8 and adds 1 to reach 9, the end of the code.
    EXPECT_EQ(Dumped(Bytes({0x50, 0x28, 0x00, 0x04, 0x32, 0x2F, 0x00, 0x01, 0x31})),
              "0x00: reg0\n0x01: bra 4 (0x4) [-> 0x8]\n0x04: lit2\n0x05: skip 1 (0x1) [-> 0x9]\n0x08: lit1\n");
    EXPECT_EQ(Dumped(Bytes({0x11, 0x7F, 0x91, 0x78, 0x95, 0x02, 0x08, 0xE0, 0x02, 0x09, 0xFF})),
              "0x00: consts -1 (0xffffffffffffffff)\n0x02: fbreg -8\n0x04: xderef_size 0x2, FARDATA\n"
              "0x07: NORVIK_frame 0x2\n0x09: const1s -1 (0xffffffffffffffff)\n");
    std::vector<std::uint8_t> longer(300, 0x96);
    // 300 bytes put the last offset at 0x12b, so offset 0 is padded to three digits.
    EXPECT_EQ(Dumped(longer).substr(0, 12), "0x000: nop\n0");
    EXPECT_EQ(Dumped(Bytes({0x30, 0x0C, 0x01})), "0x00: lit0\n");  // an operand cut off ends it
    TvThrowingChecks checks;
    try {
        Dumped(Bytes({0x30, 0x04}));
        ADD_FAILURE();
    } catch (const TvInternalError& error) {
        EXPECT_STREQ(error.what(), "OgTavroLocationExpr::Dump - Unknown operation: 4");
    }
}

}  // namespace
