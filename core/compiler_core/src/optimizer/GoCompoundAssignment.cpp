/*
 * Turns stores that read their own target into compound assignments or one-bit stores. Run visits
 * the blocks through the dominator tree and hands the statements that can hold such stores to
 * FormCompounds, which collects the stores of a statement and rewrites those that IsCandidate
 * accepts. IsCandidate relies on MatchStore, which may regroup the value so that the load of the
 * target becomes its first operand. The rewrite depends on that shape, so matching has to come
 * first. Whether the result is allowed is asked of the target, by operation and types.
 */
#include "core/compiler_core/src/optimizer/GoCompoundAssignment.h"

#include <vector>

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoTargetControl.h"

namespace {

using C = GoCvmConstants;

// Bool is kept out even where its underlying type is an integer type.
bool IsInteger(const quillc::PaType* type) {
    return type != nullptr && type->Underlying()->AsIntegerType() != nullptr && !PaIsBoolType(type);
}

// Answers 0 for a type that is no integer and for one wider than 32 bits, which callers take as no
// usable width.
unsigned WidthOf(const quillc::PaType* type) {
    quillc::PaIntegerType* integer = type != nullptr ? type->Underlying()->AsIntegerType() : nullptr;
    const unsigned bits = integer != nullptr ? integer->BitCount() : 0;
    return bits <= 32 ? bits : 0;
}

// Looks through one dependent load to the expression in its second operand; other nodes, and null,
// come back as they are.
GoExprCvm* Unwrapped(GoExprCvm* e) {
    return e != nullptr && e->Operation() == C::kDependentLoad && e->Op2() != nullptr ? e->Op2() : e;
}

// The bit that a mask sets (an or) or clears (an and) when it is the only one, or -1.
int SingleBit(GoExprCvm* value) {
    GoConstCvm* constant = value->Op2() != nullptr ? value->Op2()->AsConst() : nullptr;
    const unsigned width = WidthOf(value->Type());
    if (constant == nullptr || width == 0) return -1;
    std::uint32_t bits = constant->Value();
    if (value->Operation() == C::kAnd) bits = ~bits;
    // The complement also sets the bits above the type, so they are cut off: an 8-bit and with
    // 0xFB gives 0xFFFFFF04, then 0x04, which is bit 2. An or with 0x06 leaves two bits and
    // answers -1. Width 32 is handled apart because a shift by 32 is undefined.
    bits &= width >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << width) - 1;
    return bits != 0 && (bits & (bits - 1)) == 0 ? GoLog2(bits) : -1;
}

// True when the store is the entire expression statement, so that nothing uses its value.
bool IsWholeStatement(GoExprCvm* n) {
    GoCvm* parent = n->Parent();
    return parent != nullptr && parent->AsRootExpr(C::kExpressionStatement) != nullptr;
}

// The load of `a` in the chain of `op` operations `e`, searched first operands first.
GoExprCvm* FindLoad(GoExprCvm* a, GoExprCvm* e, int op) {
    // Recurses into the first operand and loops along the second, so the leftmost match wins. A
    // node of another operation ends the descent: for a sum, a load inside a product isn't found.
    while (e != nullptr && e->Operation() == op) {
        if (GoExprCvm* found = FindLoad(a, e->Op1(), op)) return found;
        e = e->Op2();
    }
    if (e == nullptr || e->Operation() != C::kLoad || e->Op1() == nullptr) return nullptr;
    GoExprCvm* address = e->Op1();
    // The address is compared without its dependent load, so the caller has to pass a unwrapped
    // too.
    if (address->Operation() == C::kDependentLoad && address->Op2() != nullptr) address = address->Op2();
    return address->IsSame(a, true) ? e : nullptr;
}

GoExprCvm* Detached(GoExprCvm* e) { return static_cast<GoExprCvm*>(e->Detach()); }

}  // namespace

int GoCompoundOperation(int operation) {
    switch (operation) {
    case C::kAdd: return C::kAddAssign;
    case C::kSubtract: return C::kSubtractAssign;
    case C::kMultiply: return C::kMultiplyAssign;
    case C::kDivide: return C::kDivideAssign;
    case C::kRemainder: return C::kRemainderAssign;
    case C::kShiftRight: return C::kShiftRightAssign;
    case C::kShiftLeft: return C::kShiftLeftAssign;
    case C::kAnd: return C::kAndAssign;
    case C::kOr: return C::kOrAssign;
    case C::kXor: return C::kXorAssign;
    case C::kAddOffset: return C::kPointerAddAssign;
    default: GoInternalError("whichOp", "unknown operator"); return C::kAny;
    }
}

