// The SAM8's common-subexpression test on hand-built trees, and its installation by the
// target's optimizer set-up.
#include <gtest/gtest.h>

#include <memory>

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoCvmAdapter.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/src/optimizer/GoSetupAccessor.h"
#include "core/compiler_core/src/target/support/TGoTargetControl.h"
#include "core/compiler_core/src/target/support/TSuTargetSetup.h"
#include "core/compiler_core/test/PaTypeTestSupport.h"

namespace {

using namespace patest;
using C = GoCvmConstants;

// Asks the target's control about small hand-built expression trees and compares its verdict with
// a table. The fixture creates the integer types and ties them to these two value types by
// address, hence their static lifetime; Leaf, Shallow and Deep build trees of those types. Each
// tree goes to IsCseCandidate in a GoCvmAdapter, together with a context that agrees to
// everything, so a refusal can only come from the target. The last test checks that
// TaSetupOptimizer installs this control.
const SsIntegralType u8(8, false), s16(16, true);

// A pass that keeps whatever the target hands back to it, and counts how often it was asked.
struct CountingContext final : GoCseContext {
    bool Decide(const GoCvmAdapter&) const override {
        // Decide is const, so the counter has to be mutable.
        ++asked;
        return true;
    }
    bool PointerRangesEnabled() const override { return false; }
    std::int64_t PointerRange() const override { return 0; }
    mutable int asked = 0;
};

class TGoTargetControlTest : public TypeModelTest {
protected:
    void SetUp() override {
        TypeModelTest::SetUp();
        const auto integer = [&](fe::IntegerKind kind, const SsIntegralType& ss, std::uint16_t parst) {
            // The size is given in bytes: 16 bits make 2 for int, 8 bits make 1 for unsigned char.
            PaIntegerType* t = H(r_.Int(kind, ss.BitCount() / 8, 1))->AsIntegerType();
            PaTypeToOther::Instance().InsertInteger(t, parst, &ss);
            return t;
        };
        uchar_ = integer(fe::IntegerKind::UnsignedChar, u8, 2);
        int_ = integer(fe::IntegerKind::Int, s16, 3);
        // An int placed in memory 36, which the cases below call a register bank.
        bankInt_ = H(r_.Ref(r_.Int(fe::IntegerKind::Int, 2, 1), Memory(36)));
    }
    GoExprCvm* Leaf(PaType* type) { return GoMakerBase::MakeInt(1, type); }
    // An operation on two leaves: depth 2.
    GoCvm* Shallow(int operation, PaType* type) {
        return new GoExprConcreteCvm(operation, type, Leaf(type), Leaf(type));
    }
    // Additions nested to the given depth.
    GoCvm* Deep(int depth, PaType* type) {
        GoExprCvm* node = Leaf(type);
        // Starts at 1 because the leaf alone has depth 1: Deep(3) makes two additions and Deep(4)
        // three, each taking the tree so far as its first operand.
        for (int i = 1; i < depth; ++i) node = new GoExprConcreteCvm(C::kAdd, type, node, Leaf(type));
        return node;
    }

    PaIntegerType* uchar_ = nullptr;
    PaIntegerType* int_ = nullptr;
    PaType* bankInt_ = nullptr;
};

TEST_F(TGoTargetControlTest, KeepsDeepExpressionsAndCostlyOnesUsedTwice) {
    TGoTargetControl control;
    struct Case {
        const char* what;
        std::unique_ptr<GoCvm> tree;
        int uses;
        bool candidate;
    };
    // Neighbouring cases differ in little, to show what decides. The 16-bit product passes with
    // two uses and fails with one; with two uses a byte quotient passes where a byte product
    // fails; a sum passes at depth 4 even with one use, but not at depth 3 with two. In a register
    // bank neither depth 5 nor a quotient helps.
    Case cases[] = {
        {"a byte product used twice", std::unique_ptr<GoCvm>(Shallow(C::kMultiply, uchar_)), 2, false},
        {"a 16-bit product used twice", std::unique_ptr<GoCvm>(Shallow(C::kMultiply, int_)), 2, true},
        {"a 16-bit product used once", std::unique_ptr<GoCvm>(Shallow(C::kMultiply, int_)), 1, false},
        {"a byte quotient used twice", std::unique_ptr<GoCvm>(Shallow(C::kDivide, uchar_)), 2, true},
        {"a shallow sum", std::unique_ptr<GoCvm>(Deep(3, int_)), 2, false},
        {"a sum four deep", std::unique_ptr<GoCvm>(Deep(4, int_)), 1, true},
        {"a deep sum in a register bank", std::unique_ptr<GoCvm>(Deep(5, bankInt_)), 2, false},
        {"a bank quotient used twice", std::unique_ptr<GoCvm>(Shallow(C::kDivide, bankInt_)), 2, false},
    };
    for (const Case& c : cases) {
        // A new context for each case starts the count at 0; the one call is expected for refused
        // trees too.
        CountingContext context;
        EXPECT_EQ(control.IsCseCandidate(GoCvmAdapter(c.tree.get()), c.uses, context), c.candidate) << c.what;
        EXPECT_EQ(context.asked, 1) << c.what << ": the pass hears of every candidate once";
    }
}

TEST_F(TGoTargetControlTest, TheTargetSetUpInstallsIt) {
    GoTargetControlRecord record;
    GoSetupAccessorConcrete accessor(record);
    TaSetupOptimizer(accessor, false);
    // The cast gives null both when no control was installed and when it is of another type, so
    // one check covers both.
    EXPECT_NE(dynamic_cast<TGoTargetControl*>(record.targetControl.get()), nullptr);
}

}  // namespace
