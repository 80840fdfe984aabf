/*
 * Folds operations on constant nodes and gathers the small helpers on masks, operation codes and
 * types that the optimizer shares. Both Expression overloads compute on SsValue, look at the
 * status the arithmetic leaves behind, and answer either a new constant or, when the status
 * forbids folding, the same operation over copies of its operands. The operands themselves are
 * neither changed nor taken over, so the caller still has to dispose of them. An operand that
 * isn't a constant is an internal error.
 */
#include "core/compiler_core/src/optimizer/GoConstEval.h"

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/ir/PaTypeToOther.h"

namespace {

// Conditions that can stop a fold. Whether they do depends on the types as well, as each overload
// decides for itself.
constexpr SsWord kRefusingStatus = SsStatus::Overflow | SsStatus::DivideByZero | SsStatus::Invalid;

bool HasIntegerPart(const quillc::PaType* type) { return type != nullptr && type->AsIntegerType() != nullptr; }

// The maker visits the node and answers its copy, so the original can be deleted independently.
GoExprCvm* CopyOf(GoExprCvm* node, GoMakerBase* maker) { return static_cast<GoExprCvm*>(node->Accept(*maker)); }

}  // namespace

GoConstCvm* GoConstEval::MakeIntConstant(std::int64_t value, quillc::PaType* type) {
    return GoMakerBase::MakeInt(value, type);
}

GoConstCvm* GoConstEval::MakeConstant(const SsValue& value, quillc::PaType* type) { return new GoConstCvm(value, type); }

GoConstCvm* GoConstEval::Negated(GoConstCvm* c) { return new GoConstCvm(c->Constant().Negate(), c->Type()); }

// Counts up a local copy of the value; the node c stays as it was.
GoConstCvm* GoConstEval::Increment(GoConstCvm* c) {
    SsValue v = c->Constant();
    v.Increment();
    return new GoConstCvm(v, c->Type());
}

GoConstCvm* GoConstEval::Decrement(GoConstCvm* c) {
    SsValue v = c->Constant();
    v.Decrement();
    return new GoConstCvm(v, c->Type());
}

// Folds one operand. The bit position is read only for the sign extension.
GoExprCvm* GoConstEval::Expression(int operation, quillc::PaType* type, GoExprCvm* operand, int bitPosition) {
    GoConstCvm* x = operand != nullptr ? operand->AsConst() : nullptr;
    if (x == nullptr) {
        GoInternalError("GoConstEval::Expression", "bad operator");
        return nullptr;
    }
    SsValue result(type->SsType());
    switch (operation) {
    case GoCvmConstants::kNegate:
        result = x->Constant().Negate();
        break;
    case GoCvmConstants::kComplement:
        result = x->Constant().Complement();
        break;
    case GoCvmConstants::kConvert:
        // Nothing can be computed for void, so the constant is answered as a copy with its own
        // type.
        if (type->AsVoidType() != nullptr)
            return CopyOf(x, maker_);
        result = x->Constant().CastTo(type->SsType());
        break;
    case GoCvmConstants::kSignExtend:
        result = x->Constant().SignExtend(static_cast<unsigned>(bitPosition));
        break;
    default:
        GoInternalError("GoConstEval::Expression", "bad operator");
        break;
    }
    // Between integer types an overflow doesn't prevent the fold. As soon as one side is something
    // else, such as a floating-point type, the operation is left in the tree.
    if ((result.Status() & kRefusingStatus) != 0 && (!HasIntegerPart(x->Type()) || !HasIntegerPart(type))) {
        if (operation == GoCvmConstants::kConvert)
            return new GoExprConcreteCvm(GoCvmConstants::kConvert, type, CopyOf(x, maker_), nullptr);
        return new GoExprConcreteCvm(operation, type, CopyOf(x, maker_), nullptr);
    }
    return new GoConstCvm(result, type);
}

