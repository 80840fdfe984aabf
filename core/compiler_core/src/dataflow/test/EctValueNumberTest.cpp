/*
 * Checks how value numbers are built, shared, folded, rewritten and printed. Expressions are made
 * through handles and factories that return one shared node for equal expressions, so most shape
 * checks compare node identity rather than structure. Node and IsConst describe the expected
 * shapes. Eval works differently: it walks a finished node recursively and computes its number
 * from given leaf values, without using the rewrite rules. The last test uses it to compare
 * rewritten expressions with plain C arithmetic, while the earlier tests pin down exact shapes,
 * widths and reference counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/compiler_core/src/dataflow/EctValueNumber.h"
#include "core/compiler_core/src/dataflow/EctValueNumberFactory.h"
#include "core/compiler_core/src/dataflow/test/DataflowTestSupport.h"

namespace dataflowtest {
namespace {

using Ptr = EctValueNumberPtr;
using V = EctValueNumber;
using U = std::uint64_t;
using EctValueNumberTest = DataflowTest;
// How a value nothing is known of prints (spelt so that no trigraph forms).
const std::string Q = "?\?\?";

Ptr C(U value) { return Ptr::Constant(value); }
// A shift by 64 is undefined for a 64-bit operand, so widths from 64 upwards take the all-ones
// branch. Mask(8) is 0xff and Mask(0) is 0.
U Mask(int bits) { return bits >= 64 ? ~U{0} : (U{1} << bits) - 1; }
// Bits above the width are dropped first; then flipping the sign bit and subtracting it carries
// the sign upwards. For 0xfe at 8 bits: 0xfe ^ 0x80 is 0x7e, and 0x7e - 0x80 wraps to -2. A width
// of 0 or of 64 and more leaves the value as it is.
std::int64_t SignExtend(U value, int bits) {
    if (bits <= 0 || bits >= 64) return static_cast<std::int64_t>(value);
    const U sign = U{1} << (bits - 1);
    return static_cast<std::int64_t>(((value & Mask(bits)) ^ sign) - sign);
}

// What a value number stands for at given leaf values, computed from the operators' meaning
// alone: every node's value is kept to its width.
U Eval(const Ptr& v, const std::map<const EctValueNumber*, U>& leaves) {
    if (v->IsConstant()) return v->GetConstant();
    // Leaves are looked up by node address, so shared nodes get one value. A leaf missing from the
    // map makes at() throw instead of counting as zero.
    if (!v->IsExpression()) return leaves.at(v.Get());
    const int w = v->GetWidth();
    const U l = Eval(v->GetLeft(), leaves);
    // Unary operators have a null right operand; r is then an unused 0.
    const U r = v->GetRight() ? Eval(v->GetRight(), leaves) : 0;
    U result = 0;
    switch (v->GetOperator()) {
    case V::kNot: result = l == 0; break;
    case V::kInv: result = ~l; break;
    case V::kNeg: result = 0 - l; break;
    // For both casts the right operand is the number of source bits to keep, not a value to
    // combine.
    case V::kUCast: result = l & Mask(static_cast<int>(r)); break;
    case V::kSCast: result = static_cast<U>(SignExtend(l, static_cast<int>(r))); break;
    case V::kMul: result = l * r; break;
    // Dividing by zero would trap in the evaluator itself, so the four division operators yield 0
    // here by convention.
    case V::kDiv: result = r != 0 ? l / r : 0; break;
    case V::kMod: result = r != 0 ? l % r : 0; break;
    // Signed operators reread their operands at the node's own width. At width 8, 0xfe / 2 is -2 /
    // 2, or -1, while the unsigned kDiv gives 0x7f.
    case V::kSDiv: result = r != 0 ? static_cast<U>(SignExtend(l, w) / SignExtend(r, w)) : 0; break;
    case V::kSMod: result = r != 0 ? static_cast<U>(SignExtend(l, w) % SignExtend(r, w)) : 0; break;
    case V::kAdd: result = l + r; break;
    case V::kSub: result = l - r; break;
    // C++ leaves shifts by 64 or more undefined, so those counts give 0 explicitly. The arithmetic
    // shift below caps the count at 63 instead, which fills the result with the sign.
    case V::kLsl: result = r >= 64 ? 0 : l << r; break;
    case V::kLsr: result = r >= 64 ? 0 : l >> r; break;
    case V::kAsr: result = static_cast<U>(SignExtend(l, w) >> (r >= 64 ? 63 : r)); break;
    case V::kGt: result = l > r; break;
    case V::kGe: result = l >= r; break;
    case V::kLt: result = l < r; break;
    case V::kLe: result = l <= r; break;
    case V::kEq: result = l == r; break;
    case V::kNe: result = l != r; break;
    case V::kAnd: result = l & r; break;
    case V::kXor: result = l ^ r; break;
    case V::kIor: result = l | r; break;
    default: ADD_FAILURE() << "operator " << v->GetOperator();
    }
    // Cutting at each node, not just at the root, matters when a later right shift or division
    // would bring lost high bits back down. Width 0 means no width is set, and the value keeps its
    // 64 bits.
    return w > 0 ? result & Mask(w) : result;
}

// The node's operator and operands, for the expected shapes.
bool Node(const Ptr& v, int op, const Ptr& left, const Ptr& right) {
    // IsOperator comes first so that operands are read from a matching node. Operands are compared
    // by identity, which makes their order significant.
    return v.IsOperator(op) && v->GetLeft().IsSame(left) && v->GetRight().IsSame(right);
}
// Compares a constant right operand by its number, so callers can write the literal a rule is
// expected to leave, already cut to the width.
bool Node(const Ptr& v, int op, const Ptr& left, U right) {
    return v.IsOperator(op) && v->GetLeft().IsSame(left) && v->GetRight().IsConstant() &&
           v->GetRight()->GetConstant() == right;
}
bool IsConst(const Ptr& v, U value) { return v.IsConstant() && v->GetConstant() == value; }

TEST_F(EctValueNumberTest, LeavesAreUniqueWhereTheyMustBe) {
    const Ptr five(5);
    {
        // A second handle for the same constant shares the node, and the count rises from 1 to 2.
        const Ptr again(5);
        EXPECT_TRUE(five.IsSame(again));
        EXPECT_EQ(five->ReferenceCount(), 2);
    }
    EXPECT_FALSE(five.IsSame(Ptr(-1)));
    // An int is taken as its 32-bit pattern, so -1 becomes 0xffffffff and not 64 ones. That is why
    // IsConstantEqual(-1) is false for Ptr(-1) but true for C(~U{0}).
    EXPECT_TRUE(IsConst(Ptr(-1), 0xffffffffu));
    // Unknown values get a node each, even at equal width: nothing shows that two of them hold the
    // same number. Null handles likewise do not compare as the same.
    const Ptr a = Ptr::Unknown(8), b = Ptr::Unknown(8);
    EXPECT_FALSE(a.IsSame(b));
    EXPECT_FALSE(a->IsEqual(*b.Get()));
    EXPECT_FALSE(Ptr().IsSame(Ptr()));
    EXPECT_TRUE(Ptr::Mask(0).IsSame(Ptr(0)));
    EXPECT_TRUE(Ptr::Mask(8).IsSame(Ptr(255)));

    const Ptr chain = Ptr::Chain(8, {1, 42});
    EXPECT_TRUE(chain.IsSame(Ptr::Chain(8, {1, 42})));
    // The width is part of a chain's identity, along with its elements.
    EXPECT_FALSE(chain.IsSame(Ptr::Chain(16, {1, 42})));
    EXPECT_EQ(chain->Print(0), "[0x1, 0x2A]");
    EXPECT_EQ(Ptr::Chain(8, {})->Print(1), "[]");

    // A released constant is made anew.
    std::uint64_t serial = 0;
    {
        // This is the sole handle to the constant, so leaving the block frees the node. A
        // different serial afterwards shows that the lookup did not find a stale entry.
        const Ptr big = C(0x123456789);
        serial = big->Serial();
    }
    EXPECT_NE(C(0x123456789)->Serial(), serial);
}

TEST_F(EctValueNumberTest, ConstantQueries) {
    struct Case {
        U value;
        int lowMask, powerOfTwo, unsignedBits;
    };
    // The expected columns are the number of low one bits if the value is 2^n - 1, the exponent if
    // it is a power of two, and the bits needed to hold it. -1 means neither form applies: 255 is
    // 8 low ones but no power of two, and 256 is 2^8 and needs 9 bits. All 64 ones also report -1
    // as a mask.
    const Case cases[] = {{0, 0, -1, 0}, {1, 1, 0, 1}, {255, 8, -1, 8}, {256, -1, 8, 9}, {~U{0}, -1, -1, 64}};
    for (const Case& c : cases) {
        const Ptr v = C(c.value);
        EXPECT_EQ(v->LowMaskBits(), c.lowMask) << c.value;
        EXPECT_EQ(v->PowerOfTwo(), c.powerOfTwo) << c.value;
        EXPECT_EQ(v->UnsignedBits(), c.unsignedBits) << c.value;
        // One more bit is counted for the sign, so the 64-bit value gives 65.
        EXPECT_EQ(v->SignedBits(), c.unsignedBits + 1) << c.value;
        EXPECT_EQ(v->GetWidth(), 0);
    }
    struct IntCase {
        U value;
        int result;
        bool overflow;
    };
    // Values that fit in 32 bits are reinterpreted, so 0xffffffff is -1 without overflow. Larger
    // ones are read as signed 64-bit numbers: all ones is -1 and fits, while 2^32 and the smallest
    // 64-bit number saturate at the int limits and set the flag.
    const IntCase ints[] = {{0xffffffffu, -1, false},
                            {0x80000000u, -2147483647 - 1, false},
                            {U{1} << 32, 2147483647, true},
                            {~U{0}, -1, false},
                            {0x8000000000000000u, -2147483647 - 1, true}};
    for (const IntCase& c : ints) {
        // Starts as the opposite of the expected flag, so the check fails unless ToInt writes it
        // in both outcomes.
        bool overflow = !c.overflow;
        EXPECT_EQ(C(c.value)->ToInt(overflow), c.result) << c.value;
        EXPECT_EQ(overflow, c.overflow) << c.value;
    }
    EXPECT_FALSE(Ptr(-1)->IsConstantEqual(-1));
    EXPECT_TRUE(C(~U{0})->IsConstantEqual(-1));
    EXPECT_EQ(Ptr(255)->Print(0), "255");
    EXPECT_EQ(Ptr(255)->Print(1), "0xff");
    EXPECT_EQ(Ptr::Unknown(8)->Print(0), Q);
    EXPECT_NE(InternalError([] { Ptr::Unknown(8)->GetConstant(); }).find("Illegal call"), std::string::npos);
    EXPECT_NE(InternalError([] { Ptr(3)->GetOperator(); }).find("Illegal call"), std::string::npos);
}

TEST_F(EctValueNumberTest, FoldingConstants) {
    using EctValueNumberFactory::FoldConstants;
    struct Case {
        int op, width;
        U left, right;
        bool folds;
        U result;
    };
    // Folding yields the full 64-bit result, not one cut to the width: 0xff + 1 at width 8 stays
    // 0x100, and -2 / 2 is all ones. The width decides how signed operators read their inputs, as
    // with 0x80 >> 1, which is -64 for kAsr and 0x40 for kLsr. A zero divisor is left unfolded and
    // returns a null handle.
    const Case cases[] = {
        {V::kDiv, 0, 7, 0, false, 0},
        {V::kDiv, 0, 7, 2, true, 3},
        {V::kUCast, 0, 0x1ff, 8, true, 0xff},
        {V::kSCast, 0, 0x80, 8, true, ~U{0} << 7},
        {V::kSDiv, 8, 0xfe, 2, true, ~U{0}},
        {V::kDiv, 8, 0xfe, 2, true, 0x7f},
        {V::kAsr, 8, 0x80, 1, true, static_cast<U>(-64)},
        {V::kLsr, 8, 0x80, 1, true, 0x40},
        {V::kGt, 0, 0xffffffffu, 1, true, 1},
        {V::kAdd, 8, 0xff, 1, true, 0x100},
        {V::kSMod, 8, 0xf9, 2, true, ~U{0}},  // -7 % 2
        {V::kMod, 0, 5, 0, false, 0},
        {V::kNe, 0, 3, 3, true, 0},
    };
    for (const Case& c : cases) {
        const Ptr r = FoldConstants(c.op, c.width, C(c.left), C(c.right));
        EXPECT_EQ(static_cast<bool>(r), c.folds) << c.op << " " << c.left;
        // r is null when nothing was folded, so it is read only if a result was both expected and
        // delivered.
        if (r && c.folds) {
            EXPECT_EQ(r->GetConstant(), c.result) << c.op << " " << c.left;
        }
    }
    const Ptr x = Ptr::Unknown(8);
    // One unknown operand is enough to prevent folding, whatever the operator code.
    for (int op = 0; op <= V::kIor; ++op) EXPECT_FALSE(FoldConstants(op, 8, x, C(1))) << op;
    Ptr sum = C(0x100);
    // Cutting to the width is a separate step after folding: 0x100 at 8 bits becomes 0.
    EctValueNumberFactory::BinaryFactory::TruncateConstant(8, sum);
    EXPECT_TRUE(IsConst(sum, 0));
    // A constant has width 0, so the other operand decides; between two sized operands the wider
    // one wins.
    EXPECT_EQ(EctValueNumberFactory::BinaryFactory::ResultWidth(x, C(3)), 8);
    EXPECT_EQ(EctValueNumberFactory::BinaryFactory::ResultWidth(Ptr::Unknown(16), x), 16);
    // 0xf0 at 8 bits is -16, and its negation is 0x10.
    EXPECT_TRUE(IsConst(EctValueNumberFactory::FoldSignExtended(V::kNeg, 8, C(0xf0)), 0x10));
}

// A minimal named location with 16-bit addresses. SplitAddress hands back the pointer itself, so
// the tests recognise a location by its object's address, not by its name.
class Place : public EctValueLocation {
public:
    explicit Place(std::string name) : name_(std::move(name)) {}
    int AddressBits() const override { return 16; }
    std::string Print() const override { return name_; }

private:
    std::string name_;
};

TEST_F(EctValueNumberTest, OperatorNodes) {
    const Ptr x = Ptr::Unknown(8), y = Ptr::Unknown(8);
    const Ptr sum = x.Add(y);
    // Addition is commutative, so both operand orders must reach one node. The temporary handle is
    // gone by the next line, which brings the count back to 1.
    EXPECT_TRUE(sum.IsSame(y.Add(x)));
    EXPECT_EQ(sum->ReferenceCount(), 1);
    {
        const Ptr again = x.Add(y);
        EXPECT_EQ(sum->ReferenceCount(), 2);
    }
    EXPECT_FALSE(x.Sub(y).IsSame(y.Sub(x)));
    // The result width belongs to a node's identity: the same sum at 16 bits is another node.
    EXPECT_FALSE(V::CreateSized(V::kAdd, 16, x, y).IsSame(sum));
    EXPECT_FALSE(V::CreateBinary(V::kGt, x, y).IsSame(V::CreateBinary(V::kLe, x, y)));
    const std::uint64_t serial = sum->Serial();

    // The last handle of a sum of a product frees both and gives back their operands.
    const Ptr a = Ptr::Unknown(8), b = Ptr::Unknown(8), c = Ptr::Unknown(8);
    {
        Ptr top = a.Mul(b).Add(c);
        // The count of 2 is the local handle plus the operand held by the product; the product
        // itself stays alive only through top.
        EXPECT_EQ(a->ReferenceCount(), 2);
        EXPECT_EQ(c->ReferenceCount(), 2);
    }
    EXPECT_EQ(a->ReferenceCount(), 1);
    EXPECT_EQ(b->ReferenceCount(), 1);
    EXPECT_EQ(c->ReferenceCount(), 1);
    // sum still holds its node, so asking again must find the same serial even after other nodes
    // were freed.
    EXPECT_EQ(x.Add(y)->Serial(), serial);

    using EctValueNumberFactory::CreateNode;
    // CreateNode keeps the shift as a node, and the bit estimate is a plain 8 - 10 that is not
    // clamped at 0. Code using it must expect negative counts. With an unknown shift count the
    // next check falls back to the full width.
    EXPECT_EQ(CreateNode(V::kLsr, 8, x, Ptr(10))->UnsignedBits(), -2);
    EXPECT_EQ(CreateNode(V::kLsl, 8, x, y)->UnsignedBits(), 8);
    const Ptr three = Ptr::Unknown(3), seven = Ptr::Unknown(7);
    // An OR may need as many bits as its wider operand, an AND no more than its narrower one. The
    // signed estimate adds a sign bit, 3 + 1, but for the 8-bit sum it stays at 8.
    EXPECT_EQ(three.Ior(seven)->UnsignedBits(), 7);
    EXPECT_EQ(three.And(seven)->UnsignedBits(), 3);
    EXPECT_EQ(three.And(seven)->SignedBits(), 4);
    EXPECT_EQ(x.Add(y)->SignedBits(), 8);

    const Place p("p"), q("q");
    const Ptr lp = Ptr::Location(16, &p), lq = Ptr::Location(16, &q);
    EXPECT_TRUE(lp.IsSame(Ptr::Location(16, &p)));
    EXPECT_TRUE(lp.Add(lq)->IsStatic());
    EXPECT_FALSE(lp.Add(x)->IsStatic());
    EXPECT_FALSE(V::Extend(32, 16, false, lp)->IsStatic());

    const EctValueLocation* where = nullptr;
    Ptr offset;
    EXPECT_TRUE(lp.Add(Ptr(6)).SplitAddress(where, offset));
    EXPECT_EQ(where, &p);
    EXPECT_TRUE(IsConst(offset, 6));
    // A mask of 0xffff keeps all 16 address bits, so the address can still be split; 0xff would
    // cut it and the split is refused.
    EXPECT_TRUE(lp.Add(Ptr(4)).And(Ptr(0xffff)).SplitAddress(where, offset));
    EXPECT_TRUE(IsConst(offset, 4));
    EXPECT_FALSE(V::CreateSized(V::kAnd, 16, lp.Add(Ptr(4)), Ptr(0xff)).SplitAddress(where, offset));

    // Substitution rebuilds through the factories, one level deep.
    EXPECT_TRUE(IsConst(x.Add(Ptr(1))->Substitute(x, Ptr(2)), 3));
    // Here x is an operand of the inner sum, not of the product, so substitution leaves the node
    // unchanged.
    const Ptr deep = x.Add(y).Mul(Ptr(3));
    EXPECT_TRUE(deep->Substitute(x, Ptr(2)).IsSame(deep));

    // 0xfb is 251, which is -5 modulo 256, and is printed as a subtraction.
    EXPECT_EQ(V::CreateSized(V::kAdd, 8, x, Ptr(0xfb))->Print(1), Q + " - 5");
    const Ptr d = Ptr::Unknown(8);
    EXPECT_EQ(a.Add(b).Mul(c.Add(d))->Print(1), "(" + Q + " + " + Q + ") * (" + Q + " + " + Q + ")");
    EXPECT_EQ(a.Mul(b).Add(c.Mul(d))->Print(1), Q + " * " + Q + " + " + Q + " * " + Q);
    // Extend takes the target width first, then the source width, then whether to sign-extend.
    EXPECT_EQ(V::Extend(16, 8, true, x)->Print(0), "(" + Q + " SE 8) [[16]]");
    EXPECT_EQ(V::Extend(16, 8, false, x)->Print(0), "[" + Q + " (8 -> (16, 8))]");
}

TEST_F(EctValueNumberTest, ArithmeticAndConditionShapes) {
    const Ptr x = Ptr::Unknown(8), y = Ptr::Unknown(8), a = Ptr::Unknown(8), b = Ptr::Unknown(8);
    EXPECT_TRUE(Node(Ptr(3).Mul(x), V::kMul, x, 3));
    EXPECT_TRUE(IsConst(x.Mul(Ptr(0)), 0));
    EXPECT_TRUE(x.Mul(Ptr(1)).IsSame(x));
    EXPECT_TRUE(Node(x.Mul(Ptr(6)), V::kMul, x, 6));
    EXPECT_TRUE(Node(x.Mul(Ptr(8)), V::kLsl, x, 3));
    EXPECT_TRUE(Node(x.Div(Ptr(4)), V::kLsr, x, 2));
    // A signed division must not become a shift, because the two round differently: -1 / 4 is 0
    // but -1 >> 2 is -1. In the same way -1 % 8 is -1, while masking with 7 would give 7.
    EXPECT_TRUE(Node(x.SDiv(Ptr(4), 8), V::kSDiv, x, 4));
    EXPECT_TRUE(Node(x.Mod(Ptr(8)), V::kAnd, x, 7));
    EXPECT_TRUE(Node(x.SMod(Ptr(8), 8), V::kSMod, x, 8));
    // At width 8 the divisor is cut to 0xff and the division stays; at width 0 it is still
    // recognised as -1 and turns into a negation.
    EXPECT_TRUE(Node(x.SDiv(C(~U{0}), 8), V::kSDiv, x, 0xff));
    EXPECT_TRUE(V::CreateSized(V::kSDiv, 0, x, C(~U{0})).IsSame(V::Create(V::kNeg, x)));
    EXPECT_TRUE(IsConst(Ptr(0).Div(y), 0));
    EXPECT_TRUE(IsConst(Ptr(0).Mod(y), 0));
    // Zero divided by an unknown folds to 0, but a divisor known to be zero keeps the operator.
    EXPECT_TRUE(V::CreateBinary(V::kDiv, Ptr(0), Ptr(0)).IsOperator(V::kDiv));
    EXPECT_TRUE(Node(x.Add(x), V::kLsl, x, 1));
    EXPECT_TRUE(IsConst(x.Sub(x), 0));
    EXPECT_TRUE(a.Sub(b).Add(b).IsSame(a));
    EXPECT_TRUE(a.Add(b.Sub(a)).IsSame(b));
    // Subtracting a constant becomes adding its complement at the width: 256 - 5 is 0xfb.
    // Constants then combine in one place, so +3 - 5 is -2, or 0xfe.
    EXPECT_TRUE(Node(x.Sub(Ptr(5)), V::kAdd, x, 0xfb));
    EXPECT_TRUE(Node(x.Add(Ptr(3)).Sub(Ptr(5)), V::kAdd, x, 0xfe));
    const Ptr three_minus_b = Ptr(5).Sub(b.Add(Ptr(2)));
    EXPECT_TRUE(three_minus_b.IsOperator(V::kSub) && IsConst(three_minus_b->GetLeft(), 3) &&
                three_minus_b->GetRight().IsSame(b));
    EXPECT_TRUE(a.Add(Ptr(1)).Sub(b.Add(Ptr(1))).IsSame(a.Sub(b)));
    EXPECT_TRUE(Node(x.Add(Ptr(0x1ff)), V::kAdd, x, 0xff));
    EXPECT_TRUE(V::Create(V::kNeg, V::Create(V::kNeg, y)).IsSame(y));
    EXPECT_TRUE(V::Create(V::kNeg, a.Sub(b)).IsSame(b.Sub(a)));
    // -(a + 5) is -5 - a, hence 0xfb as the left operand.
    const Ptr negated = V::Create(V::kNeg, a.Add(Ptr(5)));
    EXPECT_TRUE(negated.IsOperator(V::kSub) && IsConst(negated->GetLeft(), 0xfb) && negated->GetRight().IsSame(a));
    EXPECT_TRUE(V::Create(V::kInv, V::Create(V::kInv, y)).IsSame(y));

    EXPECT_TRUE(Node(V::Create(V::kNot, V::CreateBinary(V::kLt, a, b)), V::kGe, a, b));
    // A double negation cannot return x itself: for x = 5 it yields 1, which is what x != 0 gives.
    EXPECT_TRUE(Node(V::Create(V::kNot, V::Create(V::kNot, x)), V::kNe, x, 0));
    EXPECT_TRUE(Node(V::CreateBinary(V::kGe, Ptr(3), x), V::kLe, x, 3));
    EXPECT_TRUE(IsConst(x.Equal(x), 1));
    EXPECT_TRUE(IsConst(V::CreateBinary(V::kNe, x, x), 0));
    EXPECT_TRUE(V::CreateBinary(V::kLt, x, x).IsOperator(V::kLt));
    // Bit 2 is set whatever a is, so the value cannot equal 0.
    EXPECT_TRUE(IsConst(a.Ior(Ptr(4)).Equal(Ptr(0)), 0));
    EXPECT_TRUE(IsConst(V::CreateBinary(V::kNe, a.Ior(Ptr(4)), Ptr(0)), 1));
    // Relies on the condition codes being consecutive from kGt to kNe. Inverting negates the
    // outcome (> becomes <=), while flipping swaps the operands (> becomes <); each undoes itself
    // when applied twice.
    for (int op = V::kGt; op <= V::kNe; ++op) {
        EXPECT_EQ(V::InvertCondition(V::InvertCondition(op)), op);
        EXPECT_EQ(V::FlipCondition(V::FlipCondition(op)), op);
    }
    EXPECT_EQ(V::InvertCondition(V::kGt), V::kLe);
    EXPECT_EQ(V::FlipCondition(V::kGt), V::kLt);
    EXPECT_EQ(V::FlipCondition(V::kEq), V::kEq);
    EXPECT_NE(InternalError([] { V::FlipCondition(21); }).find("Not a conditional operator"), std::string::npos);
    EXPECT_NE(InternalError([&] { V::CreateSized(24, 8, x, y); }).find("Not a binary operator"), std::string::npos);
    EXPECT_NE(InternalError([&] { V::Create(3, x); }).find("Not a unary operator"), std::string::npos);
}

TEST_F(EctValueNumberTest, BitwiseAndShiftShapes) {
    const Ptr x = Ptr::Unknown(8), a = Ptr::Unknown(8), b = Ptr::Unknown(8), z = Ptr::Unknown(8);
    const Ptr x16 = Ptr::Unknown(16), y16 = Ptr::Unknown(16), a16 = Ptr::Unknown(16), z16 = Ptr::Unknown(16);
    EXPECT_TRUE(x.And(x).IsSame(x));
    EXPECT_TRUE(IsConst(x.And(Ptr(0)), 0));
    EXPECT_TRUE(IsConst(x.And(V::Create(V::kInv, x)), 0));
    EXPECT_TRUE(IsConst(V::Create(V::kInv, x).And(x), 0));
    EXPECT_TRUE(x.Ior(x).IsSame(x) && x.Ior(Ptr(0)).IsSame(x));
    EXPECT_TRUE(IsConst(x.Xor(x), 0) && x.Xor(Ptr(0)).IsSame(x));

    const Ptr u = V::Extend(16, 8, false, x);
    ASSERT_TRUE(Node(u, V::kUCast, x, 8));
    EXPECT_TRUE(Node(u.And(Ptr(0xff)), V::kAnd, x, 0xff));
    EXPECT_TRUE(Node(u.And(Ptr(0x0f)), V::kAnd, x, 0x0f));
    // The cast leaves at most 8 bits, and 0x0fff covers them, so the mask changes nothing and
    // disappears.
    EXPECT_TRUE(u.And(Ptr(0x0fff)).IsSame(u));
    EXPECT_TRUE(x16.And(Ptr(0xffff)).IsSame(x16));
    EXPECT_TRUE(V::CreateSized(V::kAnd, 16, x, Ptr(0xffff)).IsOperator(V::kAnd));
    EXPECT_TRUE(IsConst(y16.Lsl(Ptr(8)).And(Ptr(0xff)), 0));
    EXPECT_TRUE(Node(a.Ior(Ptr(0x0f)).And(Ptr(0xf0)), V::kAnd, a, 0xf0));
    EXPECT_TRUE(IsConst(a.And(Ptr(0x0f)).Ior(Ptr(0xff)), 0xff));
    // The low four bits are set by the OR anyway, so they are dropped from the mask: 0xff becomes
    // 0xf0.
    EXPECT_TRUE(Node(a16.And(Ptr(0xff)).Ior(Ptr(0x0f)), V::kIor, a16.And(Ptr(0xf0)), 0x0f));
    EXPECT_TRUE(Node(a16.And(Ptr(0x0f)).Ior(a16.And(Ptr(0xf0))), V::kAnd, a16, 0xff));
    // The two sides share no set bit, so XOR and OR agree and must give one node.
    EXPECT_TRUE(a.And(Ptr(0xf0)).Xor(Ptr(0x0f)).IsSame(a.And(Ptr(0xf0)).Ior(Ptr(0x0f))));
    const Ptr merged = a.And(Ptr(0xff)).Ior(z);
    // Masks of the same value merge even with z between them: 0xf0 | 0x0f is 0xff, wherever the
    // second part stands in the OR.
    EXPECT_TRUE(a.And(Ptr(0xf0)).Ior(z).Ior(a.And(Ptr(0x0f))).IsSame(merged));
    EXPECT_TRUE(a.And(Ptr(0x0f)).Ior(z.Ior(a.And(Ptr(0xf0)))).IsSame(merged));

    EXPECT_TRUE(Node(x.Lsl(Ptr(2)).Lsl(Ptr(3)), V::kLsl, x, 5));
    const Ptr s = Ptr::Unknown(8), t = Ptr::Unknown(8);
    EXPECT_TRUE(Node(x.Lsr(s).Lsr(t), V::kLsr, x, s.Add(t)));
    EXPECT_TRUE(x.Lsl(Ptr(0)).IsSame(x) && x.Lsr(Ptr(0)).IsSame(x) && x.Asr(Ptr(0), 8).IsSame(x));
    EXPECT_TRUE(Node(x16.Lsr(Ptr(8)).Lsl(Ptr(8)), V::kAnd, x16, 0xff00));
    EXPECT_TRUE(Node(x16.Lsl(Ptr(8)).Lsr(Ptr(8)), V::kAnd, x16, 0x00ff));
    // The shifts combine to 4 left, and the mask clears what the first shift lost. For 0xa5c3 both
    // forms give 0x5c00.
    EXPECT_TRUE(Node(x16.Lsr(Ptr(4)).Lsl(Ptr(8)), V::kAnd, x16.Lsl(Ptr(4)), 0xff00));
    EXPECT_TRUE(IsConst(x16.Lsr(Ptr(16)), 0));
    EXPECT_TRUE(IsConst(u.Lsr(Ptr(8)), 0));
    EXPECT_TRUE(Node(a.And(Ptr(0x0f)).Lsl(Ptr(4)), V::kAnd, a.Lsl(Ptr(4)), 0xf0));
    // OR is commutative and the operand order is not part of the expectation, so either is
    // accepted.
    EXPECT_TRUE(Node(a.Ior(b).Lsr(Ptr(2)), V::kIor, a.Lsr(Ptr(2)), b.Lsr(Ptr(2))) ||
                Node(a.Ior(b).Lsr(Ptr(2)), V::kIor, b.Lsr(Ptr(2)), a.Lsr(Ptr(2))));

    EXPECT_TRUE(V::Extend(8, 8, false, x).IsSame(x));
    // The source is wider than the 8 bits taken from it, so the extension reduces to a mask.
    EXPECT_TRUE(Node(V::Extend(16, 8, false, x16), V::kAnd, x16, 0xff));
    EXPECT_TRUE(Node(V::Extend(16, 4, false, z16.And(Ptr(0x3f))), V::kAnd, z16, 0x0f));
    EXPECT_TRUE(V::CreateSized(V::kUCast, 16, u, u->GetRight()).IsSame(u));
    EXPECT_TRUE(V::CreateSized(V::kSCast, 16, x16, Ptr(16)).IsSame(x16));
    EXPECT_TRUE(V::Truncate(u, 8).IsSame(x));
    EXPECT_TRUE(V::Truncate(y16.And(Ptr(0xffff)), 8).IsSame(V::Truncate(y16, 8)));
    EXPECT_TRUE(Node(V::Truncate(y16, 8), V::kAnd, y16, 0xff));
    EXPECT_EQ(V::Truncate(y16, 8)->GetWidth(), 8);

    // The flags of an 8-bit addition.
    const Ptr sum9 = V::CreateSized(V::kAdd, 9, x, Ptr::Unknown(8));
    // Added at 9 bits, two 8-bit values leave their carry in bit 8.
    EXPECT_TRUE(sum9.Bit(8).IsOperator(V::kAnd));
    EXPECT_TRUE(IsConst(Ptr(0x1ff).Bit(8), 1));
    EXPECT_TRUE(IsConst(Ptr(0x80).SignBit(8), 1));
    // Only the low 8 bits are tested: 0x100 counts as zero, 0x101 does not.
    EXPECT_TRUE(IsConst(Ptr(0x100).IsZero(8), 1));
    EXPECT_TRUE(IsConst(Ptr(0x101).IsZero(8), 0));
}

// Whatever shape the rules give, the value stays the value of the expression they were asked
// for: every result is evaluated at many leaf values and compared with the computation in C.
TEST_F(EctValueNumberTest, RewritesKeepTheValue) {
    const Ptr x8 = Ptr::Unknown(8), y8 = Ptr::Unknown(8), x16 = Ptr::Unknown(16), y16 = Ptr::Unknown(16);
    // build makes the expression through the rules, and expect computes the same thing in 64-bit
    // arithmetic. width is where both results are cut before they are compared.
    struct Case {
        const char* name;
        std::function<Ptr()> build;
        std::function<U(U x8, U y8, U x16, U y16)> expect;
        int width;
    };
    // An expect lambda must mask an intermediate result itself when a later right shift or
    // division could pull overflow back into range. For x8 = 0xff, x8 * 8 is 0x7f8; cut to 0xf8
    // and divided by 4 it gives 0x3e.
    const Case cases[] = {
        {"(x8 + 3) - 5", [&] { return x8.Add(Ptr(3)).Sub(Ptr(5)); }, [](U x, U, U, U) { return x + 3 - 5; }, 8},
        {"(x8 - y8) + (y8 - 7)", [&] { return x8.Sub(y8).Add(y8.Sub(Ptr(7))); }, [](U x, U, U, U) { return x - 7; }, 8},
        {"(x8 - y8) + (9 - y8)", [&] { return x8.Sub(y8).Add(Ptr(9).Sub(y8)); },
         [](U x, U y, U, U) { return x - y + 9 - y; }, 8},
        {"x8 * 8 / 4", [&] { return x8.Mul(Ptr(8)).Div(Ptr(4)); }, [](U x, U, U, U) { return ((x * 8) & 0xff) / 4; },
         8},
        {"x16 % 16", [&] { return x16.Mod(Ptr(16)); }, [](U, U, U x, U) { return x % 16; }, 16},
        {"-(x8 + 5)", [&] { return V::Create(V::kNeg, x8.Add(Ptr(5))); }, [](U x, U, U, U) { return 0 - (x + 5); }, 8},
        {"(x16 >> 4) << 8", [&] { return x16.Lsr(Ptr(4)).Lsl(Ptr(8)); }, [](U, U, U x, U) { return (x >> 4) << 8; },
         16},
        {"(x16 << 4) >> 8", [&] { return x16.Lsl(Ptr(4)).Lsr(Ptr(8)); },
         [](U, U, U x, U) { return ((x << 4) & 0xffff) >> 8; }, 16},
        {"((x8 | 0x0f) ^ 0x3c)", [&] { return x8.Ior(Ptr(0x0f)).Xor(Ptr(0x3c)); },
         [](U x, U, U, U) { return (x | 0x0f) ^ 0x3c; }, 8},
        {"((x8 & 0x0f) ^ 0x3c)", [&] { return x8.And(Ptr(0x0f)).Xor(Ptr(0x3c)); },
         [](U x, U, U, U) { return (x & 0x0f) ^ 0x3c; }, 8},
        {"(x8 | y8) & 0x81", [&] { return x8.Ior(y8).And(Ptr(0x81)); }, [](U x, U y, U, U) { return (x | y) & 0x81; },
         8},
        {"UCast(x8) << 8 | UCast(x8 & 0xf)",
         [&] {
             // Two overlapping-looking parts of x8 that must stay apart, since their shifts
             // differ: for 0xa5 they are 0xa50 and 0x05, together 0xa55.
             const Ptr u = V::Extend(16, 8, false, x8);
             return u.Lsl(Ptr(4)).And(Ptr(0xff0)).Ior(V::Extend(16, 8, false, x8.And(Ptr(0x0f))));
         },
         [](U x, U, U, U) { return ((x << 4) & 0xff0) | (x & 0x0f); }, 16},
        {"sext(x8) >>s 3", [&] { return V::Extend(16, 8, true, x8).Asr(Ptr(3), 16); },
         [](U x, U, U, U) { return static_cast<U>(SignExtend(x, 8) >> 3); }, 16},
        {"(y16 & 0x0ff0) >> 4 as 8 bits", [&] { return V::Truncate(y16.And(Ptr(0x0ff0)).Lsr(Ptr(4)), 8); },
         [](U, U, U, U y) { return (y & 0x0ff0) >> 4; }, 8},
        // A byte of a 16-bit value zero-extended to 32 bits, shifted right and masked: the mask
        // may not reach above the byte (the extension keeps no more than 8 bits).
        {"(UCast32(x16, 8) >> 2) & 0xff", [&] { return V::Extend(32, 8, false, x16).Lsr(Ptr(2)).And(Ptr(0xff)); },
         [](U, U, U x, U) { return (x & 0xff) >> 2; }, 32},
        // Likewise shifted left.
        {"UCast32(x16 >> 2, 8) << 1", [&] { return V::Extend(32, 8, false, x16.Lsr(Ptr(2))).Lsl(Ptr(1)); },
         [](U, U, U x, U) { return ((x >> 2) & 0xff) << 1; }, 32},
    };
    // Chosen around the edges where masks and sign bits matter, such as 0x7f and 0x80, plus mixed
    // patterns.
    const U bytes[] = {0, 1, 0x0f, 0x7f, 0x80, 0xa5, 0xff};
    const U words[] = {0, 0x0100, 0x0300, 0x7fff, 0x8001, 0xa5c3, 0xffff};
    for (const Case& c : cases) {
        const Ptr v = c.build();
        for (const U b : bytes)
            for (const U w : words) {
                // y8 and y16 are derived from the loop values, which varies all four leaves with
                // two loops. The map lists all four for each case; leaves that a rewrite removed
                // are simply not looked up.
                const std::map<const EctValueNumber*, U> leaves = {{x8.Get(), b},
                                                                   {y8.Get(), (b * 7 + 3) & 0xff},
                                                                   {x16.Get(), w},
                                                                   {y16.Get(), (w * 5 + 0x1234) & 0xffff}};
                const U expected = c.expect(b, (b * 7 + 3) & 0xff, w, (w * 5 + 0x1234) & 0xffff) & Mask(c.width);
                // Stops the test at the first mismatch and prints the rewritten expression, which
                // shows the shape the rules produced.
                ASSERT_EQ(Eval(v, leaves) & Mask(c.width), expected)
                    << c.name << " at x8 " << b << " x16 " << w << ": " << v->Print(1);
            }
    }
}

}  // namespace
}  // namespace dataflowtest
