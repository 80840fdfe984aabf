/*
 * Simplifies integer expressions by tracking which bits matter and which are certain. Visit passes
 * a mask of demanded bits down a statement's tree, and Rewrite improves each node on the way back
 * up. It relies on facts derived from the operands: known holds bits certain to be one, possible
 * those that may be one, and the narrow types are smaller types the value fits. If narrowing is
 * enabled and the target agrees, divisions, truncated operations and comparisons move to such
 * types through Retype. Edits may free nodes, so they clear the cached facts, and callers continue
 * with the returned node.
 */
#include "core/compiler_core/src/optimizer/GoBitSimplifier.h"

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoExprEffects.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoTargetControl.h"

namespace {

using C = GoCvmConstants;
using Facts = GoBitSimplifier::Facts;

// Integer types of at most 32 bits, booleans aside: the types whose bits the pass follows.
quillc::PaIntegerType* IntegerOf(const quillc::PaType* type) {
    if (type == nullptr || PaIsBoolType(type->Underlying())) return nullptr;
    quillc::PaIntegerType* integer = type->Underlying()->AsIntegerType();
    if (integer == nullptr || integer->BitCount() == 0 || integer->BitCount() > 32) return nullptr;
    return integer;
}

unsigned Width(const quillc::PaIntegerType* type) { return type->BitCount(); }

std::uint64_t Mask(unsigned width) { return width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1; }

unsigned BitLength(std::uint64_t value) {
    unsigned n = 0;
    for (; value != 0; value >>= 1) ++n;
    return n;
}

// Sets the highest one bit and all bits below it: 0x14 has length 5 and gives 0x1F, and 0 gives 0.
std::uint64_t LowFill(std::uint64_t value) { return Mask(BitLength(value)); }

// All bits of a node's own type, or every bit for a type the pass does not follow.
std::uint64_t AllOnes(const GoExprCvm* node) {
    const quillc::PaIntegerType* type = node != nullptr ? IntegerOf(node->Type()) : nullptr;
    return type != nullptr ? Mask(Width(type)) : ~std::uint64_t{0};
}

// Answers 0 for a node that is no constant just as for the constant 0, so callers settle first
// which of the two they have.
std::uint64_t ConstantBits(GoExprCvm* node, unsigned width) {
    GoConstCvm* constant = node->AsConst();
    return constant != nullptr ? constant->Value() & Mask(width) : 0;
}

// The narrowest type of the signedness asked for, on the chain of narrower types below
// `from`, whose width is at least `bits`; null when even `from`'s counterpart is too narrow.
quillc::PaIntegerType* Narrowest(quillc::PaIntegerType* from, bool isSigned, unsigned bits) {
    // Walks down while the next type still holds the bits: on a chain of 32, 16 and 8 bits, a need
    // of 9 bits stops at 16. The answer may be as wide as from, so callers that want a gain
    // compare the widths.
    quillc::PaIntegerType* t = isSigned ? from->Signed() : from->Unsigned();
    if (t == nullptr || Width(t) < bits) return nullptr;
    for (quillc::PaIntegerType* lesser = t->NextLesser(); lesser != nullptr; lesser = lesser->NextLesser()) {
        quillc::PaIntegerType* variant = isSigned ? lesser->Signed() : lesser->Unsigned();
        if (variant == nullptr || variant->IsSigned() != isSigned || Width(variant) < bits || Width(variant) == 0)
            break;
        if (Width(variant) < Width(t)) t = variant;
    }
    return t;
}

quillc::PaIntegerType* Narrower(quillc::PaIntegerType* a, quillc::PaIntegerType* b) {
    // Null means that no type is known to fit, so the other candidate wins.
    if (a == nullptr) return b;
    if (b == nullptr) return a;
    return Width(b) < Width(a) ? b : a;
}

quillc::PaIntegerType* WiderOfBoth(quillc::PaIntegerType* a, quillc::PaIntegerType* b) {
    // A common type must hold both values, so one missing candidate leaves none.
    if (a == nullptr || b == nullptr) return nullptr;
    return Width(b) > Width(a) ? b : a;
}

// The bits of a pattern that is the sign extension of its low `bits` bits, for the smallest
// such count.
unsigned SignedBits(std::uint64_t value, unsigned width) {
    // On 8 bits, 0xFF is the extension of its single low bit and gives 1; 0x05 needs a zero sign
    // bit above it and gives 4; 0x80 has no shorter form and gives 8.
    for (unsigned s = 1; s < width; ++s) {
        const std::uint64_t low = value & Mask(s);
        const std::uint64_t extended = (low >> (s - 1)) != 0 ? (low | (Mask(width) & ~Mask(s))) : low;
        if (extended == value) return s;
    }
    return width;
}

bool IsSameType(const quillc::PaType* a, const quillc::PaType* b) {
    return a != nullptr && b != nullptr && a->Underlying() == b->Underlying();
}

bool IsShift(int op) { return op == C::kShiftRight || op == C::kShiftLeft; }

// The count of a shift by a constant below the node's width, or -1.
int ConstantCount(GoExprCvm* shift, unsigned width) {
    // A count at or above the width, which includes a negative one read as unsigned, yields -1,
    // and callers then draw no conclusion from the shift.
    GoConstCvm* count = shift->Op2() != nullptr ? shift->Op2()->AsConst() : nullptr;
    if (count == nullptr || IntegerOf(count->Type()) == nullptr) return -1;
    const std::uint32_t k = count->Value();
    return k < width ? static_cast<int>(k) : -1;
}

// The operations whose value the pass rewrites from facts; every other node only has its
// operands looked at.
bool IsRewritten(int op) {
    // The range tests depend on the numbering of the operations: inserting or moving one between
    // the named ends changes what is covered.
    return op == C::kNegate || op == C::kComplement || (op >= C::kAdd && op <= C::kRemainder) || IsShift(op) ||
           (op >= C::kAnd && op <= C::kXor) || op == C::kConvert;
}

bool IsComparison(int op) { return op >= C::kGreater && op <= C::kNotEqual; }

// Operands of the node's own integer type (a shift's count aside): a difference of pointers
// counts elements, and its operands cannot be truncated in its place.
bool HasOwnTypeOperands(GoExprCvm* e) {
    if (e->Op1() == nullptr || e->Op1()->Type() == nullptr || e->Op1()->Type()->Underlying() != e->Type()->Underlying())
        return false;
    if (e->Op2() == nullptr || IsShift(e->Operation())) return true;
    return e->Op2()->Type() != nullptr && e->Op2()->Type()->Underlying() == e->Type()->Underlying();
}

GoExprCvm* Detached(GoExprCvm* e) { return static_cast<GoExprCvm*>(e->Detach()); }

}  // namespace

