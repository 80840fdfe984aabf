// The splitting of boolean tests before lowering, on trees built by hand: the front end makes
// no bool tests itself, so only hand-made trees reach each of the pass's forms.
#include <gtest/gtest.h>

#include <string>

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"
#include "core/compiler_core/src/ir/PaTypeToOther.h"
#include "core/compiler_core/src/optimizer/GoBoolExpansion.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoTargetControl.h"
#include "core/compiler_core/src/optimizer/GoTreeDump.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/test/PaTypeTestSupport.h"

namespace {

using namespace patest;
using C = GoCvmConstants;

const SsIntegralType s16(16, true), u16(16, false), oneBit(1, false);

class GoBoolExpansionTest : public TypeModelTest {
protected:
    void SetUp() override {
        TypeModelTest::SetUp();
        int_ = H(r_.Int(fe::IntegerKind::Int, 2, 1))->AsIntegerType();
        PaTypeToOther::Instance().InsertInteger(int_, 3, &s16);
        bool_ = quillc::PaAllTypesEDG::Create(fe::BoolType())->AsIntegerType();
        PaTypeToOther::Instance().InsertInteger(bool_, 55, &oneBit);
    }

    // if (op(bit 3 of x, bit 2 of y) comparison 0) r = 1; else r = 2; in a function of its own,
    // split by the pass; the function's statements afterwards.
    std::string Split(int comparison, int operation) {
        GoFunctionOptimizer function(nullptr);
        function.Options().SetLevel(4);
        GoSimpleMaker& maker = function.Maker();
        GoVarAddrCvm* x = maker.MakeTemporary(int_);
        GoVarAddrCvm* y = maker.MakeTemporary(int_);
        GoVarAddrCvm* r = maker.MakeTemporary(int_);
        auto copy = [&](GoVarAddrCvm* v) { return static_cast<GoExprCvm*>(v->Accept(maker)); };
        auto bit = [&](GoVarAddrCvm* v, int k) -> GoExprCvm* {
            auto* shifted = new GoExprConcreteCvm(C::kShiftRight, int_, GoMakerBase::MakeLoad(int_, copy(v), nullptr),
                                                  GoMakerBase::MakeInt(k, int_));
            return new GoExprConcreteCvm(C::kConvert, bool_, shifted, nullptr);
        };
        auto store = [&](std::int64_t value) {
            return new GoRootExprConcreteCvm(
                C::kExpressionStatement,
                GoMakerBase::MakeStore(int_, copy(r), GoMakerBase::MakeInt(value, int_), nullptr));
        };
        auto* both = new GoExprConcreteCvm(operation, bool_, bit(x, 3), bit(y, 2));
        auto* then = new GoLabelCvm();
        GoCvmList& roots = function.Roots();
        roots.AddLast(maker.MakeEnter(0));
        roots.AddLast(
            new GoJumpCvm(C::kJumpIfTrue, then, new GoCmpCvm(comparison, bool_, both, GoMakerBase::MakeInt(0, bool_))));
        roots.AddLast(store(2));
        roots.AddLast(new GoRootConcreteCvm(C::kReturn));
        roots.AddLast(then);
        roots.AddLast(store(1));
        roots.AddLast(new GoRootConcreteCvm(C::kReturn));
        function.BuildControlFlow();
        function.Refresh();
        GoTargetControl target;
        GoBoolExpansion::Run(function, target);
        function.Flow()->Linearize(function.Roots(), false);
        const std::string dump = GoDumpRoots(function.Roots());
        delete x;
        delete y;
        delete r;
        return dump;
    }

    quillc::PaIntegerType* int_ = nullptr;
    quillc::PaIntegerType* bool_ = nullptr;
};

std::size_t Count(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

TEST_F(GoBoolExpansionTest, AnAndOrAnOrOfBooleansTestedAgainstZeroBecomesTwoTestsOfTheirBits) {
    // An and: the first bit's test leads to the second's, each failing test to the else arm.
    // An or: the first bit's test goes to the then arm, its failure to the second test. Each
    // shifted bit is tested in place.
    for (int operation : {C::kAnd, C::kOr}) {
        const std::string dump = Split(C::kNotEqual, operation);
        EXPECT_EQ(Count(dump, "  if "), 2u) << dump;
        EXPECT_NE(dump.find("(and(load:int(&t1), 8:int), 0:int) goto"), std::string::npos) << dump;
        EXPECT_NE(dump.find("(and(load:int(&t2), 4:int), 0:int) goto"), std::string::npos) << dump;
        EXPECT_EQ(dump.find("shr("), std::string::npos) << dump;
    }
}

TEST_F(GoBoolExpansionTest, AnAndOrAnOrTestedForZeroStaysOneTest) {
    // Kept on both new tests, the comparison with 0 would take the then arm of !(a && b) only
    // when both bits are clear, and that of !(a || b) when either is.
    for (int operation : {C::kAnd, C::kOr}) {
        const std::string dump = Split(C::kEqual, operation);
        EXPECT_EQ(Count(dump, "  if "), 1u) << dump;
        EXPECT_NE(dump.find(operation == C::kAnd ? "if eq(and(conv:bool(" : "if eq(or(conv:bool("), std::string::npos)
            << dump;
    }
}

}  // namespace
