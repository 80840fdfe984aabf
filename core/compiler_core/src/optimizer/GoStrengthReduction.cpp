/*
 * Replaces expressions that grow by a constant in each round of a loop with variables that are
 * stepped by addition. Run checks that the loop qualifies, and Optimize then works in two phases.
 * First, Collect walks the loop's statements and sorts linear expressions into groups whose
 * members differ by constants, using IsLinear and Difference. Then Reduce gives each group a
 * temporary: set ahead of the loop, stepped behind the induction update and read in place of each
 * member. Collecting everything before anything is rewritten keeps the tests working on the loop's
 * original expressions.
 */
#include "core/compiler_core/src/optimizer/GoStrengthReduction.h"

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopSupport.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

// The switch that lets the loop counter test the loop's end on a stepped variable.
constexpr int kPointerCounter = 14;

// The new variable holds a value and does not live where the expression's operand lived, so the
// memory attribute must not carry over to it. A null type passes through.
quillc::PaType* Plain(quillc::PaType* type) {
    return type != nullptr && type->HasMemoryAttribute() ? type->WithoutMemoryAttribute() : type;
}

bool IsInteger(const GoExprCvm* e) { return e->Type() != nullptr && GoIntegerRange(e->Type()).has_value(); }

bool SameType(const quillc::PaType* a, const quillc::PaType* b) {
    return a == b || (a != nullptr && b != nullptr && a->Equals(*b));
}

bool IsPointer(const GoExprCvm* e) { return e->Type() != nullptr && e->Type()->AsPointerType() != nullptr; }

// Arithmetic below the promoted width (what the bit simplifier narrows to) and a narrowing
// conversion wrap within the loop's rounds: their values are no linear function of the round.
bool Wraps(const GoExprCvm* e) {
    const quillc::PaScalarType* scalar = e->Type() != nullptr ? e->Type()->Underlying()->AsScalarType() : nullptr;
    const quillc::PaScalarType* promoted = scalar != nullptr ? scalar->PromotedType() : nullptr;
    return scalar != nullptr && promoted != nullptr && promoted->BitCount() > scalar->BitCount();
}

// A type that is not a data type counts as narrowing, so that IsLinear refuses what it cannot
// measure. Equal sizes do not narrow.
bool Narrows(const GoExprCvm* conversion) {
    const auto* to = conversion->Type()->AsDataType();
    const auto* from = conversion->Op1()->Type()->AsDataType();
    return to == nullptr || from == nullptr || to->Size() < from->Size();
}

// Searches the whole tree for the variable's address. A load has that address below it, so plain
// reads are found as well.
bool NamesVariable(GoExprCvm* expression, const GoVar* variable) {
    if (GoVarAddrCvm* address = expression->AsVarAddr()) return address->Variable() == variable;
    return (expression->Op1() != nullptr && NamesVariable(expression->Op1(), variable)) ||
           (expression->Op2() != nullptr && NamesVariable(expression->Op2(), variable));
}

// Only builds the statement and notes its block; the caller still has to link it into that block's
// list.
GoRootCvm* Statement(GoExprCvm* expression, GoBasicBlock* owner) {
    auto* root = new GoRootExprConcreteCvm(C::kExpressionStatement, expression);
    root->SetOwner(owner);
    return root;
}

GoExprCvm* Copy(GoExprCvm* e, GoMakerBase& maker) { return static_cast<GoExprCvm*>(e->Accept(maker)); }

// Products in the ring of the expression's width: the width is applied when the constant is made.
std::int64_t Times(std::int64_t a, std::int64_t b) {
    // Multiplying as unsigned lets the product wrap, where signed overflow would be undefined
    // behaviour.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// The offset type of the innermost address step of a linear address.
quillc::PaType* OffsetType(GoExprCvm* e) {
    // For (a + i * 4) + 8 the walk passes the outer step and answers the type of i * 4. An
    // expression that is not an address step gives null, which makes Reduce give up on a pointer
    // group.
    while (e != nullptr && e->Operation() == C::kAddOffset) {
        if (!IsPointer(e->Op1()) || e->Op1()->Operation() != C::kAddOffset) return e->Op2()->Type();
        e = e->Op1();
    }
    return nullptr;
}

}  // namespace

