// The linear forms of loop expressions: the combination table, constant factors and the walkers
// that find the leaves, on forms built by hand.
#include <gtest/gtest.h>

#include <memory>

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/src/optimizer/LinearForm.h"
#include "core/compiler_core/test/PaTypeTestSupport.h"

namespace {

using namespace patest;
using C = GoCvmConstants;

const SsIntegralType s16(16, true);

class LinearFormTest : public TypeModelTest {
protected:
    void SetUp() override {
        TypeModelTest::SetUp();
        int_ = H(r_.Int(fe::IntegerKind::Int, 2, 1))->AsIntegerType();
        PaTypeToOther::Instance().InsertInteger(int_, 3, &s16);
        three_.reset(GoMakerBase::MakeInt(3, int_));
        variable_ = std::make_unique<GoVarAddrCvm>(C::kAutoAddress, nullptr, int_);
    }
    std::unique_ptr<LinearForm> Leaf(std::uint32_t form, GoExprCvm* expression = nullptr) {
        return LinearForm::MakeLeaf(expression, form);
    }

    PaIntegerType* int_ = nullptr;
    std::unique_ptr<GoExprCvm> three_;
    std::unique_ptr<GoVarAddrCvm> variable_;
};

TEST_F(LinearFormTest, OperandsCombineByTheTable) {
    struct Case {
        int operation;
        std::uint32_t a, b;    // 0: no operand
        std::uint32_t result;  // 0: none
    };
    const Case cases[] = {
        {C::kAdd, 1, 4, 7},      {C::kAdd, 4, 2, 5},       {C::kAdd, 2, 1, 5},           {C::kAdd, 1, 3, 11},
        {C::kAdd, 3, 10, 13},    {C::kSubtract, 1, 4, 8},  {C::kSubtract, 1, 2, 0},      {C::kMultiply, 4, 4, 9},
        {C::kMultiply, 2, 4, 6}, {C::kMultiply, 3, 1, 12}, {C::kConvert, 1, 0, 4},       {C::kConvert, 4, 0, 0},
        {C::kConvert, 9, 0, 10}, {C::kLess, 4, 3, 14},     {C::kGreaterEqual, 3, 1, 15}, {C::kLess, 3, 3, 0},
        {C::kDivide, 1, 1, 0},   {C::kAdd, 1, 0, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<LinearForm> a = c.a != 0 ? Leaf(c.a) : nullptr;
        std::unique_ptr<LinearForm> b = c.b != 0 ? Leaf(c.b) : nullptr;
        std::unique_ptr<LinearForm> made = LinearForm::Combine(nullptr, c.operation, a, b);
        EXPECT_EQ(made != nullptr ? made->Form() : 0u, c.result) << c.operation << " " << c.a << " " << c.b;
        if (made != nullptr) EXPECT_EQ(made->Expression(), nullptr);
    }
    // The exchange puts the form-1 operand first, and the base of an addition first.
    std::unique_ptr<LinearForm> invariant = Leaf(2), primary = Leaf(1);
    LinearForm* one = primary.get();
    std::unique_ptr<LinearForm> sum = LinearForm::Combine(nullptr, C::kAdd, invariant, primary);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->First(), one);
    std::unique_ptr<LinearForm> i = Leaf(1), base = Leaf(3);
    LinearForm* three = base.get();
    sum = LinearForm::Combine(nullptr, C::kAdd, i, base);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->Form(), 11u);
    EXPECT_EQ(sum->First(), three);
}

TEST_F(LinearFormTest, AConstantFactorScalesAForm) {
    const std::uint32_t forms[][2] = {{1, 18}, {4, 18},  {5, 19},  {6, 20},  {7, 21}, {8, 22},
                                      {9, 23}, {11, 26}, {12, 27}, {13, 28}, {2, 0},  {14, 0}};
    for (const auto& f : forms) {
        std::unique_ptr<LinearForm> operand = Leaf(f[0]);
        std::unique_ptr<LinearForm> scaled = LinearForm::Scale(three_.get(), operand);
        EXPECT_EQ(scaled != nullptr ? scaled->Form() : 0u, f[1]) << f[0];
        std::int64_t factor = 0;
        if (scaled != nullptr) {
            EXPECT_TRUE(ScaleFactor(scaled.get(), factor));
            EXPECT_EQ(factor, 3);
        }
    }
    // Not a constant: no form, whatever the operand.
    std::unique_ptr<LinearForm> operand = Leaf(1);
    EXPECT_EQ(LinearForm::Scale(variable_.get(), operand), nullptr);
    std::int64_t factor = 0;
    EXPECT_FALSE(ScaleFactor(Leaf(7).get(), factor));
}

TEST_F(LinearFormTest, TheWalkersFindTheirLeaves) {
    GoExprCvm* e1 = variable_.get();
    GoExprCvm* e2 = three_.get();
    auto sum = [&](std::uint32_t form, std::unique_ptr<LinearForm> a, std::unique_ptr<LinearForm> b) {
        return std::make_unique<LinearForm>(nullptr, form, std::move(a), std::move(b));
    };
    // i + j (7): the primary leaf is i, the second leaf j.
    std::unique_ptr<LinearForm> seven = sum(7, Leaf(1, e1), Leaf(1, e2));
    EXPECT_EQ(PrimaryLeaf(seven.get()), e1);
    EXPECT_EQ(SecondLeaf(seven.get()), e2);
    EXPECT_EQ(BaseLeaf(seven.get()), nullptr);
    // base + i (11): the base first, the primary second.
    std::unique_ptr<LinearForm> eleven = sum(11, Leaf(3, e2), Leaf(1, e1));
    EXPECT_EQ(BaseLeaf(eleven.get()), e2);
    EXPECT_EQ(PrimaryLeaf(eleven.get()), e1);
    // i + n (5): the invariant second; i compared with a base (14): the base second.
    std::unique_ptr<LinearForm> five = sum(5, Leaf(1, e1), Leaf(2, e2));
    EXPECT_EQ(InvariantLeaf(five.get()), e2);
    EXPECT_EQ(PrimaryLeaf(five.get()), e1);
    // (A conversion, form 4, holds the converted leaf as its first operand.)
    std::unique_ptr<LinearForm> fourteen = sum(14, sum(4, Leaf(1, e1), nullptr), Leaf(3, e2));
    EXPECT_EQ(BaseLeaf(fourteen.get()), e2);
    EXPECT_EQ(PrimaryLeaf(fourteen.get()), e1);
    // Forms 16 and 17 reach into their second operand's operands.
    std::unique_ptr<LinearForm> sixteen = sum(16, Leaf(1, e1), sum(11, Leaf(3, e2), Leaf(1, e1)));
    EXPECT_EQ(BaseLeaf(sixteen.get()), e2);
    EXPECT_EQ(PrimaryLeaf(sixteen.get()), e1);
    for (std::uint32_t form : {0u, 24u, 25u, 29u}) EXPECT_EQ(PrimaryLeaf(Leaf(form, e1).get()), nullptr) << form;
}

}  // namespace