bool GoCompoundAssignment::Run(GoFunctionOptimizer& function, const GoTargetControl& target) {
    GoCtrlFlow* flow = function.Flow();
    // The target that registered no operations to do in place wants no compound assignments.
    if (flow == nullptr || function.Level() < 1 || flow->DominatorTree() == nullptr || !target.HasOtherOperations())
        return false;
    GoCompoundAssignment pass(function, target);
    for (GoBlockTree* node = flow->DominatorTree()->FirstLeaf(); node != nullptr; node = node->NextPostOrder()) {
        auto* block = static_cast<GoBasicBlock*>(node->Item());
        GoCvmList& list = block->Statements();
        // Goes from the last statement to the first. The head is processed as well, and the break
        // then ends the walk before its predecessor is asked for.
        for (GoRootCvm* root = list.Last(); root != nullptr; root = root->Previous(list.Head())) {
            const int op = root->Operation();
            if (op == C::kJumpIfTrue || op == C::kSwitch || op == C::kReturnValue || op == C::kExpressionStatement)
                pass.FormCompounds(root);
            if (root == list.Head()) break;
        }
    }
    // Reported once for the whole function, after the last block.
    if (pass.changed_) function.MarkFlowStale();
    return pass.changed_;
}

bool GoCompoundAssignment::SupportsBitStore(GoExprCvm* n) const {
    return target_.SupportsTypeOperation(GoOperationToBe(C::kBitAssign), 0, n->Type(), n->Op1()->Type());
}

void GoCompoundAssignment::FormCompounds(GoRootCvm* root) {
    GoExprCvm* expression = root->Op1();
    if (expression == nullptr) return;
    // The candidates first: each rewrite replaces its store, and the walk goes on after it.
    std::vector<GoExprCvm*> stores;
    GoCvm* first = expression->FirstLeaf();
    // The root of the expression is the last node visited; stopping there keeps the walk inside
    // this statement.
    for (GoExprCvm* node = first != nullptr ? first->AsExpr() : nullptr; node != nullptr;
         node = node == expression ? nullptr : node->NextInEvaluationOrder())
        if (node->Operation() == C::kStore) stores.push_back(node);
    // In evaluation order an inner store comes before the one around it, so replacing the inner
    // one leaves the collected outer pointer valid.
    for (GoExprCvm* n : stores) {
        if (!IsCandidate(n)) continue;
        // Read only after IsCandidate, which may have regrouped the value. From here on the first
        // operand is the load and the second is what the compound assignment applies.
        GoExprCvm* value = Unwrapped(n->Op2());
        const int c = GoCompoundOperation(value->Operation());
        // The one-bit store is preferred where it is possible, even if the target also has the
        // compound operation.
        const int k = (c == C::kOrAssign || c == C::kAndAssign) && value->Op2()->AsConst() != nullptr &&
                              IsWholeStatement(n) && SupportsBitStore(n)
                          ? SingleBit(value)
                          : -1;
        GoIndExprCvm* ind = n->AsIndExpr();
        GoScope* scope = ind != nullptr ? ind->AliasKey() : nullptr;
        GoExprCvm* address = Detached(n->Op1());
        GoExprCvm* result = nullptr;
        // An or with 0x08 stores 1 in the one-bit field at bit 3; an 8-bit and with 0xF7 stores 0
        // there.
        if (k >= 0) {
            result = GoMakerBase::CreateBit(C::kBitAssign, n->Type(), k, 1, address,
                                            GoMakerBase::MakeInt(c == C::kOrAssign ? 1 : 0, n->Type()), scope);
        } else {
            result = new GoIndExprConcreteCvm(c, n->Type(), address, Detached(value->Op2()), scope);
        }
        // The address, and the operand where it is reused, were detached beforehand, so they don't
        // go with the old store.
        delete n->ReplaceBy(result);
        changed_ = true;
    }
}

