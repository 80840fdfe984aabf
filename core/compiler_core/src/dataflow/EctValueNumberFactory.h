#pragma once
#include <cstdint>

#include "core/compiler_core/src/dataflow/EctValueNumber.h"

// The machinery behind EctValueNumber's makers: operator nodes, constant folding and the
// factories that rewrite an operator and its operands into canonical form before a node is
// found or made. Used by the value-number sources only.
namespace EctValueNumberFactory {

using Ptr = EctValueNumberPtr;

// The constant result of an operator on constants; empty when an operand is no constant or the
// operation must not be folded (a division by zero). Only the signed operators use the width.
Ptr FoldConstants(int op, int width, const Ptr& left, const Ptr& right);
// Unary operators on a constant sign-extended from its low `width` bits.
Ptr FoldSignExtended(int op, int width, const Ptr& operand);
// The unique operator node of a code, width and operands.
Ptr CreateNode(int op, int width, const Ptr& left, const Ptr& right);

// The steps of the construction loop for one two-operand operator.
class BinaryFactory {
public:
    virtual ~BinaryFactory() = default;
    Ptr Fold(int op, int width, const Ptr& left, const Ptr& right) const {
        return FoldConstants(op, width, left, right);
    }
    static int ResultWidth(const Ptr& left, const Ptr& right);
    virtual void Canonicalize(int& op, int width, Ptr& left, Ptr& right) const = 0;
    // A value, or nothing with the operator or the operands possibly changed.
    virtual Ptr Simplify(int& op, int width, Ptr& left, Ptr& right) const = 0;
    Ptr Create(int op, int width, const Ptr& left, const Ptr& right) const {
        return CreateNode(op, width, left, right);
    }
    // A constant operand ANDed with the width's mask (not for width 0).
    static void TruncateConstant(int width, Ptr& operand);
};

const BinaryFactory& GetFactory(int op);
// The families, one source each.
const BinaryFactory& MulFactory();
const BinaryFactory& DivFactory();
const BinaryFactory& ModFactory();
const BinaryFactory& SDivFactory();
const BinaryFactory& SModFactory();
const BinaryFactory& AddFactory();
const BinaryFactory& SubFactory();
const BinaryFactory& AndFactory();
const BinaryFactory& IorFactory();
const BinaryFactory& XorFactory();
const BinaryFactory& ShiftFactory(int op);
const BinaryFactory& UCastFactory();
const BinaryFactory& SCastFactory();
const BinaryFactory& CmpFactory();

// Shared steps. A constant goes right; two other operands stand in creation order. Answers
// whether the operands were exchanged.
bool CanonicalOrder(Ptr& left, Ptr& right);
// (a op c1) op c2 -> a op (c1 op c2); x op (y op c) -> (x op y) op c.
void Reassociate(int op, int width, Ptr& left, Ptr& right);

// The rules' vocabulary.
inline bool IsConst(const Ptr& x) { return x && x->IsConstant(); }
inline bool Is(const Ptr& x, std::int64_t k) { return x && x->IsConstantEqual(k); }
inline bool IsOp(const Ptr& x, int op) { return x && x->IsOperator(op); }
inline int Width(const Ptr& x) { return x->GetWidth(); }
// The operator node's right operand is a constant.
inline bool HasConstRight(const Ptr& x) { return x && x->IsExpression() && IsConst(x->GetRight()); }
// A constant read as a count; false when it is no constant or does not fit.
bool ValidCount(const Ptr& c, int& count);
inline int Low(const Ptr& c) { return IsConst(c) ? c->LowMaskBits() : -1; }
inline Ptr Make(int op, const Ptr& a, const Ptr& b) { return EctValueNumber::CreateBinary(op, a, b); }
inline Ptr Sized(int op, int width, const Ptr& a, const Ptr& b) { return EctValueNumber::CreateSized(op, width, a, b); }
inline Ptr Const(std::uint64_t value) { return EctValueNumberPtr::Constant(value); }
inline Ptr Int(int value) { return EctValueNumberPtr(value); }
inline std::uint64_t Value(const Ptr& c) { return c->GetConstant(); }
// The extension node UCast(x, n) or SCast(x, n).
inline bool IsExtension(const Ptr& x, int op) { return IsOp(x, op); }

}  // namespace EctValueNumberFactory
