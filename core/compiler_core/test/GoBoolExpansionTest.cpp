// Passes before lowering on trees built by hand, where the front end and the passes before them
// never make the forms: the splitting of boolean tests (the front end makes no bool tests) and
// the automatic increments of a copied value (value numbering folds such copies of C).
#include <gtest/gtest.h>

#include <string>

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"
#include "core/compiler_core/src/ir/PaTypeToOther.h"
#include "core/compiler_core/src/optimizer/GoAutoIncrement.h"
#include "core/compiler_core/src/optimizer/GoBoolExpansion.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoCvmAdapter.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoQMarkFormation.h"
#include "core/compiler_core/src/optimizer/GoTargetControl.h"
#include "core/compiler_core/src/optimizer/GoTreeDump.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/test/PaTypeTestSupport.h"

namespace {

using namespace patest;
using C = GoCvmConstants;

const SsIntegralType s16(16, true), u16(16, false), oneBit(1, false);

class GoHandBuiltTrees : public TypeModelTest {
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

    // t = p; p = t + 1; *r = *(t + offset); and, when asked, r[1] = *t; return: the read of t
    // after the step is the old p, read through a copy the pass may fold into p++. The target
    // control takes every increment.
    std::string CopiedValue(std::int64_t offset, bool readAgain) {
        GoFunctionOptimizer function(nullptr);
        function.Options().SetLevel(4);
        GoSimpleMaker& maker = function.Maker();
        GoVarAddrCvm* p = maker.MakeTemporary(int_);
        GoVarAddrCvm* t = maker.MakeTemporary(int_);
        GoVarAddrCvm* r = maker.MakeTemporary(int_);
        auto copy = [&](GoVarAddrCvm* v) { return static_cast<GoExprCvm*>(v->Accept(maker)); };
        auto load = [&](GoVarAddrCvm* v) { return GoMakerBase::MakeLoad(int_, copy(v), nullptr); };
        auto statement = [&](GoExprCvm* e) { return new GoRootExprConcreteCvm(C::kExpressionStatement, e); };
        auto at = [&](GoVarAddrCvm* v, std::int64_t k) -> GoExprCvm* {
            if (k == 0) return load(v);
            return new GoExprConcreteCvm(C::kAddOffset, int_, load(v), GoMakerBase::MakeInt(k, int_));
        };
        GoCvmList& roots = function.Roots();
        roots.AddLast(maker.MakeEnter(0));
        roots.AddLast(statement(GoMakerBase::MakeStore(int_, copy(t), load(p), nullptr)));
        roots.AddLast(statement(GoMakerBase::MakeStore(
            int_, copy(p), new GoExprConcreteCvm(C::kAdd, int_, load(t), GoMakerBase::MakeInt(1, int_)), nullptr)));
        roots.AddLast(statement(
            GoMakerBase::MakeStore(int_, load(r), GoMakerBase::MakeLoad(int_, at(t, offset), nullptr), nullptr)));
        if (readAgain)
            roots.AddLast(statement(
                GoMakerBase::MakeStore(int_, at(r, 1), GoMakerBase::MakeLoad(int_, load(t), nullptr), nullptr)));
        roots.AddLast(new GoRootConcreteCvm(C::kReturn));
        function.BuildControlFlow();
        function.Refresh();
        struct Willing : GoTargetControl {
            bool CanAutoIncrement(const GoCvmAdapter&, int, std::int64_t, std::int64_t,
                                  quillc::PaFunctionSymbol*) const override {
                return true;
            }
        } target;
        GoAutoIncrement::Run(function, target);
        function.Flow()->Linearize(function.Roots(), false);
        const std::string dump = GoDumpRoots(function.Roots());
        delete p;
        delete t;
        delete r;
        return dump;
    }