// Without narrow, constants, identities and conversions are still simplified; only the moves of
// divisions, truncated operations and comparisons to smaller types are switched off.
GoBitSimplifier::GoBitSimplifier(const GoTargetControl& target, GoFunctionOptimizer& function, bool narrow)
    : target_(target), function_(function), narrow_(narrow) {}

bool GoBitSimplifier::Run(GoCtrlFlow& flow) {
    for (GoBasicBlock* block = flow.FirstBlock(); block != nullptr; block = block->LayoutNext()) {
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) SimplifyRoot(root);
    }
    return changed_;
}

void GoBitSimplifier::SimplifyRoot(GoRootCvm* root) {
    facts_.clear();
    GoExprCvm* e = root->Op1();
    switch (root->Operation()) {
    case C::kJumpIfTrue:
        // The operands are simplified before the comparison is narrowed, because narrowing relies
        // on the facts of their final trees. Only the condition of this jump or of a conditional
        // statement is treated so; a comparison elsewhere just has its operands walked.
        if (e != nullptr && IsComparison(e->Operation())) {
            Walk(e->Op1());
            Walk(e->Op2());
            NarrowComparison(root->Op1());
        } else {
            Walk(e);
        }
        break;
    case C::kSwitch:
    case C::kReturnValue: Walk(e); break;
    case C::kExpressionStatement:
        if (e != nullptr && e->Operation() == C::kConditional && e->Op1() != nullptr &&
            IsComparison(e->Op1()->Operation())) {
            Walk(e->Op1()->Op1());
            Walk(e->Op1()->Op2());
            NarrowComparison(e->Op1());
            Walk(e->Op2());
        } else {
            Walk(e);
        }
        break;
    default: break;
    }
    facts_.clear();
}

// Returns the node that now stands for the expression; the one passed in may have been deleted.
// Bits outside demanded may differ from the original's.
GoExprCvm* GoBitSimplifier::SimplifyExpression(GoExprCvm* expression, std::uint64_t demanded) {
    facts_.clear();
    GoExprCvm* result = Visit(expression, demanded & AllOnes(expression));
    facts_.clear();
    return result;
}

void GoBitSimplifier::Walk(GoExprCvm* e) {
    if (e == nullptr) return;
    // Nothing is known here about how the value is used, so all bits of its type are demanded.
    if (IntegerOf(e->Type()) != nullptr && IsRewritten(e->Operation())) {
        Visit(e, AllOnes(e));
        return;
    }
    // Stores, calls, argument lists, loads, comparisons and what is not an integer: their
    // operands are values of their own.
    GoExprCvm* second = e->Op2();
    Walk(e->Op1());
    Walk(second);
}

