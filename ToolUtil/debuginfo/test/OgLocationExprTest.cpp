/*
 * Pins the byte code, the ordering and the two text notations of location expression trees. Most
 * tests walk a table of cases: small helpers build a tree, and Code, Debug or Asm turns it into
 * bytes or text to compare. Names supplies the registers and frames, and the order in which it
 * adds them fixes the numbers seen in the bytes. The byte writer answers an unknown operator with
 * a zero byte or with no output, while the assembler printer reports it as an error.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/debuginfo/OgLocationBinaryOp.h"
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

// Registers R0..R39 (8 bits) and two stack frames (on SP and on R1), so that frame 0 prints as
// CFA_SP.
struct Names {
    // Forty registers let a test use R31 and R32, on either side of the limit for a one-byte
    // register operation.
    Names() {
        names = OgCfiNames::Create();
        for (int i = 0; i < 40; ++i)
            reg.push_back(names.AddResource("R" + std::to_string(i), 8));
        sp = names.AddResource("SP", 16);
        frame0 = names.AddStackFrame(sp, 3);
        // Frames are numbered as they are added, so this one is index 1 and is written as E0 01,
        // and the base address after it is index 2 and prints as CBA_2.
        frame2 = names.AddStackFrame(reg[1], 14);
        frame2b = names.AddBaseAddress(3);
    }
    Ptr R(int i) const { return OgLocationRegister::Create(reg[static_cast<std::size_t>(i)]); }
    OgCfiNamesPtr names;
    std::vector<OgCfiResourceRef> reg;
    OgCfiResourceRef sp;
    OgCfiFrameRef frame0, frame2, frame2b;
};

// A single argument is widened by its sign, so 0xFFFFFFFF becomes -1; cases that need the upper
// half clear call Create with 0 as the second argument.
Ptr Lit(std::uint32_t v) { return OgLocationLiteral::Create(v); }
Ptr Bin(std::int32_t op, const Ptr& a, const Ptr& b) { return OgLocationBinaryOp::Create(op, a, b); }

TvBuffer Code(const Ptr& e) {
    TvBuffer buffer;
    OgTavroLocationExpr1::Write(e, buffer);
    return buffer;
}

std::string Debug(const Ptr& e) {
    std::ostringstream out;
    e->Print(out);
    return out.str();
}

std::string Asm(const Ptr& e) {
    std::ostringstream out;
    e->AsmPrint(out);
    return out.str();
}

TEST(OgTavroLocationExpr1, LeavesAndLiterals) {
    Names n;
    struct Case { Ptr expr; std::vector<std::uint8_t> bytes; };
    // Values 0 to 31 fit the operation byte: 31 is 0x30 + 31 = 0x4F. From 32 on, a nonnegative
    // value follows 0x10 in groups of seven bits, lowest first, and a negative one follows 0x11.
    // For 0x80000000, four 0x80 bytes give 28 zero bits and 0x78 gives -8, so the result is -8 *
    // 2^28 = -2^31. Registers split at the same point: 31 is 0x50 + 31 = 0x6F, and 32 needs 0x90
    // 0x20.
    const Case cases[] = {
        {Lit(31), Bytes({0x4F})},
        {Lit(32), Bytes({0x10, 0x20})},
        {Lit(0xFFFFFFFF), Bytes({0x11, 0x7F})},
        {Lit(0x80000000), Bytes({0x11, 0x80, 0x80, 0x80, 0x80, 0x78})},
        // The assembler's values come extended with zeros and are still negative 32-bit numbers.
        {OgLocationLiteral::Create(0xFFFFFFFC, 0), Bytes({0x11, 0x7C})},
        {OgLocationLiteral::Create(0x80000000, 0), Bytes({0x11, 0x80, 0x80, 0x80, 0x80, 0x78})},
        {OgLocationLiteral::Create(0x7FFFFFFF, 0), Bytes({0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0x07})},
        {OgLocationLiteral::CreateSigned(INT64_MIN),
         Bytes({0x11, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F})},
        {n.R(31), Bytes({0x6F})},
        {n.R(32), Bytes({0x90, 0x20})},
        {OgLocationFrameAddress::Create(n.frame0), Bytes({0x91, 0x00})},
        {OgLocationFrameAddress::Create(n.frame2), Bytes({0xE0, 0x01})},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Code(cases[i].expr), cases[i].bytes) << "case " << i;
}

TEST(OgTavroLocationExpr1, OperatorsAndLoads) {
    Names n;
    const Ptr f0 = OgLocationFrameAddress::Create(n.frame0);
    const Ptr f1 = OgLocationFrameAddress::Create(n.frame2);
    struct Case { Ptr expr; std::vector<std::uint8_t> bytes; };
    // A literal folds into the offset when it stands to the right of frame 0: frame 0 plus 4 is 91
    // 04, but 4 plus frame 0, or frame 1 plus 4, stays three operations. For kNot, a nonzero value
    // branches from 4 to 8 and leaves 0; otherwise 1 is pushed and the skip jumps over that 0. kIf
    // likewise writes its third operand first, on the path without the branch. Loads from space 3
    // need no space byte; the others do, with 14 giving 04 and 2 giving 07.
    const Case cases[] = {
        {Bin(OgLocationBinaryOp::kAdd, f0, Lit(4)), Bytes({0x91, 0x04})},
        {Bin(OgLocationBinaryOp::kAdd, f0, OgLocationLiteral::Create(0xFFFFFFF8, 0)), Bytes({0x91, 0x78})},
        {Bin(OgLocationBinaryOp::kAdd, f0, n.R(0)), Bytes({0x91, 0x00, 0x50, 0x22})},
        {Bin(OgLocationBinaryOp::kAdd, Lit(4), f0), Bytes({0x34, 0x91, 0x00, 0x22})},
        {Bin(OgLocationBinaryOp::kAdd, f1, Lit(4)), Bytes({0xE0, 0x01, 0x34, 0x22})},
        {Bin(OgLocationBinaryOp::kSub, n.R(1), n.R(2)), Bytes({0x51, 0x52, 0x1C})},
        {Bin(OgLocationBinaryOp::kGe, n.R(1), n.R(2)), Bytes({0x51, 0x52, 0x2A})},
        {Bin(99, n.R(1), n.R(2)), Bytes({0x51, 0x52, 0x00})},
        {OgLocationUnaryOp::Create(OgLocationUnaryOp::kNeg, n.R(2)), Bytes({0x52, 0x1F})},
        {OgLocationUnaryOp::Create(OgLocationUnaryOp::kNot, n.R(2)),
         Bytes({0x52, 0x28, 0x00, 0x04, 0x31, 0x2F, 0x00, 0x01, 0x30})},
        {OgLocationUnaryOp::Create(9, n.R(2)), Bytes({0x52, 0x00})},
        {OgLocationTrinaryOp::Create(OgLocationTrinaryOp::kIf, n.R(0), Lit(1), Lit(2)),
         Bytes({0x50, 0x28, 0x00, 0x04, 0x32, 0x2F, 0x00, 0x01, 0x31})},
        {OgLocationTrinaryOp::Create(2, n.R(0), Lit(1), Lit(2)), Bytes({})},
        {OgLocationLoad::Create(n.R(1), 1, 3), Bytes({0x51, 0x94, 0x01})},
        {OgLocationLoad::Create(Lit(0x20), 4, 3), Bytes({0x10, 0x20, 0x06})},
        {OgLocationLoad::Create(Lit(0x20), 2, 3), Bytes({0x10, 0x20, 0x94, 0x02})},
        {OgLocationLoad::Create(n.R(1), 2, 14), Bytes({0x51, 0x95, 0x02, 0x04})},
        {OgLocationLoad::Create(n.R(1), 4, 2), Bytes({0x51, 0x18, 0x07})},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Code(cases[i].expr), cases[i].bytes) << "case " << i;
}

TEST(OgLocationExpr, EqualityAndOrder) {
    Names n;
    const Ptr none;
    // A null handle equals another null handle, sorts before a node and is not less than itself,
    // as a strict ordering requires.
    EXPECT_TRUE(OgLocationExpr::EqualHandles(none, none));
    EXPECT_FALSE(OgLocationExpr::EqualHandles(none, Lit(1)));
    EXPECT_TRUE(OgLocationExpr::LessHandle(none, Lit(1)));
    EXPECT_FALSE(OgLocationExpr::LessHandle(Lit(1), none));
    EXPECT_FALSE(OgLocationExpr::LessHandle(none, none));
    // By kind first: register, literal, frame address.
    EXPECT_TRUE(OgLocationExpr::LessHandle(n.R(5), Lit(5)));
    EXPECT_TRUE(OgLocationExpr::LessHandle(Lit(5), OgLocationFrameAddress::Create(n.frame0)));
    // Literals compare unsigned: 1 before the largest 32-bit value.
    EXPECT_TRUE(OgLocationExpr::LessHandle(Lit(1), Lit(0xFFFFFFFF)));
    EXPECT_TRUE(OgLocationExpr::EqualHandles(OgLocationLiteral::Create(0xFFFFFFFF, 0xFFFFFFFF),
                                             OgLocationLiteral::CreateSigned(-1)));
    // Binary nodes with equal operators and left operands order by their right operands.
    EXPECT_TRUE(OgLocationExpr::LessHandle(Bin(1, n.R(1), Lit(2)), Bin(1, n.R(1), Lit(3))));
    EXPECT_FALSE(OgLocationExpr::LessHandle(Bin(1, n.R(1), Lit(3)), Bin(1, n.R(1), Lit(2))));
    // With different left operands at least one direction must be less; which one is left open, so
    // the order among registers may change without breaking this.
    EXPECT_TRUE(OgLocationExpr::LessHandle(Bin(1, n.R(0), Lit(9)), Bin(1, n.R(1), Lit(2))) ||
                OgLocationExpr::LessHandle(Bin(1, n.R(1), Lit(2)), Bin(1, n.R(0), Lit(9))));
    EXPECT_TRUE(OgLocationExpr::EqualHandles(OgLocationLoad::Create(n.R(3), 2, 3), OgLocationLoad::Create(n.R(3), 2, 3)));
    EXPECT_FALSE(OgLocationExpr::EqualHandles(OgLocationLoad::Create(n.R(3), 2, 3), OgLocationLoad::Create(n.R(3), 1, 3)));
    // Resources of equal content in different blocks are equal registers.
    OgCfiNamesPtr other = OgCfiNames::Create();
    const OgCfiResourceRef r0 = other.AddResource("R0", 8);
    EXPECT_TRUE(OgLocationExpr::EqualHandles(n.R(0), OgLocationRegister::Create(r0)));
}

TEST(OgLocationExpr, DebugNotation) {
    Names n;
    const Ptr a = n.R(1), b = n.R(2), c = n.R(3);
    struct Case { Ptr expr; const char* text; };
    // Parentheses appear where dropping them would change the tree. Subtraction groups to the
    // left, so (R1 - R2) - R3 prints bare while R1 - (R2 - R3) keeps them. Shra is printed like a
    // call, so its sum operand needs none. A literal prints by its full width: -1 when the upper
    // half is set, 4294967295 when it is zero.
    const Case cases[] = {
        {Bin(1, n.R(0), Lit(2)), "R0 + 2"},
        {Bin(3, Bin(1, a, b), c), "(R1 + R2) * R3"},
        {Bin(2, a, Bin(3, b, c)), "R1 - R2 * R3"},
        {Bin(2, a, Bin(2, b, c)), "R1 - (R2 - R3)"},
        {Bin(2, Bin(2, a, b), c), "R1 - R2 - R3"},
        {Bin(11, a, Bin(1, b, c)), "Shra(R1, R2 + R3)"},
        {OgLocationUnaryOp::Create(1, Bin(1, a, b)), "-(R1 + R2)"},
        {OgLocationUnaryOp::Create(1, a), "-R1"},
        {OgLocationUnaryOp::Create(3, a), "!R1"},
        {OgLocationTrinaryOp::Create(1, a, b, c), "R1 ? R2 : R3"},
        {Bin(1, OgLocationTrinaryOp::Create(1, a, b, c), Lit(1)), "(R1 ? R2 : R3) + 1"},
        {Lit(0xFFFFFFFF), "-1"},
        {OgLocationLiteral::Create(0xFFFFFFFF, 0), "4294967295"},
        {OgLocationLoad::Create(Bin(1, OgLocationFrameAddress::Create(n.frame0), Lit(3)), 1, 14),
         "Load(CFA_SP + 3, 1, IDATA)"},
        {OgLocationFrameAddress::Create(n.frame2b), "CBA_2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Debug(c.expr), c.text);

    std::ostringstream numbered;
    OgLocationExpr::Printer printer(numbered, true);
    // One handle serves as both operands, so the second appearance must reuse the numbers 2, 3 and
    // 4 instead of counting on to 5.
    const Ptr shared = Bin(1, a, b);
    printer.Print(*Bin(3, shared, shared));
    // Every node in its full form; the shared sum keeps its number where it appears again.
    EXPECT_EQ(numbered.str(), "1#(2#(3#R1 + 4#R2) * 2#(3#R1 + 4#R2))");
}

TEST(OgLocationExpr, AssemblerNotation) {
    Names n;
    struct Case { Ptr expr; const char* text; };
    // Operators are written as calls, and a load gives its size and space before the address. The
    // negative literal is wrapped in literal(), while the small positive ones stay bare.
    const Case cases[] = {
        {OgLocationLoad::Create(Bin(1, OgLocationFrameAddress::Create(n.frame0), Lit(3)), 1, 14),
         "load(1, IDATA, add(CFA_SP, 3))"},
        {Lit(0xFFFFFFFF), "literal(-1)"},
        {Lit(7), "7"},
        {OgLocationUnaryOp::Create(3, n.R(1)), "not(R1)"},
        {OgLocationUnaryOp::Create(4, n.R(1)), "abs(R1)"},
        {OgLocationTrinaryOp::Create(1, n.R(1), Lit(1), Lit(2)), "if(R1, 1, 2)"},
        {Bin(10, n.R(1), Lit(2)), "rshiftl(R1, 2)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Asm(c.expr), c.text);

    std::ostringstream renamed;
    OgLocationExpr::AsmPrinter printer(renamed, [](const OgCfiResourceRef& r) { return "?" + r.RawName(); });
    printer.Print(*Bin(1, n.R(4), Lit(1)));
    EXPECT_EQ(renamed.str(), "add(?R4, 1)");

    TvThrowingChecks checks;
    // The operator numbers lie outside those the printer knows, and the message has to carry both
    // the kind of node and the number.
    const std::pair<Ptr, const char*> bad[] = {
        {OgLocationUnaryOp::Create(5, n.R(1)), "OgLocationExpr::AsmPrinter: Unknown unary operator - 5"},
        {Bin(18, n.R(1), n.R(2)), "OgLocationExpr::AsmPrinter: Unknown binary operator - 18"},
        {OgLocationTrinaryOp::Create(0, n.R(1), n.R(2), n.R(3)), "OgLocationExpr::AsmPrinter: Unknown trinary operator - 0"},
    };
    for (const auto& [expr, text] : bad) {
        try {
            Asm(expr);
            ADD_FAILURE() << text;
        } catch (const TvInternalError& error) {
            EXPECT_STREQ(error.what(), text);
        }
    }
}

}  // namespace