GoExprCvm* GoConstEval::Expression(int operation, quillc::PaType* type, GoExprCvm* leftNode, GoExprCvm* rightNode) {
    GoConstCvm* l = leftNode != nullptr ? leftNode->AsConst() : nullptr;
    GoConstCvm* r = rightNode != nullptr ? rightNode->AsConst() : nullptr;
    if (l == nullptr || r == nullptr) {
        GoInternalError("GoConstEval::Expression", "bad operator");
        return nullptr;
    }
    const SsValue& L = l->Constant();
    // The right constant is brought to the left one's type first, so the left operand determines
    // the arithmetic, for shift counts and address offsets too.
    SsValue R = L.Converted(r->Constant());
    SsValue result = L;
    switch (operation) {
    case GoCvmConstants::kAdd:
    case GoCvmConstants::kAddOffset:
        result = L + R;
        break;
    case GoCvmConstants::kSubtract:
        result = L - R;
        break;
    case GoCvmConstants::kMultiply:
        result = L * R;
        break;
    case GoCvmConstants::kDivide:
        result = L / R;
        break;
    case GoCvmConstants::kRemainder:
        result = L % R;
        break;
    case GoCvmConstants::kShiftRight:
        result = L >> R;
        break;
    case GoCvmConstants::kShiftLeft:
        result = L << R;
        break;
    case GoCvmConstants::kAnd:
        result = L & R;
        break;
    case GoCvmConstants::kOr:
        result = L | R;
        break;
    case GoCvmConstants::kXor:
        result = L ^ R;
        break;
    case GoCvmConstants::kLess:
        // Comparisons answer 1 or 0 at once and skip the status test and value numbering below.
        // Only these four codes are folded; another comparison ends in the default branch.
        return MakeIntConstant(L < R ? 1 : 0, type);
    case GoCvmConstants::kGreaterEqual:
        return MakeIntConstant(L >= R ? 1 : 0, type);
    case GoCvmConstants::kEqual:
        return MakeIntConstant(L == R ? 1 : 0, type);
    case GoCvmConstants::kNotEqual:
        return MakeIntConstant(L != R ? 1 : 0, type);
    default:
        GoInternalError("GoConstEval::Expression", "bad operator");
        break;
    }
    const SsWord status = result.Status();
    // A division by zero is refused even for integers: 5 / 0 stays a division. An integer overflow
    // is folded, while for other types any of the three conditions refuses.
    if ((status & kRefusingStatus) != 0 && (!HasIntegerPart(type) || (status & SsStatus::DivideByZero) != 0))
        return new GoExprConcreteCvm(operation, type, CopyOf(l, maker_), CopyOf(r, maker_));
    SsValue value(type->SsType());
    // The status was taken before this cast, so what the conversion to the result type does to the
    // value has no part in the refusal.
    value.CastAssign(result);
    auto* folded = new GoConstCvm(value, type);
    // A result equal to an operand keeps that operand's value number: 7 + 0 takes it from the
    // left, and 0 + 7 from the right if both operands have the same type.
    if (value.Type() == L.Type() && value == L)
        folded->SetValueNumber(l->ValueNumber());
    else if (l->Type() == r->Type() && value.Type() == r->Constant().Type() && value == r->Constant())
        folded->SetValueNumber(r->ValueNumber());
    return folded;
}

bool GoConstEval::IsOne(GoConstCvm* c) { return c->Constant() == SsValue(c->Constant().Type(), 1); }

// The sign test keeps out types in which -1 isn't negative, such as unsigned ones, where the same
// bits are a large number.
bool GoConstEval::IsMinusOne(GoConstCvm* c) {
    SsValue minusOne(c->Constant().Type(), -1);
    return minusOne.IsNegative() && c->Constant() == minusOne;
}

// Asks for no sign, unlike IsMinusOne, so an unsigned constant can match too.
bool GoConstEval::IsAllOnes(GoConstCvm* c) {
    SsValue allOnes(c->Constant().Type());
    allOnes.CastAssign(SsValue(c->Constant().Type(), -1));
    return c->Constant() == allOnes;
}

// Gives the exponent of a power of two and -1 for anything else: 8 is shifted three times before
// it reaches zero and answers 3, while 0 and 6 answer -1.
int GoLog2(std::uint32_t word) {
    if (word == 0 || (word & (word - 1)) != 0)
        return -1;
    int bit = 0;
    while ((word >>= 1) != 0)
        ++bit;
    return bit;
}

// Answers how many low bits a solid mask covers: 0x7F gives 7, while 0 and 0x06 give 0. The full
// word is handled apart because a shift by 32 is undefined.
std::uint16_t GoMaskWidth(std::uint32_t word) {
    for (std::uint16_t k = 1; k <= 32; ++k) {
        const std::uint32_t mask = k == 32 ? 0xFFFFFFFFu : (1u << k) - 1;
        if (word == mask)
            return k;
    }
    return 0;
}