GoExprCvm* GoBitSimplifier::Visit(GoExprCvm* e, std::uint64_t demanded) {
    if (e == nullptr) return nullptr;
    const int op = e->Operation();
    quillc::PaIntegerType* type = IntegerOf(e->Type());
    if (type == nullptr || !IsRewritten(op)) {
        GoExprCvm* second = e->Op2();
        Walk(e->Op1());
        Walk(second);
        return e;
    }
    const unsigned width = Width(type);
    const std::uint64_t all = Mask(width);
    const std::uint64_t m = demanded & all;
    // All operand bits are demanded unless a case below shows that fewer suffice. Negation,
    // division, remainder and shifts by a variable count keep this default.
    std::uint64_t first = AllOnes(e->Op1());
    std::uint64_t second = e->Op2() != nullptr ? AllOnes(e->Op2()) : 0;
    GoExprCvm* constant = e->Op2() != nullptr && e->Op2()->AsConst() != nullptr ? e->Op2() : nullptr;
    switch (op) {
    // With only 0x10 demanded of a sum, both operands are asked for 0x1F, since bits 0 to 3 decide
    // the carry into bit 4.
    case C::kAdd:
    case C::kSubtract:
    case C::kMultiply:
        // A carry runs upwards only: the low bits of the result come from the low bits of the
        // operands (a gap in the demanded bits is filled, as a carry crosses it).
        first = LowFill(m);
        second = LowFill(m);
        break;
    case C::kShiftRight:
        if (const int k = ConstantCount(e, width); k >= 0) {
            // Result bit i is operand bit i + k: demanding 0x0F of x >> 4 asks x for 0xF0.
            first = (m << k) & all;
            // An arithmetic shift copies the sign into the top k bits.
            if (type->IsSigned() && (m & (all & ~Mask(width - k > 0 ? width - k - 1 : 0))) != 0)
                first |= std::uint64_t{1} << (width - 1);
        }
        break;
    case C::kShiftLeft:
        if (const int k = ConstantCount(e, width); k >= 0) first = m >> k;
        break;
    case C::kAnd:
        // Where the constant has a zero the result is zero whatever the first operand holds, so
        // 0xFF demanded of x & 0x0F asks x only for 0x0F.
        first = constant != nullptr ? m & ConstantBits(constant, width) : m;
        second = m;
        break;
    case C::kOr:
        // Here a one in the constant settles the result bit, so only the remaining bits are asked
        // for.
        first = constant != nullptr ? m & ~ConstantBits(constant, width) : m;
        second = m;
        break;
    case C::kComplement:
    case C::kXor:
        first = m;
        second = m;
        break;
    case C::kConvert:
        if (quillc::PaIntegerType* source = IntegerOf(e->Op1()->Type())) {
            const unsigned ws = Width(source);
            first = m & Mask(ws);
            // A sign extension's upper bits are copies of the source's sign bit.
            if (ws < width && source->IsSigned() && (m & ~Mask(ws)) != 0) first |= std::uint64_t{1} << (ws - 1);
        }
        break;
    default: break;
    }
    // The operands go first so that Rewrite sees them in their final form. Replacements happen in
    // place, so the returned nodes need not be kept.
    Visit(e->Op1(), first);
    if (e->Op2() != nullptr) Visit(e->Op2(), second);
    return Rewrite(e, m);
}

GoExprCvm* GoBitSimplifier::Rewrite(GoExprCvm* e, std::uint64_t demanded) {
    // Each step may delete the node and return another, so e is taken anew every time. The order
    // matters: the swap lets later rules look for a constant on the right, and a narrowed division
    // comes back under a conversion that the next step examines.
    e = FoldConstants(e);
    if (!IsRewritten(e->Operation()) || IntegerOf(e->Type()) == nullptr) return e;
    const int op = e->Operation();
    // A constant first operand of a commutative operation goes second, where the rules below
    // look for it.
    if ((op == C::kAdd || op == C::kMultiply || op == C::kAnd || op == C::kOr || op == C::kXor) &&
        e->Op1()->AsConst() != nullptr && e->Op2()->AsConst() == nullptr) {
        // Both operands are taken out before either is put back.
        GoExprCvm* a = Detached(e->Op1());
        GoExprCvm* b = Detached(e->Op2());
        b->PasteInto(e, 1);
        a->PasteInto(e, 2);
        facts_.clear();
        changed_ = true;
    }
    e = RemoveIdentity(e, demanded);
    e = FoldChain(e);
    if (narrow_ && (e->Operation() == C::kDivide || e->Operation() == C::kRemainder)) e = NarrowDivision(e);
    if (e->Operation() == C::kConvert) e = SimplifyConversion(e, demanded);
    return ReplaceIfKnown(e, demanded);
}

GoExprCvm* GoBitSimplifier::Replace(GoExprCvm* old, GoExprCvm* replacement) {
    delete old->ReplaceBy(replacement);
    facts_.clear();
    changed_ = true;
    return replacement;
}