bool GoStrengthReduction::Run(GoLoopInfo& info, GoFunctionOptimizer& function, GoRootCvm* insertionPoint) {
    // The variable steps from its first value to its last without wrapping: the count is known,
    // as a constant or as an expression of the loop's start.
    const bool counted = (info.HasExactCount() && info.InductionVariable() != nullptr) ||
                         (info.HasCountExpression() && info.CountVariable() != nullptr);
    // Without a count, a signed variable of int's width or more: its arithmetic never wraps.
    if (insertionPoint == nullptr || !function.Options().ForSpeed() || !info.IsAnalyzable() ||
        (!counted && info.SteppedVariable() == nullptr) || info.InductionUpdate() == nullptr)
        return false;
    GoStrengthReduction pass(info, function, insertionPoint);
    return pass.Optimize();
}

GoStrengthReduction::GoStrengthReduction(GoLoopInfo& info, GoFunctionOptimizer& function, GoRootCvm* insertionPoint)
    : info_(info), function_(function), insertionPoint_(insertionPoint) {}

// The order matters: a variable with a constant count comes first, then one with a count
// expression, and the merely stepped variable is the last resort. IsLinear measures factors
// against this choice, so it must not change during a run.
const GoVar* GoStrengthReduction::Variable() const {
    if (info_.InductionVariable() != nullptr) return info_.InductionVariable();
    return info_.CountVariable() != nullptr ? info_.CountVariable() : info_.SteppedVariable();
}

// Works bottom-up: each case asks for the operand's factor and adjusts it. For a + (i * 4 + 8),
// the product gives 4, adding 8 keeps it, and so does adding the invariant base a, so the address
// grows by 4 when i grows by 1. The factor is written only when the answer is true.
bool GoStrengthReduction::IsLinear(GoExprCvm* e, std::int64_t& factor, const quillc::PaType* offset) const {
    const GoVar* variable = Variable();
    if (e == nullptr) return false;
    const auto invariant = [&](GoExprCvm* x) {
        return x != nullptr && info_.IsInvariant(x) && !NamesVariable(x, variable);
    };
    std::int64_t inner = 0;
    const bool offsetType =
        offset != nullptr && e->Type() != nullptr && e->Type()->Underlying() == offset->Underlying();
    const auto wraps = [&] { return !offsetType && Wraps(e); };
    switch (e->Operation()) {
    case C::kLoad: {
        GoVarAddrCvm* address = GoDirectVariable(e);
        // A read of another size would see only part of the variable, or more than it, and need
        // not grow along with it.
        if (address == nullptr || address->Variable() != variable || !IsInteger(e) ||
            !GoSameSize(e->Type(), variable->Type()))
            return false;
        factor = 1;
        return true;
    }
    case C::kConvert:
        if (!IsInteger(e) || !IsInteger(e->Op1()) || (!offsetType && Narrows(e)) || !IsLinear(e->Op1(), inner, offset))
            return false;
        factor = inner;
        return true;
    case C::kNegate:
        if (!IsInteger(e) || wraps() || !IsLinear(e->Op1(), inner, offset)) return false;
        factor = Times(inner, -1);
        return true;
    case C::kMultiply: {
        if (!IsInteger(e) || wraps()) return false;
        // The constant may stand on either side. With two constants the other operand is no linear
        // expression, so the product is refused.
        GoExprCvm* constant = e->Op2()->AsConst() != nullptr ? e->Op2() : e->Op1();
        GoExprCvm* other = constant == e->Op2() ? e->Op1() : e->Op2();
        const auto value = constant->AsConst() != nullptr ? GoIntegerValue(constant->AsConst()) : std::nullopt;
        if (!value || !IsLinear(other, inner, offset)) return false;
        factor = Times(inner, *value);
        return true;
    }
    case C::kShiftLeft: {
        GoConstCvm* amount = e->Op2()->AsConst();
        // A missing or unreadable amount becomes -1 and fails the range test. An accepted one acts
        // as a product: i << 3 has factor 8.
        const std::int64_t shift = amount != nullptr ? GoIntegerValue(amount).value_or(-1) : -1;
        if (!IsInteger(e) || wraps() || shift < 0 || shift >= 32 || !IsLinear(e->Op1(), inner, offset)) return false;
        factor = Times(inner, std::int64_t{1} << shift);
        return true;
    }
    case C::kAdd:
    case C::kSubtract:
        if (!IsInteger(e) || wraps()) return false;
        // Exactly one side may depend on the variable, so i + i is refused even though it is
        // linear. The side matters for a subtraction: i - n keeps the factor, n - i negates it.
        if (IsLinear(e->Op1(), inner, offset) && invariant(e->Op2())) {
            factor = inner;
            return true;
        }
        if (IsLinear(e->Op2(), inner, offset) && invariant(e->Op1())) {
            factor = e->Operation() == C::kSubtract ? Times(inner, -1) : inner;
            return true;
        }
        return false;
    case C::kAddOffset:
        // An element's address: a base the loop keeps plus a linear offset, or a linear address
        // plus a constant offset.
        if (!IsPointer(e)) return false;
        // Passing the offset's own type down lifts the wrapping and narrowing tests for arithmetic
        // done in that type. Outside an address those tests stay in force.
        if (invariant(e->Op1()) && IsInteger(e->Op2()) && IsLinear(e->Op2(), inner, e->Op2()->Type())) {
            factor = inner;
            return true;
        }
        if (IsPointer(e->Op1()) && IsLinear(e->Op1(), inner) && invariant(e->Op2())) {
            factor = inner;
            return true;
        }
        return false;
    default: return false;
    }
}