bool GoCompoundAssignment::IsCandidate(GoExprCvm* n) {
    // Only a static object's own address: the instruction selection takes compound assignments
    // through a pointer (ADD @R15,#72 is no SAM8 instruction) or of a frame variable not yet.
    if (n->Op1() == nullptr || n->Op2() == nullptr || Unwrapped(n->Op1())->AsVarAddr(C::kSymbol) == nullptr ||
        !MatchStore(n))
        return false;
    // Fetched again because MatchStore may have changed the tree. If the target then refuses, the
    // regrouped value stays; it was regrouped only with integer operations that allow it.
    GoExprCvm* value = Unwrapped(n->Op2());
    const int c = GoCompoundOperation(value->Operation());
    if (target_.SupportsTypeOperation(GoOperationToBe(c), 0, n->Type(), n->Op1()->Type())) return true;
    // Without the compound operation, an or or and can still pass as a one-bit store, provided
    // that the value of the assignment isn't used.
    if (!IsWholeStatement(n) || !SupportsBitStore(n) || !IsInteger(n->Type())) return false;
    return (value->Operation() == C::kOr || value->Operation() == C::kAnd) && SingleBit(value) >= 0;
}

// Tells whether the value of n reads the address n stores to, in a position that a compound
// assignment can take over. For integer chains it moves the load there itself; for the rest the
// load has to be the first operand already. The operations it lets through are all known to
// GoCompoundOperation.
bool GoCompoundAssignment::MatchStore(GoExprCvm* n) {
    GoExprCvm* a = Unwrapped(n->Op1());
    GoExprCvm* v = Unwrapped(n->Op2());
    const int op = v->Operation();
    if (v->Op1() == nullptr || v->Op2() == nullptr) return false;
    // These operations can be reordered and regrouped on integers without changing the result.
    // Floating-point values don't allow that, hence the type test on both the store and its value.
    const bool chain = op == C::kAdd || op == C::kMultiply || op == C::kAnd || op == C::kOr || op == C::kXor;
    if (chain && IsInteger(n->Type()) && IsInteger(v->Type())) {
        if (GoExprCvm* load = FindLoad(a, v, op)) {
            auto* parent = load->Parent()->AsExpr();
            // First makes the load the left operand of its own parent: (y + L) + z becomes (L + y)
            // + z, and the loop then turns that into L + (y + z).
            if (parent->Op2() == load) {
                GoExprCvm* other = Detached(parent->Op1());
                Detached(load);
                load->PasteInto(parent, 1);
                other->PasteInto(parent, 2);
            }
            // Bring the load up the chain: c = (L op p) op x becomes L op (p op x).
            while (v->Op1() != load) {
                // Each turn lifts the load one level, reusing nodes b and c, until it sits
                // directly under v. All parts are detached before they are pasted into their new
                // places.
                GoExprCvm* b = load->Parent()->AsExpr();
                GoExprCvm* c = b->Parent()->AsExpr();
                GoExprCvm* p = b->Op1() == load ? b->Op2() : b->Op1();
                GoExprCvm* x = c->Op1() == b ? c->Op2() : c->Op1();
                Detached(p);
                Detached(x);
                Detached(load);
                Detached(b);
                p->PasteInto(b, 1);
                x->PasteInto(b, 2);
                load->PasteInto(c, 1);
                b->PasteInto(c, 2);
                // Two constants brought together are one: x = (x + 3) + 3 adds 6.
                if (p->AsConst() != nullptr && x->AsConst() != nullptr) {
                    // The folder builds its result from new nodes, so b can be deleted together
                    // with the two constants under it.
                    if (GoExprCvm* folded = function_.Constants().Expression(op, b->Type(), p, x))
                        delete b->ReplaceBy(folded);
                }
            }
            return true;
        }
        // A load wrapped in a dependent load isn't seen by the chain search; it is accepted where
        // it stands, as the first operand.
        GoExprCvm* wrapped = v->Op1()->Operation() == C::kDependentLoad ? v->Op1()->Op2() : nullptr;
        if (wrapped != nullptr && FindLoad(a, wrapped, op) == wrapped) return true;
    }
    // Order matters here: x = x - y matches, x = y - x doesn't. Chain operations on types other
    // than integers also end up here and are not regrouped.
    const bool plain = op == C::kSubtract || op == C::kDivide || op == C::kRemainder || op == C::kShiftRight ||
                       op == C::kShiftLeft || op == C::kAddOffset || chain;
    if (!plain) return false;
    GoExprCvm* load = v->Op1();
    return load->Operation() == C::kLoad && load->Op1() != nullptr && load->Op1()->IsSame(a, true);
}