GoExprCvm* GoBitSimplifier::FoldConstants(GoExprCvm* e) {
    const int op = e->Operation();
    if (IntegerOf(e->Type()) == nullptr || e->Op1() == nullptr || e->Op1()->AsConst() == nullptr) return e;
    GoExprCvm* folded = nullptr;
    if (op == C::kNegate || op == C::kComplement || (op == C::kConvert && IntegerOf(e->Op1()->Type()) != nullptr))
        folded = function_.Constants().Expression(op, e->Type(), e->Op1(), 0);
    else if (e->Op2() != nullptr && e->Op2()->AsConst() != nullptr && op != C::kConvert && op != C::kNegate &&
             op != C::kComplement && IntegerOf(e->Op2()->Type()) != nullptr)
        folded = function_.Constants().Expression(op, e->Type(), e->Op1(), e->Op2());
    // The evaluator may return null or a tree that is not a constant; such a tree is deleted and e
    // stays as it was.
    if (folded == nullptr) return e;
    if (folded->AsConst() == nullptr) {
        delete folded;
        return e;
    }
    return Replace(e, folded);
}

GoExprCvm* GoBitSimplifier::RemoveIdentity(GoExprCvm* e, std::uint64_t demanded) {
    const int op = e->Operation();
    if (IntegerOf(e->Type()) == nullptr || e->Op1() == nullptr) return e;
    if (IsShift(op)) {
        GoConstCvm* count = e->Op2() != nullptr ? e->Op2()->AsConst() : nullptr;
        if (count != nullptr && count->Value() == 0 && IsSameType(e->Op1()->Type(), e->Type()))
            return Replace(e, Detached(e->Op1()));
        return e;
    }
    if (op != C::kAdd && op != C::kMultiply && op != C::kAnd && op != C::kOr && op != C::kXor) return e;
    // The surviving operand moves into e's place without a conversion, so its type must already be
    // e's.
    if (!IsSameType(e->Op1()->Type(), e->Type()) || !IsSameType(e->Op2()->Type(), e->Type())) return e;
    const std::uint64_t low = LowFill(demanded);
    auto identity = [&](GoExprCvm* t, GoExprCvm* o) {
        // t is the operand to be deleted, so it must have no effect; o is the one that remains.
        if (GoHasEffect(t)) return false;
        const Facts ft = FactsOf(t);
        const Facts fo = FactsOf(o);
        switch (op) {
        // With 0x0F demanded, x + 0x30 is x, because 0x30 has no bit at or below the highest
        // demanded one.
        case C::kAdd: return (ft.possible & low) == 0;
        // t must be fully determined in the low bits and equal to 1 there.
        case C::kMultiply: return ((ft.possible ^ ft.known) & low) == 0 && (ft.known & low) == (1 & low);
        // A demanded bit passes if it is certainly zero in o or certainly one in t: x & 0xFF is x
        // when x can have no bit above 0x7F. The OR case mirrors this.
        case C::kAnd: return ((~fo.possible | ft.known) & demanded) == demanded;
        case C::kOr: return ((~ft.possible | fo.known) & demanded) == demanded;
        default: return (ft.possible & demanded) == 0;
        }
    };
    if (identity(e->Op2(), e->Op1())) return Replace(e, Detached(e->Op1()));
    if (identity(e->Op1(), e->Op2())) return Replace(e, Detached(e->Op2()));
    return e;
}

// Joins the constants of two nested operations of one kind, so (x + 3) + 5 becomes x + 8. The
// listed operations stay associative when they wrap, which is what permits the regrouping.
GoExprCvm* GoBitSimplifier::FoldChain(GoExprCvm* e) {
    const int op = e->Operation();
    if (op != C::kAdd && op != C::kMultiply && op != C::kAnd && op != C::kOr && op != C::kXor) return e;
    GoExprCvm* inner = e->Op1();
    if (e->Op2() == nullptr || e->Op2()->AsConst() == nullptr || inner == nullptr || inner->Operation() != op ||
        inner->Op2() == nullptr || inner->Op2()->AsConst() == nullptr || !IsSameType(inner->Type(), e->Type()) ||
        !IsSameType(inner->Op2()->Type(), e->Type()) || !IsSameType(e->Op2()->Type(), e->Type()))
        return e;
    GoExprCvm* joined = function_.Constants().Expression(op, e->Op2()->Type(), inner->Op2(), e->Op2());
    if (joined == nullptr || joined->AsConst() == nullptr) {
        delete joined;
        return e;
    }
    auto* chain = new GoExprConcreteCvm(op, e->Type(), Detached(inner->Op1()), joined);
    Replace(e, chain);
    // Joining can produce an identity: (x ^ 5) ^ 5 gives x ^ 0 and then x. The caller's demand is
    // not passed in, so all bits count as demanded.
    return RemoveIdentity(chain, AllOnes(chain));
}