// Compares the two trees from the top down and answers b minus a. No answer means only that no
// constant distance was found, in which case Collect starts a separate group.
std::optional<std::int64_t> GoStrengthReduction::Difference(GoExprCvm* a, GoExprCvm* b) const {
    if (a->IsSame(b, true)) return 0;
    if (!SameType(a->Type(), b->Type())) return std::nullopt;
    // A constant added on either side, in the type of the sum.
    const auto added = [](GoExprCvm* e, GoExprCvm*& rest) -> std::optional<std::int64_t> {
        const int op = e->Operation();
        GoConstCvm* constant = e->Op2() != nullptr ? e->Op2()->AsConst() : nullptr;
        if ((op != C::kAdd && op != C::kSubtract) || constant == nullptr || !IsInteger(e) ||
            !SameType(e->Type(), e->Op1()->Type()))
            return std::nullopt;
        const auto value = GoIntegerValue(constant);
        if (!value) return std::nullopt;
        rest = e->Op1();
        return op == C::kAdd ? *value : -*value;
    };
    GoExprCvm* restA = a;
    GoExprCvm* restB = b;
    const std::optional<std::int64_t> addedA = added(a, restA);
    const std::optional<std::int64_t> addedB = added(b, restB);
    // One side without a constant counts as adding 0. For a = x + 1 and b = x + 3 the rests are
    // equal, so the result is 0 + 3 - 1 = 2. At least one tree gets smaller here, so the recursion
    // ends.
    if (addedA || addedB) {
        const std::optional<std::int64_t> inner = Difference(restA, restB);
        if (!inner) return std::nullopt;
        return *inner + addedB.value_or(0) - addedA.value_or(0);
    }
    if (a->Operation() != b->Operation() || a->Op1() == nullptr || b->Op1() == nullptr) return std::nullopt;
    switch (a->Operation()) {
    case C::kConvert: {
        // Narrowing keeps differences modulo the width; widening only when there is none.
        const std::optional<std::int64_t> inner = Difference(a->Op1(), b->Op1());
        if (!inner || !IsInteger(a) || !IsInteger(a->Op1())) return std::nullopt;
        const auto* to = a->Type()->AsDataType();
        const auto* from = a->Op1()->Type()->AsDataType();
        if (*inner != 0 && (to == nullptr || from == nullptr || to->Size() > from->Size())) return std::nullopt;
        return inner;
    }
    case C::kMultiply:
    case C::kShiftLeft: {
        // A distance below the product is scaled by the common constant: (i + 1) * 4 and (i + 3) *
        // 4 are 2 * 4 = 8 apart. Only a constant on the right is recognised here, so products
        // written the other way round share a group only when they are the same.
        GoConstCvm* ka = a->Op2()->AsConst();
        GoConstCvm* kb = b->Op2()->AsConst();
        if (ka == nullptr || kb == nullptr || !ka->IsSame(kb, true)) return std::nullopt;
        const auto factor = GoIntegerValue(ka);
        const std::optional<std::int64_t> inner = Difference(a->Op1(), b->Op1());
        if (!factor || !inner) return std::nullopt;
        if (a->Operation() == C::kMultiply) return Times(*inner, *factor);
        if (*factor < 0 || *factor >= 32) return std::nullopt;
        return Times(*inner, std::int64_t{1} << *factor);
    }
    case C::kAddOffset:
        // Either the bases agree and the offsets are compared, or the offsets agree and the bases
        // are. If both differ, no distance is found.
        if (a->Op1()->IsSame(b->Op1(), true)) return Difference(a->Op2(), b->Op2());
        if (a->Op2()->IsSame(b->Op2(), true)) return Difference(a->Op1(), b->Op1());
        return std::nullopt;
    default: return std::nullopt;
    }
}

