#include "core/compiler_core/src/dataflow/EctValueNumberFactory.h"

#include "ToolUtil/console/MsConsole.h"

namespace EctValueNumberFactory {
namespace {

using V = EctValueConstants;

// Comparisons: a constant goes right with the condition turned round; x == x and x != x are
// known, and so is whether a value with a bit forced on is zero.
class Cmp : public BinaryFactory {
public:
    void Canonicalize(int& op, int w, Ptr& l, Ptr& r) const override {
        if (CanonicalOrder(l, r)) op = EctValueNumber::FlipCondition(op);
        TruncateConstant(w, r);
    }
    Ptr Simplify(int& op, int, Ptr& l, Ptr& r) const override {
        if (op == V::kEq && l.IsSame(r)) return Int(1);
        if (op == V::kNe && l.IsSame(r)) return Int(0);
        if ((op == V::kEq || op == V::kNe) && Is(r, 0) && IsOp(l, V::kIor) && HasConstRight(l) && !Is(l->GetRight(), 0))
            return Int(op == V::kEq ? 0 : 1);
        return Ptr();
    }
};

// The one-operand operators: nothing is left a NOT (it becomes a comparison), double
// complements and negations cancel, a negated difference turns round.
Ptr Unary(int op, const Ptr& x) {
    if (Ptr folded = FoldConstants(op, 0, x, Ptr())) return folded;
    switch (op) {
    case V::kNot:
        if (x->IsExpression() && V::IsCondition(x->GetOperator()))
            return Make(EctValueNumber::InvertCondition(x->GetOperator()), x->GetLeft(), x->GetRight());
        return Make(V::kEq, x, Int(0));
    case V::kInv:
        if (IsOp(x, V::kInv)) return x->GetLeft();
        break;
    case V::kNeg:
        if (IsOp(x, V::kNeg)) return x->GetLeft();
        if (IsOp(x, V::kSub)) return Make(V::kSub, x->GetRight(), x->GetLeft());
        if (IsOp(x, V::kAdd) && HasConstRight(x))
            return Make(V::kSub, EctValueNumber::Create(V::kNeg, x->GetRight()), x->GetLeft());
        break;
    default: break;
    }
    return CreateNode(op, Width(x), x, Ptr());
}

}  // namespace

const BinaryFactory& CmpFactory() {
    static const Cmp factory;
    return factory;
}

const BinaryFactory& GetFactory(int op) {
    switch (op) {
    case V::kUCast: return UCastFactory();
    case V::kSCast: return SCastFactory();
    case V::kMul: return MulFactory();
    case V::kDiv: return DivFactory();
    case V::kMod: return ModFactory();
    case V::kSDiv: return SDivFactory();
    case V::kSMod: return SModFactory();
    case V::kAdd: return AddFactory();
    case V::kSub: return SubFactory();
    case V::kLsl:
    case V::kLsr:
    case V::kAsr: return ShiftFactory(op);
    case V::kAnd: return AndFactory();
    case V::kXor: return XorFactory();
    case V::kIor: return IorFactory();
    default:
        if (V::IsCondition(op)) return CmpFactory();
        MsConsole::Instance().InternalError("EctValueNumber::GetFactory", "Not a binary operator");
        return CmpFactory();
    }
}

bool CanonicalOrder(Ptr& left, Ptr& right) {
    if (IsConst(left) && !IsConst(right)) {
        std::swap(left, right);
        return true;
    }
    // Creation order stands in for an order of the nodes: it never changes while they live.
    if (!IsConst(right) && !left.IsSame(right) && left->Serial() > right->Serial()) {
        std::swap(left, right);
        return true;
    }
    return false;
}

void Reassociate(int op, int width, Ptr& left, Ptr& right) {
    if (IsConst(right) && IsOp(left, op) && HasConstRight(left)) {
        const Ptr inner = left;
        right = FoldConstants(op, width, inner->GetRight(), right);
        left = inner->GetLeft();
    }
    if (IsOp(right, op) && HasConstRight(right) && !IsConst(right->GetLeft()) && !IsConst(left)) {
        const Ptr inner = right;
        left = Make(op, left, inner->GetLeft());
        right = inner->GetRight();
    }
}

bool ValidCount(const Ptr& c, int& count) {
    if (!IsConst(c)) return false;
    bool overflow = false;
    count = c->ToInt(overflow);
    return !overflow;
}

}  // namespace EctValueNumberFactory

using namespace EctValueNumberFactory;

EctValueNumberPtr EctValueNumber::Create(int op, const EctValueNumberPtr& operand) {
    if (op != kNot && op != kInv && op != kNeg)
        MsConsole::Instance().InternalError("EctValueNumber::Create(op, vn)", "Not a unary operator");
    return Unary(op, operand);
}

EctValueNumberPtr EctValueNumber::CreateBinary(int op, const EctValueNumberPtr& left, const EctValueNumberPtr& right) {
    return CreateSized(op, BinaryFactory::ResultWidth(left, right), left, right);
}

// Fold, put in canonical form, simplify; a rule that changes the operator or an operand starts
// the loop again, and only what no rule changes becomes a node.
EctValueNumberPtr EctValueNumber::CreateSized(int op, int width, const EctValueNumberPtr& left,
                                              const EctValueNumberPtr& right) {
    Ptr l = left;
    Ptr r = right;
    for (;;) {
        const BinaryFactory& factory = GetFactory(op);
        if (Ptr folded = factory.Fold(op, width, l, r)) return folded;
        const int op0 = op;
        factory.Canonicalize(op, width, l, r);
        if (op != op0) continue;
        const Ptr l0 = l;
        const Ptr r0 = r;
        if (Ptr simplified = factory.Simplify(op, width, l, r)) return simplified;
        if (op == op0 && l.Get() == l0.Get() && r.Get() == r0.Get()) return factory.Create(op, width, l, r);
    }
}