// Repeats because dropping an inner conversion can expose another or make the outer one pointless.
// Each further round starts with one conversion fewer, so the loop ends.
GoExprCvm* GoBitSimplifier::SimplifyConversion(GoExprCvm* e, std::uint64_t demanded) {
    for (;;) {
        quillc::PaIntegerType* to = IntegerOf(e->Type());
        GoExprCvm* x = e->Op1();
        quillc::PaIntegerType* from = x != nullptr ? IntegerOf(x->Type()) : nullptr;
        if (to == nullptr || from == nullptr) return e;
        if (IsSameType(e->Type(), x->Type())) return Replace(e, Detached(x));
        // A conversion of a conversion, between integer types only.
        GoExprCvm* y = x->Operation() == C::kConvert ? x->Op1() : nullptr;
        quillc::PaIntegerType* inner = y != nullptr ? IntegerOf(y->Type()) : nullptr;
        if (inner != nullptr) {
            const unsigned wy = Width(inner), wx = Width(from), we = Width(to);
            const bool outerExtends = wx < we, innerExtends = wy < wx;
            bool drop = IsSameType(y->Type(), x->Type());
            // Narrowing or keeping the width: the low bits of x are those y gives them.
            if (wx >= we) drop = true;
            // Extending twice the same way, or a zero extension followed by a sign extension
            // (whose sign bit is then 0).
            if (outerExtends && innerExtends && (from->IsSigned() == inner->IsSigned() || !inner->IsSigned()))
                drop = true;
            // A truncation whose dropped bits the extension after it does not show.
            if (outerExtends && wy > wx && (demanded & ~Mask(wx)) == 0) drop = true;
            // With 0xFF demanded, a 32-bit value taken to 16 bits and back first loses the
            // truncation; if the outer types are the same, the next round then drops the remaining
            // conversion too.
            if (drop) {
                Replace(x, Detached(y));
                continue;
            }
        }
        // A truncated operation is done in the narrower type.
        const int op = x->Operation();
        // The low result bits of these operations depend only on low operand bits, so the operands
        // can be truncated instead of the result. Division, remainder and right shifts let high
        // bits influence low ones and are left out.
        const bool narrows = op == C::kNegate || op == C::kComplement || op == C::kAdd || op == C::kSubtract ||
                             op == C::kMultiply || op == C::kAnd || op == C::kOr || op == C::kXor ||
                             (op == C::kShiftLeft && ConstantCount(x, Width(to)) >= 0);
        if (narrow_ && narrows && HasOwnTypeOperands(x) && Width(from) > Width(to) && target_.AllowsNarrowing(op, to)) {
            // The operation takes the conversion's place, then Retype pushes the narrow type into
            // it: an 8-bit conversion of a + b becomes an 8-bit sum of the two truncated operands.
            GoExprCvm* operation = Detached(x);
            Replace(e, operation);
            return Retype(operation, to);
        }
        return e;
    }
}

// A quotient or remainder of two values that both fit one narrower unsigned type is that
// type's quotient or remainder, zero-extended: both values are non-negative there. (The signed
// candidates of the division rules are left out: a narrow signed quotient of -128 by -1 does not
// fit its type.)
GoExprCvm* GoBitSimplifier::NarrowDivision(GoExprCvm* e) {
    quillc::PaIntegerType* type = IntegerOf(e->Type());
    if (type == nullptr || !HasOwnTypeOperands(e) || GoHasEffect(e)) return e;
    // Operands of at most 200 and 15 both fit 8 unsigned bits, where 200 / 15 is 13 just as in 32
    // bits.
    const Facts a = FactsOf(e->Op1());
    const Facts b = FactsOf(e->Op2());
    quillc::PaIntegerType* narrow = WiderOfBoth(a.narrowUnsigned, b.narrowUnsigned);
    if (narrow == nullptr || Width(narrow) >= Width(type) || !target_.AllowsNarrowing(e->Operation(), narrow)) return e;
    // The empty conversion first takes e's place and then receives e, so the parent keeps a value
    // of the old type.
    auto* widened = new GoExprConcreteCvm(C::kConvert, e->Type(), nullptr, nullptr);
    e->ReplaceBy(widened);
    e->PasteInto(widened, 1);
    Retype(e->Op1(), narrow);
    Retype(e->Op2(), narrow);
    e->SetType(narrow);
    // The value number belonged to the result in the old type, so it is dropped.
    e->SetValueNumber(nullptr);
    facts_.clear();
    changed_ = true;
    return widened;
}