// Translates an operation code to the numbering that the target queries use. Most ranges move by a
// fixed distance: 58 becomes 70, 73 becomes 58. Codes 80 and 85 share 62, so the mapping can't be
// reversed in general. A code without an entry, such as 82, fails the assertion; the 0 after it is
// also the regular answer for code 0.
int GoOperationToBe(int code) {
    if (code >= 0 && code <= 5)
        return code;
    if (code == 6)
        return 7;
    if (code == 7)
        return 6;
    if (code >= 8 && code <= 33)
        return code;
    switch (code) {
    case 34: return 87;
    case 35: return 34;
    case 36: return 35;
    case 37: return 88;
    case 38: return 36;
    case 39: return 37;
    case 80: case 85: return 62;
    case 81: case 86: return 63;
    case 83: return 85;
    case 84: return 86;
    case 87: return 66;
    default: break;
    }
    if (code >= 40 && code <= 45)
        return code - 2;
    if (code >= 46 && code <= 53)
        return code - 1;
    if (code >= 54 && code <= 57)
        return code;
    if (code >= 58 && code <= 72)
        return code + 12;
    if (code >= 73 && code <= 76)
        return code - 15;
    if (code >= 77 && code <= 79)
        return code - 10;
    GeAssert(false, "Illegal CVM (%d)", code);
    return 0;
}

// Reverses GoOperationToBe for selected codes only: 7 goes back to 6 and 40 to 42. Others fail the
// assertion, even some that GoOperationToBe produces, such as 6.
int GoOperationFromBe(int code) {
    switch (code) {
    case 4: case 13: case 14: case 15: case 30: case 31: case 32: case 54: case 55:
        return code;
    case 7: return 6;
    case 40: return 42;
    case 41: return 43;
    case 49: return 50;
    case 50: return 51;
    case 51: return 52;
    case 52: return 53;
    default: break;
    }
    if (code >= 18 && code <= 26)
        return code;
    GeAssert(false, "Illegal CVM (%d)", code);
    return 0;
}

// Pointers are excluded before CType is compared, and null counts as not bool.
bool PaIsBoolType(const quillc::PaType* type) {
    quillc::PaScalarType* scalar = type != nullptr ? type->AsScalarType() : nullptr;
    return scalar != nullptr && scalar->AsPointerType() == nullptr && scalar->CType() == 15;
}

// Bool matches only bool, and this is settled first, so that a bool and an integer with the same
// ParstType still differ. Other scalars are compared by ParstType, the rest by Equals. Two nulls
// are the same type; a null and a type are not.
bool PaSameType(const quillc::PaType* a, const quillc::PaType* b) {
    const bool boolA = PaIsBoolType(a), boolB = PaIsBoolType(b);
    if (boolA || boolB)
        return boolA && boolB;
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    if (a->AsScalarType() == nullptr || b->AsScalarType() == nullptr)
        return a->Equals(*b);
    return a->ParstType() == b->ParstType();
}

// Peels structures with a single field until something else appears: a structure holding a
// structure holding an int gives the int. It applies only if the target's single-field rule is on.
quillc::PaType* PaUnwrapSingleMemberType(quillc::PaType* type) {
    if (type == nullptr || !quillc::PaTypeToOther::Instance().SingleFieldStructRule())
        return type;
    quillc::PaType* current = type;
    // Sixteen levels at most, which bounds the loop however deep the nesting goes.
    for (int depth = 0; depth < 16; ++depth) {
        quillc::PaStructureType* s = current->Underlying()->AsStructureType();
        if (s == nullptr || s->NumberOfFields() != 1)
            break;
        quillc::PaType* member = s->Field(0);
        quillc::PaDataType* memberData = member != nullptr ? member->AsDataType() : nullptr;
        // The member has to fill the structure exactly, with equal size and alignment, or the two
        // would differ in memory layout. Arrays end the peeling.
        if (memberData == nullptr || member->AsArrayType() != nullptr || memberData->Size() != s->Size() ||
            memberData->Alignment() != s->Alignment())
            break;
        current = member;
    }
    // Either all the way to a scalar or not at all: if the peeling stops at a structure or an
    // array, the type passed in is answered.
    return current != type && current->AsScalarType() != nullptr ? current : type;
}