// Takes the largest linear expression on each path and does not look inside it. Members therefore
// never contain one another, and Reduce can replace one without destroying another.
void GoStrengthReduction::Collect(GoExprCvm* e) {
    if (e == nullptr) return;
    std::int64_t factor = 0;
    if (IsLinear(e, factor)) {
        // Small forms (i + 1, a product of a plain read) cost no more than their variable would.
        const int nodes = e->NodeCount();
        if (nodes < 4 || (nodes == 4 && e->Operation() != C::kAddOffset)) return;
        // The first group at a constant distance takes the expression. A new group's shape is its
        // own first member with offset 0, and later offsets are measured from it.
        for (Group& group : groups_) {
            if (const std::optional<std::int64_t> offset = Difference(group.shape, e)) {
                group.members.push_back({e, *offset});
                return;
            }
        }
        groups_.push_back({e, {{e, 0}}});
        return;
    }
    Collect(e->Op1());
    Collect(e->Op2());
}

bool GoStrengthReduction::Optimize() {
    GoRootCvm* update = info_.InductionUpdate();
    for (GoBasicBlock* block : info_.Blocks()) {
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
            const int op = root->Operation();
            // The induction update has to stay as it is, since the new variables step in time with
            // it.
            if (root == update || (op != C::kJumpIfTrue && op != C::kExpressionStatement && op != C::kReturnValue))
                continue;
            Collect(root->AsRootExpr()->Expression());
        }
    }
    bool changed = false;
    for (const Group& group : groups_) {
        std::int64_t factor = 0;
        // Groups do not store their factor, so it is worked out again from the shape, which is
        // still in its original form until its own group is reduced.
        if (IsLinear(group.shape, factor)) changed |= Reduce(group, factor);
    }
    if (changed) function_.MarkFlowStale();
    return changed;
}

void GoStrengthReduction::LeaveCounter(GoVarAddrCvm* variable, quillc::PaType* type, quillc::PaType* offsetType,
                                       std::int64_t delta) {
    // The exit test sees the variable before its update in the round (the first value) or after
    // it: the new variable has stepped as many times, the count or one more.
    const bool afterUpdate = info_.FirstTested() != info_.InitialValue();
    // With a count of 10 and a delta of 4, the distance below is 40 when the test comes before the
    // update and 44 when it comes after.
    const std::uint64_t rounds = info_.ExactCount() + (afterUpdate ? 1 : 0);
    const quillc::PaType* valueType = offsetType != nullptr ? offsetType : type;
    const auto range = GoIntegerRange(valueType);
    const auto width = GoScalarRange(type);
    const std::int64_t magnitude = delta < 0 ? -delta : delta;
    // The final value must be reached first after that many steps: the distance stays below the
    // variable's modulus, and it must be a value of the type the step is added in.
    if (!range || !width || rounds == 0 || magnitude == 0 ||
        rounds > static_cast<std::uint64_t>(width->second - width->first) / static_cast<std::uint64_t>(magnitude))
        return;
    const std::int64_t distance = static_cast<std::int64_t>(rounds) * delta;
    if (distance < range->first || distance > range->second) return;
    GoSimpleMaker& maker = function_.Maker();
    GoVarAddrCvm* final = maker.MakeTemporary(type);
    quillc::PaType* stored = variable->Variable()->Type();
    GoExprCvm* start = GoMakerBase::MakeLoad(stored, Copy(variable, maker), nullptr);
    GoExprCvm* end = offsetType != nullptr
                         ? static_cast<GoExprCvm*>(new GoExprConcreteCvm(
                               C::kAddOffset, type, start, GoConstEval::MakeIntConstant(distance, offsetType)))
                         : new GoExprConcreteCvm(C::kAdd, type, start, GoConstEval::MakeIntConstant(distance, type));
    GoBasicBlock* preheader = insertionPoint_->Owner();
    // Linked after Reduce has linked the variable's own first store at the same point. The order
    // must stay, because the end value is computed from the start value that store leaves.
    preheader->Statements().Link(insertionPoint_,
                                 Statement(GoMakerBase::MakeStore(type, Copy(final, maker), end, nullptr), preheader));
    info_.SetCounter(GoMakerBase::MakeLoad(stored, Copy(variable, maker), nullptr),
                     GoMakerBase::MakeLoad(final->Variable()->Type(), Copy(final, maker), nullptr));
    delete final;
}