// Yields a node of the given type that holds the low bits of e's value and takes e's place if e is
// attached. The type is pushed down through the operations that allow it, and wrap puts a
// conversion around the rest. Whether the value fits is not checked: callers rely on a truncation
// already present or on facts that prove the fit.
GoExprCvm* GoBitSimplifier::Retype(GoExprCvm* e, quillc::PaIntegerType* type) {
    const int op = e->Operation();
    quillc::PaIntegerType* own = IntegerOf(e->Type());
    auto wrap = [&]() -> GoExprCvm* {
        if (own != nullptr && IsSameType(e->Type(), type)) return e;
        auto* conversion = new GoExprConcreteCvm(C::kConvert, type, nullptr, nullptr);
        // An attached node must give up its place to the conversion before it moves under it; a
        // free one just moves.
        if (e->IsAttached()) {
            e->ReplaceBy(conversion);
            e->PasteInto(conversion, 1);
        } else {
            e->PasteInto(conversion, 1);
        }
        facts_.clear();
        changed_ = true;
        return conversion;
    };
    auto retypeHere = [&](bool both) -> GoExprCvm* {
        Retype(e->Op1(), type);
        if (both) Retype(e->Op2(), type);
        e->SetType(type);
        e->SetValueNumber(nullptr);
        facts_.clear();
        changed_ = true;
        return e;
    };
    if (own == nullptr) return wrap();
    if (op != C::kConvert && op != C::kConstant && !HasOwnTypeOperands(e)) return wrap();
    switch (op) {
    case C::kNegate:
    case C::kComplement: return retypeHere(false);
    case C::kAdd:
    case C::kSubtract:
    case C::kMultiply:
    case C::kAnd:
    case C::kOr:
    case C::kXor: return retypeHere(true);
    case C::kShiftLeft:
        // A count of 12 is valid in 32 bits but not in 8, so such a shift stays wide and its
        // result is converted.
        if (ConstantCount(e, Width(type)) >= 0) return retypeHere(false);
        return wrap();
    case C::kShiftRight: {
        // The bits shifted in from above the narrow type must be those its own shift brings.
        const Facts operand = FactsOf(e->Op1());
        // 0x1F0 >> 4 is 0x1F, but cut to 8 bits first it would be 0xF0 >> 4, that is 0x0F. So the
        // operand must fit the narrow type, and equal signedness keeps the kind of shift.
        quillc::PaIntegerType* fits = type->IsSigned() ? operand.narrowSigned : operand.narrowUnsigned;
        if (ConstantCount(e, Width(type)) >= 0 && own->IsSigned() == type->IsSigned() && fits != nullptr &&
            Width(fits) <= Width(type))
            return retypeHere(false);
        return wrap();
    }
    case C::kConvert: {
        quillc::PaIntegerType* source = IntegerOf(e->Op1()->Type());
        // A conversion from something else, such as a floating-point value, stays whole: going
        // straight to the narrow type could give another result than going through the wide one.
        if (source == nullptr) return wrap();
        if (IsSameType(e->Op1()->Type(), type)) {
            GoExprCvm* operand = Detached(e->Op1());
            if (e->IsAttached())
                Replace(e, operand);
            else
                delete e;
            facts_.clear();
            changed_ = true;
            return operand;
        }
        // Between integers the low bits come from the source in both cases, so the conversion can
        // aim directly at the new type.
        e->SetType(type);
        e->SetValueNumber(nullptr);
        facts_.clear();
        changed_ = true;
        return e;
    }
    case C::kConstant: {
        // In 8 bits 0x1234 folds to 0x34. If no constant comes back, the old one is kept under a
        // conversion.
        GoExprCvm* converted = function_.Constants().Expression(C::kConvert, type, e, 0);
        if (converted == nullptr || converted->AsConst() == nullptr) {
            delete converted;
            return wrap();
        }
        if (e->IsAttached()) return Replace(e, converted);
        delete e;
        return converted;
    }
    default: return wrap();
    }
}

// The bits of possible ^ known are undetermined; if none of them is demanded, the node becomes a
// constant that is exact in the demanded bits and zero elsewhere. With 0xFF demanded, x | 0xFF
// becomes 255. A node with an effect must still be evaluated and stays.
GoExprCvm* GoBitSimplifier::ReplaceIfKnown(GoExprCvm* e, std::uint64_t demanded) {
    if (e->AsConst() != nullptr || IntegerOf(e->Type()) == nullptr || GoHasEffect(e)) return e;
    const Facts f = FactsOf(e);
    if (((f.possible ^ f.known) & demanded) != 0) return e;
    return Replace(e, GoMakerBase::MakeInt(static_cast<std::int64_t>(f.known & demanded), e->Type()));
}

