// The loop idiom descriptors a target registers and their matcher: the anchor, step and tail
// searches over a loop's nodes, the bound of the loop's constant, the variant, the argument
// types with their exchanges, and the order of registration.
#include <gtest/gtest.h>

#include <memory>

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoLoopIdiomDescriptor.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/test/PaTypeTestSupport.h"

namespace {

using namespace quillc;
using namespace patest;
using C = GoCvmConstants;

const SsIntegralType s8(8, true), s16(16, true);

// A copy loop's nodes: the store a[k] = b[...] and the exit test n < 10.
class GoLoopIdiomDescriptors : public TypeModelTest {
protected:
    void SetUp() override {
        TypeModelTest::SetUp();
        char_ = H(r_.Int(fe::IntegerKind::SignedChar, 1, 1))->AsIntegerType();
        int_ = H(r_.Int(fe::IntegerKind::Int, 2, 1))->AsIntegerType();
        PaTypeToOther::Instance().InsertInteger(char_, 1, &s8);
        PaTypeToOther::Instance().InsertInteger(int_, 3, &s16);
        address_ = new GoExprConcreteCvm(C::kAddOffset, int_, Int(0), Int(1));
        store_.reset(GoMakerBase::MakeStore(int_, address_, GoMakerBase::MakeLoad(int_, Int(2), nullptr), nullptr));
        counter_ = Int(3);
        test_ = std::make_unique<GoExprConcreteCvm>(C::kLess, int_, GoMakerBase::MakeLoad(int_, counter_, nullptr),
                                                    Int(10));
    }
    GoConstCvm* Int(std::int64_t value) { return GoMakerBase::MakeInt(value, int_); }
    GoLoopIdiomQuery Query(std::int32_t kind, PaType* first, PaType* second, std::int64_t constant) const {
        GoLoopIdiomQuery query;
        query.kind = kind;
        query.nodeB = store_.get();
        query.nodeA = address_;
        query.tailStart = counter_;
        query.firstOperand = first;
        query.secondOperand = second;
        query.constant = constant;
        return query;
    }