bool GoStrengthReduction::Reduce(const Group& group, std::int64_t factor) {
    GoExprCvm* shape = group.shape;
    quillc::PaType* type = Plain(shape->Type());
    // The change per round: with factor 4 and an induction step of 2 the variable advances by 8.
    const std::int64_t delta = Times(factor, info_.Step());
    GoExprCvm* increment = nullptr;
    GoSimpleMaker& maker = function_.Maker();
    GoVarAddrCvm* variable = maker.MakeTemporary(type);
    quillc::PaType* stored = variable->Variable()->Type();
    GoExprCvm* current = GoMakerBase::MakeLoad(stored, Copy(variable, maker), nullptr);
    quillc::PaType* offsetType = nullptr;
    if (IsPointer(shape)) {
        // An address steps by bytes in its offset type, which must hold the step and the
        // members' offsets as they are.
        offsetType = OffsetType(shape);
        const auto range = offsetType != nullptr ? GoIntegerRange(offsetType) : std::nullopt;
        const auto fits = [&](std::int64_t value) { return range && value >= range->first && value <= range->second; };
        bool fit = fits(delta);
        for (const Member& member : group.members) fit = fit && fits(member.offset);
        // Nothing is linked into the function so far, so the unused nodes are simply deleted and
        // the group's expressions stay as they were.
        if (!fit) {
            delete current;
            delete variable;
            return false;
        }
        increment =
            new GoExprConcreteCvm(C::kAddOffset, type, current, GoConstEval::MakeIntConstant(delta, offsetType));
    } else {
        increment = new GoExprConcreteCvm(C::kAdd, type, current, GoConstEval::MakeIntConstant(delta, type));
    }

    // Ahead of the loop the expression reads the induction variable's first value.
    GoBasicBlock* preheader = insertionPoint_->Owner();
    // The shape is the first member's own tree, so it must be copied here, before the loop at the
    // end replaces that member.
    preheader->Statements().Link(
        insertionPoint_,
        Statement(GoMakerBase::MakeStore(type, Copy(variable, maker), Copy(shape, maker), nullptr), preheader));
    if (function_.Options().IsPassEnabled(kPointerCounter) && info_.HasExactCount())
        LeaveCounter(variable, type, offsetType, delta);
    GoRootCvm* update = info_.InductionUpdate();
    GoBasicBlock* block = update->Owner();
    GoRootCvm* step = Statement(GoMakerBase::MakeStore(type, Copy(variable, maker), increment, nullptr), block);
    GoRootCvm* next = update->RawNext();
    // The last statement has no successor in its block to link ahead of, so the step is appended
    // instead. Steps of several groups may stand in any order, as each reads only its own
    // variable.
    if (update == block->Statements().Last()) {
        block->Statements().AddLast(step);
    } else {
        block->Statements().Link(next, step);
    }
    // If the shape is the address of a[i] with 4-byte elements, a member for a[i + 1] has offset 4
    // and becomes the variable plus 4. A member with offset 0 is a plain read.
    for (const Member& member : group.members) {
        GoExprCvm* read = GoMakerBase::MakeLoad(stored, Copy(variable, maker), nullptr);
        if (member.offset != 0 && offsetType != nullptr)
            read = new GoExprConcreteCvm(C::kAddOffset, type, read,
                                         GoConstEval::MakeIntConstant(member.offset, offsetType));
        else if (member.offset != 0)
            read = new GoExprConcreteCvm(C::kAdd, type, read, GoConstEval::MakeIntConstant(member.offset, type));
        member.expression->ReplaceBy(read);
        GoLoopTempList::Push(member.expression);
    }
    // This node served only as a pattern for the copies above; the statements hold their own.
    delete variable;
    return true;
}