// The comparison's own type is treated as the type its operands are compared in, so it is narrowed
// together with them.
void GoBitSimplifier::NarrowComparison(GoExprCvm* comparison) {
    GoExprCvm* left = comparison->Op1();
    GoExprCvm* right = comparison->Op2();
    if (left == nullptr || right == nullptr || IntegerOf(left->Type()) == nullptr ||
        IntegerOf(right->Type()) == nullptr || IntegerOf(comparison->Type()) == nullptr)
        return;
    const int op = comparison->Operation();
    const Facts a = FactsOf(left);
    const Facts b = FactsOf(right);
    // A bit known to be one on one side and zero on the other decides an equality.
    if ((op == C::kEqual || op == C::kNotEqual) && !GoHasEffect(left) && !GoHasEffect(right) &&
        ((a.known & ~b.possible) != 0 || (b.known & ~a.possible) != 0)) {
        // (x | 1) == (y & ~1) cannot hold, as bit 0 is one on the left and zero on the right. The
        // condition is now constant, which can change the flow, hence the stale mark. Replace has
        // freed left and right, hence the return.
        Replace(comparison, GoMakerBase::MakeInt(op == C::kNotEqual ? 1 : 0, comparison->Type()));
        function_.MarkFlowStale();
        return;
    }
    if (!narrow_) return;
    quillc::PaIntegerType* own = IntegerOf(comparison->Type());
    // Both sides must fit one type, and the narrower of the unsigned and signed choices wins. With
    // limits of 100 and 200, both fit 8 unsigned bits while 200 needs 9 signed ones, so the
    // unsigned type is taken.
    quillc::PaIntegerType* common =
        Narrower(WiderOfBoth(a.narrowUnsigned, b.narrowUnsigned), WiderOfBoth(a.narrowSigned, b.narrowSigned));
    if (common == nullptr || Width(common) >= Width(own)) return;
    // Unsigned patterns zero-extended from the narrow type, or signed ones sign-extended, keep
    // their order there; an unsigned comparison of sign-extended patterns keeps it in the
    // unsigned variant.
    if (!own->IsSigned() && common->IsSigned()) common = common->Unsigned();
    if (common == nullptr || !target_.AllowsNarrowing(op, common)) return;
    Retype(left, common);
    Retype(right, common);
    comparison->SetType(common);
    comparison->SetValueNumber(nullptr);
    facts_.clear();
    changed_ = true;
}

// The facts are handed out by value, so a caller's copy survives when an edit clears the cache.
Facts GoBitSimplifier::FactsOf(GoExprCvm* node) {
    if (auto it = facts_.find(node); it != facts_.end()) return it->second;
    const Facts f = Compute(node);
    facts_[node] = f;
    return f;
}