    PaIntegerType* char_ = nullptr;
    PaIntegerType* int_ = nullptr;
    GoExprCvm* address_ = nullptr;
    GoConstCvm* counter_ = nullptr;
    std::unique_ptr<GoExprCvm> store_;
    std::unique_ptr<GoExprCvm> test_;
};

TEST_F(GoLoopIdiomDescriptors, TheSearchesFindTheAnchorStepAndTailOfTheLoop) {
    const GoLoopIdiomDescriptor copy(5, 53, C::kStore, C::kAddOffset, C::kLoad, 0, 0);
    GoLoopIdiomMatch match;
    ASSERT_TRUE(copy.Match(Query(5, int_, int_, 20), match));
    EXPECT_EQ(match.routine, 53u);
    EXPECT_EQ(match.anchor, store_.get());
    EXPECT_EQ(match.step, address_);
    EXPECT_EQ(match.tail, test_->Op1());
    EXPECT_EQ(match.firstType, int_);
    EXPECT_EQ(match.secondType, int_);
    EXPECT_FALSE(match.firstTwoSwapped || match.lastTwoSwapped);
    // A kind of its own, an anchor, step or tail not found: no match, the record untouched.
    const GoLoopIdiomDescriptor noStep(5, 54, C::kStore, C::kMultiply, C::kLoad, 0, 0);
    const GoLoopIdiomDescriptor noTail(5, 55, C::kStore, C::kAddOffset, C::kShiftLeft, 0, 0);
    for (const GoLoopIdiomQuery& query : {Query(4, int_, int_, 20), Query(5, int_, int_, 20)}) {
        GoLoopIdiomMatch untouched;
        untouched.routine = 99;
        EXPECT_FALSE(noStep.Match(query, untouched));
        EXPECT_FALSE(noTail.Match(query, untouched));
        EXPECT_EQ(untouched.routine, 99u);
    }
    GoLoopIdiomMatch untouched;
    EXPECT_FALSE(copy.Match(Query(4, int_, int_, 20), untouched));
    EXPECT_EQ(untouched.anchor, nullptr);
}

TEST_F(GoLoopIdiomDescriptors, TheBoundLimitsTheLoopsConstant) {
    GoLoopIdiomDescriptor bounded(5, 53, C::kStore, C::kAddOffset, C::kLoad, 0, 0);
    GoLoopIdiomMatch match;
    EXPECT_TRUE(bounded.Match(Query(5, int_, int_, 5000), match));  // bound 0: no check
    bounded.SetBound(10);
    EXPECT_TRUE(bounded.Match(Query(5, int_, int_, 10), match));
    EXPECT_FALSE(bounded.Match(Query(5, int_, int_, 11), match));
    GoLoopIdiomQuery without = Query(5, int_, int_, 0);
    without.constant.reset();
    EXPECT_FALSE(bounded.Match(without, match));
    // A variant must be expected to match, and with its value.
    bounded.SetVariant(3);
    EXPECT_FALSE(bounded.Match(Query(5, int_, int_, 10), match));
    GoLoopIdiomQuery variant = Query(5, int_, int_, 10);
    variant.variantMark = 1;
    variant.variantValue = 3;
    EXPECT_TRUE(bounded.Match(variant, match));
    variant.variantValue = 4;
    EXPECT_FALSE(bounded.Match(variant, match));
}

TEST_F(GoLoopIdiomDescriptors, ArgumentTypesByteSizesAndTheirExchanges) {
    // A one-byte first and a two-byte second argument.
    const GoLoopIdiomDescriptor load(2, 7, C::kStore, C::kAddOffset, C::kLoad, 1, 2);
    GoLoopIdiomMatch match;
    ASSERT_TRUE(load.Match(Query(2, char_, int_, 1), match));
    EXPECT_FALSE(match.firstTwoSwapped);
    // Kind 2 takes its operands the other way round when only that fits.
    ASSERT_TRUE(load.Match(Query(2, int_, char_, 1), match));
    EXPECT_TRUE(match.firstTwoSwapped);
    EXPECT_EQ(match.firstType, char_);
    EXPECT_EQ(match.secondType, int_);
    // Other kinds do not exchange.
    const GoLoopIdiomDescriptor store(6, 7, C::kStore, C::kAddOffset, C::kLoad, 1, 2);
    EXPECT_FALSE(store.Match(Query(6, int_, char_, 1), match));
}

TEST_F(GoLoopIdiomDescriptors, TheFirstRegisteredOfAKindWins) {
    GoLoopIdioms idioms;
    EXPECT_FALSE(idioms.Any());
    EXPECT_EQ(idioms.Add(GoLoopIdiomDescriptor(4, 1, C::kStore, C::kAddOffset, C::kLoad, 0)), 0);
    EXPECT_EQ(idioms.Add(GoLoopIdiomDescriptor(5, 2, C::kStore, C::kAddOffset, C::kLoad, 0)), 0);
    EXPECT_EQ(idioms.Add(GoLoopIdiomDescriptor(5, 3, C::kStore, C::kAddOffset, C::kLoad, 0)), 1);
    EXPECT_EQ(idioms.Add(GoLoopIdiomDescriptor(12, 4, C::kStore, C::kAddOffset, C::kLoad, 0)), -1);
    EXPECT_TRUE(idioms.Any());
    GoLoopIdiomMatch match;
    ASSERT_TRUE(idioms.Match(Query(5, int_, int_, 1), match));
    EXPECT_EQ(match.routine, 2u);
    EXPECT_FALSE(idioms.Match(Query(7, int_, int_, 1), match));
    EXPECT_TRUE(IsLoopIdiomKindWithAddress(4));
    EXPECT_FALSE(IsLoopIdiomKindWithAddress(5));
}

}  // namespace