    // if (a < b) r = a; else r = b; return; with a target control that wants every
    // conditional expression, or with the optimizer's own.
    std::string Select(bool willing) {
        GoFunctionOptimizer function(nullptr);
        function.Options().SetLevel(4);
        GoSimpleMaker& maker = function.Maker();
        GoVarAddrCvm* a = maker.MakeTemporary(int_);
        GoVarAddrCvm* b = maker.MakeTemporary(int_);
        GoVarAddrCvm* r = maker.MakeTemporary(int_);
        auto copy = [&](GoVarAddrCvm* v) { return static_cast<GoExprCvm*>(v->Accept(maker)); };
        auto load = [&](GoVarAddrCvm* v) { return GoMakerBase::MakeLoad(int_, copy(v), nullptr); };
        auto store = [&](GoVarAddrCvm* v) {
            return new GoRootExprConcreteCvm(C::kExpressionStatement,
                                             GoMakerBase::MakeStore(int_, copy(r), load(v), nullptr));
        };
        auto* then = new GoLabelCvm();
        auto* join = new GoLabelCvm();
        GoCvmList& roots = function.Roots();
        roots.AddLast(maker.MakeEnter(0));
        roots.AddLast(new GoJumpCvm(C::kJumpIfTrue, then, new GoCmpCvm(C::kLess, int_, load(a), load(b))));
        roots.AddLast(store(b));
        roots.AddLast(new GoJumpCvm(C::kGoto, join, nullptr));
        roots.AddLast(then);
        roots.AddLast(store(a));
        roots.AddLast(join);
        roots.AddLast(new GoRootConcreteCvm(C::kReturn));
        function.BuildControlFlow();
        function.Refresh();
        struct Willing : GoTargetControl {
            bool WantsConditionalExpression(const GoCvmAdapter&, const GoCvmAdapter&, const GoCvmAdapter&,
                                            const void*& info, const GoCvmAdapterQuery&) const override {
                info = nullptr;
                return true;
            }
        } yes;
        GoTargetControl no;
        GoQMarkFormation::Run(function, willing ? static_cast<const GoTargetControl&>(yes) : no);
        function.Refresh();
        function.Flow()->Linearize(function.Roots(), false);
        const std::string dump = GoDumpRoots(function.Roots());
        delete a;
        delete b;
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

TEST_F(GoHandBuiltTrees, AnAndOrAnOrOfBooleansTestedAgainstZeroBecomesTwoTestsOfTheirBits) {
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

TEST_F(GoHandBuiltTrees, AnAndOrAnOrTestedForZeroStaysOneTest) {
    // Kept on both new tests, the comparison with 0 would take the then arm of !(a && b) only
    // when both bits are clear, and that of !(a || b) when either is.
    for (int operation : {C::kAnd, C::kOr}) {
        const std::string dump = Split(C::kEqual, operation);
        EXPECT_EQ(Count(dump, "  if "), 1u) << dump;
        EXPECT_NE(dump.find(operation == C::kAnd ? "if eq(and(conv:bool(" : "if eq(or(conv:bool("), std::string::npos)
            << dump;
    }
}

TEST_F(GoHandBuiltTrees, ACopiedValueReadOnceAtItsOwnAddressBecomesAPostIncrement) {
    const std::string dump = CopiedValue(0, false);
    // Both statements of the copy and the step go; the read is *p++ (the dump names r t1, p t2).
    EXPECT_EQ(dump, "  enter\n  store:int(load:int(&t1), load:int(postinc{1}(&t2)))\n  return\n");
}

TEST_F(GoHandBuiltTrees, ACopiedValueReadAgainOrAtAnOffsetKeepsItsCopy) {
    // Read again after its use, the copy must stay: deleted, the second read would find nothing
    // stored. Read at an offset, the step would have to be the step less the offset.
    for (const auto& [offset, again] : {std::pair<std::int64_t, bool>{0, true}, {1, false}}) {
        const std::string dump = CopiedValue(offset, again);
        // The dump names t t1 and p t2.
        EXPECT_NE(dump.find("store:int(&t1, load:int(&t2))"), std::string::npos) << dump;
        EXPECT_NE(dump.find("store:int(&t2, add(load:int(&t1), 1:int))"), std::string::npos) << dump;
        EXPECT_EQ(dump.find("postinc"), std::string::npos) << dump;
    }
}

TEST_F(GoHandBuiltTrees, AnIfElseOfTwoCheapStoresIsOneConditionalStoreWhereTheTargetWantsIt) {
    EXPECT_EQ(Select(true), "  enter\n  store:int(&t1, cond(lt(load:int(&t2), load:int(&t3)), "
                            "pair(load:int(&t2), load:int(&t3))))\n  return\n");
    // The optimizer's own target control, as the SAM8's, wants none.
    EXPECT_NE(Select(false).find("if lt("), std::string::npos);
}

}  // namespace