// Starts with all bits possible and lets the operation's rule tighten that. An operation without a
// rule, multiplication among them, keeps this loose answer.
Facts GoBitSimplifier::Compute(GoExprCvm* node) {
    Facts f;
    quillc::PaIntegerType* type = node != nullptr ? IntegerOf(node->Type()) : nullptr;
    if (type == nullptr) {
        f.possible = ~std::uint64_t{0};
        return f;
    }
    const unsigned width = Width(type);
    const std::uint64_t all = Mask(width);
    f.possible = all;
    const int op = node->Operation();
    // Cuts an operand's facts to this node's width, because those of a type that is not followed
    // span 64 bits.
    auto operand = [&](GoExprCvm* e) {
        Facts o = FactsOf(e);
        o.known &= all;
        o.possible &= all;
        return o;
    };
    const bool sameOperands = node->Op1() != nullptr && IsSameType(node->Op1()->Type(), node->Type()) &&
                              (node->Op2() == nullptr || IsSameType(node->Op2()->Type(), node->Type()));
    switch (op) {
    case C::kConstant:
        f.known = f.possible = ConstantBits(node, width);
        // The signed candidate comes from the pattern: a 32-bit -2 has its top bit set, yet it is
        // the extension of 2 bits.
        f.narrowSigned = Narrowest(type, true, SignedBits(f.known, width));
        break;
    case C::kAnd:
    case C::kOr:
    case C::kXor: {
        if (!sameOperands) break;
        const Facts a = operand(node->Op1());
        const Facts b = operand(node->Op2());
        if (op == C::kAnd) {
            f.known = a.known & b.known;
            f.possible = a.possible & b.possible;
        } else if (op == C::kOr) {
            f.known = a.known | b.known;
            f.possible = a.possible | b.possible;
        } else {
            // A result bit is certainly one when one side is known one and the other known zero,
            // and certainly zero when both sides are known and equal.
            f.known = (a.known & ~b.possible) | (b.known & ~a.possible);
            f.possible = (a.possible & ~b.known) | (b.possible & ~a.known);
        }
        // Bitwise operations on two sign extensions, or on two zero extensions, give another of
        // the same kind, so the wider of the two types still fits.
        f.narrowSigned = WiderOfBoth(a.narrowSigned, b.narrowSigned);
        f.narrowUnsigned = WiderOfBoth(a.narrowUnsigned, b.narrowUnsigned);
        break;
    }
    case C::kComplement: {
        if (!sameOperands) break;
        const Facts a = operand(node->Op1());
        // Complement swaps certain ones with certain zeros. A sign-extended pattern stays one, but
        // leading zeros become ones, so the unsigned candidate is not carried over.
        f.known = ~a.possible & all;
        f.possible = ~a.known & all;
        f.narrowSigned = a.narrowSigned;
        break;
    }
    case C::kShiftRight:
    case C::kShiftLeft: {
        const int k = ConstantCount(node, width);
        if (k < 0 || !IsSameType(node->Op1()->Type(), node->Type())) break;
        const Facts a = operand(node->Op1());
        // A left shift can push bits beyond the operand's narrow types, so neither is inherited.
        if (op == C::kShiftLeft) {
            f.known = (a.known << k) & all;
            f.possible = (a.possible << k) & all;
            break;
        }
        f.known = a.known >> k;
        f.possible = a.possible >> k;
        if (type->IsSigned()) {
            // The sign is copied into the bits the shift empties.
            const std::uint64_t top = all & ~Mask(width - k), sign = std::uint64_t{1} << (width - 1);
            // On 8 bits with k at 3, top is 0xE0; it becomes possible with the operand's sign bit,
            // and known if that bit is known.
            if ((a.possible & sign) != 0) f.possible |= top;
            if ((a.known & sign) != 0) f.known |= top;
            f.narrowSigned = a.narrowSigned;
        }
        f.narrowUnsigned = a.narrowUnsigned;
        break;
    }
    case C::kAdd: {
        if (!sameOperands) break;
        const Facts a = operand(node->Op1());
        const Facts b = operand(node->Op2());
        // Take (x & 0xF0) + 3 on 8 bits. unknown is 0xF0, its lowest bit is 0x10, and exact is
        // 0x0F; sum is 3, so known is 3. highest is 0xF3, which fills to 0xFF and leaves 0xF0
        // outside exact, so possible is 0xF3.
        const std::uint64_t unknown = (a.possible ^ a.known) | (b.possible ^ b.known);
        // Below the lowest undetermined bit the sum is exact; above, no higher than the sum of
        // the largest values.
        const std::uint64_t exact = unknown == 0 ? all : ((unknown & (~unknown + 1)) - 1);
        const std::uint64_t sum = (a.known + b.known) & all;
        f.known = sum & exact;
        // Both terms have at most 32 bits, so this 64-bit sum cannot overflow. A result above all
        // means the node's own sum may wrap, and then any bit outside exact is possible.
        const std::uint64_t highest = a.possible + b.possible;
        f.possible = (sum & exact) | ((highest > all ? all : LowFill(highest)) & ~exact);
        break;
    }
    case C::kConvert: {
        quillc::PaIntegerType* source = IntegerOf(node->Op1()->Type());
        if (source == nullptr) break;
        const unsigned ws = Width(source);
        Facts a = FactsOf(node->Op1());
        a.known &= Mask(ws);
        a.possible &= Mask(ws);
        if (ws >= width) {
            f.known = a.known & all;
            f.possible = a.possible & all;
            if (ws == width) {
                f.narrowSigned = a.narrowSigned;
                f.narrowUnsigned = a.narrowUnsigned;
            } else {
                // A candidate wider than the new type says nothing useful once the upper bits are
                // cut off, so it is dropped.
                if (a.narrowSigned != nullptr && Width(a.narrowSigned) <= width) f.narrowSigned = a.narrowSigned;
                if (a.narrowUnsigned != nullptr && Width(a.narrowUnsigned) <= width)
                    f.narrowUnsigned = a.narrowUnsigned;
            }
        } else if (source->IsSigned()) {
            const std::uint64_t sign = std::uint64_t{1} << (ws - 1), high = all & ~Mask(ws);
            // From 8 to 16 bits, an operand of at most 0x7F leaves the upper bits zero, and one
            // whose bit 0x80 is known makes them ones.
            f.known = a.known | ((a.known & sign) != 0 ? high : 0);
            f.possible = a.possible | ((a.possible & sign) != 0 ? high : 0);
            // The value was extended from the source type, so that type is itself a candidate when
            // nothing narrower is known.
            f.narrowSigned = a.narrowSigned != nullptr ? a.narrowSigned : source;
        } else {
            f.known = a.known;
            f.possible = a.possible;
            f.narrowUnsigned = a.narrowUnsigned != nullptr ? a.narrowUnsigned : source;
        }
        break;
    }
    default: break;
    }
    // The possible bits bound both narrow types: a pattern with nothing above bit n - 1 is an
    // n-bit unsigned value and an (n + 1)-bit signed one.
    const unsigned length = BitLength(f.possible);
    f.narrowUnsigned = Narrower(f.narrowUnsigned, Narrowest(type, false, length));
    if (length < width) f.narrowSigned = Narrower(f.narrowSigned, Narrowest(type, true, length + 1));
    if (op == C::kConstant) f.narrowUnsigned = Narrower(f.narrowUnsigned, Narrowest(type, false, length));
    return f;
}
