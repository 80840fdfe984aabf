/*
 * Rewrites expression trees into a simple form in which side effects stand as statements of their
 * own. Statement handles a node whose value nobody needs, Expr one inside a larger tree, and Test
 * the condition of a jump. What must run first, such as a call whose result is used, a volatile
 * read or the arms of a conditional, is passed to state.PrecedeCurrent, with the value kept in a
 * temporary. Rebuilt nodes go through CheckConstant for folding. Methods take over the node they
 * are given and may return another one, so the caller has to continue with the returned pointer.
 */
#include "core/compiler_core/src/optimizer/GoCanonicalizeImpl.h"

#include "core/compiler_core/src/optimizer/GoCanonicalize.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/src/optimizer/GoVar.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"

using quillc::PaType;

namespace {

// Doubles as the test for "is an integer": the result is null for a null type as well as for a
// type whose underlying type is something else.
quillc::PaIntegerType* IntegerOf(const PaType* type) {
    return type != nullptr ? type->Underlying()->AsIntegerType() : nullptr;
}

bool IsFloating(const PaType* type) { return type != nullptr && type->Underlying()->AsFloatType() != nullptr; }

// A null type or one that is not a data type counts as size 0, so in CommonType it loses against a
// type with a real size.
std::uint64_t SizeOf(const PaType* type) {
    quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr ? data->Size() : 0;
}

// Both ranges are inclusive. MakeTest wraps whatever falls outside them in `!= 0`, so an operation
// that already yields a test has to lie in one of them.
bool IsTest(const GoExprCvm* node) {
    const int op = node->Operation();
    return (op >= 34 && op <= 40) || (op >= 77 && op <= 79);
}

// Detaches operand `position` of a node.
GoExprCvm* Take(GoExprCvm* node, int position) {
    // Position 1 means Op1 and any other value means Op2. Operands that are to live on are
    // detached this way before their parent is deleted; a missing operand gives null.
    GoExprCvm* operand = position == 1 ? node->Op1() : node->Op2();
    return operand != nullptr ? static_cast<GoExprCvm*>(operand->Detach()) : nullptr;
}

}  // namespace

// Tells callers whether a read through this address has to happen exactly once, in a statement of
// its own. An untyped address or one that is not a pointer counts as not volatile.
bool GoIsVolatileAddress(GoExprCvm* address) {
    if (address == nullptr || address->Type() == nullptr)
        return false;
    quillc::PaPointerType* pointer = address->Type()->Underlying()->AsPointerType();
    PaType* pointee = pointer != nullptr ? pointer->Ref() : nullptr;
    quillc::PaDataType* data = pointee != nullptr ? pointee->AsDataType() : nullptr;
    // Only a scalar is read by a load: the load of a volatile array is its designator, which
    // the conversion to a pointer to its first element reads nothing of, and copying the whole
    // array to a temporary first would read every element (a structure copy).
    return data != nullptr && data->IsVolatile() && pointee->Underlying()->AsScalarType() != nullptr;
}

// Clones the tree by letting maker_ visit it. A node sits under a single parent, so an address
// needed by both a load and a store has to be copied for one of them. Null stays null.
GoExprCvm* GoCanonicalizeImpl::Copy(GoExprCvm* node) {
    return node != nullptr ? static_cast<GoExprCvm*>(node->Accept(maker_)) : nullptr;
}

GoExprCvm* GoCanonicalizeImpl::Load(PaType* type, GoExprCvm* address) {
    return GoMakerBase::MakeLoad(type, address, nullptr);
}

// Canonicalizes one operand in place. The operand is detached first because Expr may delete it and
// hand back a different node, so pointers to the operand read before this call are stale
// afterwards. When Expr returns null, as for a void conditional, the slot stays empty.
void GoCanonicalizeImpl::Operand(GoExprCvm* node, int position, bool valueUsed, GoCanonicalizeState& state) {
    GoExprCvm* operand = Take(node, position);
    if (operand == nullptr)
        return;
    if (GoExprCvm* result = Expr(operand, valueUsed, state))
        result->PasteInto(node, position);
}

// Emits `temporary = value` ahead of the current statement and returns a fresh address node for
// the same temporary. The copy is made before the store takes the first address node; the caller
// owns the returned one and usually wraps it in a load.
GoVarAddrCvm* GoCanonicalizeImpl::SaveInTemporary(GoExprCvm* value, PaType* type, GoCanonicalizeState& state) {
    GoVarAddrCvm* temporary = maker_.MakeTemporary(type);
    auto* copy = static_cast<GoVarAddrCvm*>(Copy(temporary));
    state.PrecedeCurrent(GoMakerBase::MakeStore(type, temporary, value, nullptr));
    return copy;
}

GoVarAddrCvm* GoCanonicalizeImpl::LoadIntoTemporary(GoExprCvm* address, PaType* type, GoCanonicalizeState& state) {
    return SaveInTemporary(Load(type, address), type, state);
}

// Maps a compound assignment code to the plain operator it applies. Codes 62 to 71, which Expr
// sends to BitField, share the results of the first group, so 18 and 62 both give 13. Codes 54 and
// 55 both give 56, so the direction of a pointer step has to be carried by the operand:
// CompoundAssignment negates it for kPointerSubtractAssign.
int GoCanonicalizeImpl::SimplifyOperator(int code) {
    switch (code) {
    case 18: case 62: return 13;
    case 19: case 63: return 14;
    case 20: case 64: return 15;
    case 21: case 65: return 16;
    case 22: case 66: return 17;
    case 25: case 67: return 23;
    case 26: case 68: return 24;
    case 30: case 69: return 27;
    case 31: case 70: return 28;
    case 32: case 71: return 29;
    case 54: case 55: return 56;
    default:
        GoInternalError("GoCanonicalizeImpl::SimplifyOperator", "bad operator");
        return 0;
    }
}

// Builds the constant that Increments adds. Increments uses an addition for decrements too, so the
// direction has to be in the sign of the step. For a pointer the constant gets the pointer's index
// type, not the pointer type itself.
GoExprCvm* GoCanonicalizeImpl::GetIncrement(GoExprCvm* node) {
    PaType* type = node->Type();
    PaType* stepType = type;
    if (type != nullptr && type->Underlying()->AsPointerType() != nullptr) {
        quillc::PaPointerType* pointer = type->Underlying()->AsPointerType();
        quillc::PaIntegerType* index = pointer->Index();
        // A pointer whose memory has no index type steps by an integer of the pointer's size,
        // as the front end's pointer arithmetic takes it: a byte step on a two-byte pointer
        // would change the address's low byte only.
        for (std::uint64_t size = pointer->Size(); index == nullptr && size > 0; --size) {
            // Accepts only an integer whose size matches exactly, then tries one byte less. A
            // 3-byte pointer on a target without a 3-byte integer thus ends up with a 2-byte step
            // type.
            quillc::PaIntegerType* integer = quillc::PaIntegerType::SmallestSignedOfSize(size);
            if (integer != nullptr && integer->Size() == size) index = integer;
        }
        // If no integer type of any size down to one byte was found, the shift count type serves
        // as the last resort.
        stepType = index != nullptr ? static_cast<PaType*>(index) : static_cast<PaType*>(quillc::PaShiftCountType());
    }
    if (GoIncDecCvm* incdec = node->AsIncDec())
        return GoMakerBase::MakeInt(incdec->Step(), stepType);
    if (GoBitCvm* bit = node->AsBit())
        return GoMakerBase::MakeInt(bit->Increment(), stepType);
    GoInternalError("GoCanonicalizeImpl::GetIncrement", "bad operator");
    return GoMakerBase::MakeInt(0, stepType);
}

GoExprCvm* GoCanonicalizeImpl::ConvertTo(GoExprCvm* expression, PaType* type) {
    if (expression->Operation() == kConvert && expression->Op1() != nullptr) {
        GoExprCvm* inner = Take(expression, 1);
        delete expression;
        expression = inner;
    }
    if (expression->Type()->Underlying()->Equals(*type->Underlying()))
        return expression;
    return CheckConstant(new GoExprConcreteCvm(kConvert, type, expression, nullptr), kAny);
}

// Picks the type in which a mixed operation is computed. A floating type beats an integer, the
// larger of two floating types wins, and so does the larger of two integers: 2-byte unsigned with
// 4-byte signed gives the 4-byte signed type. At equal size an unsigned type wins over a signed
// one. Null means there is no common arithmetic type, for example with a pointer, and the caller
// must choose one itself.
PaType* GoCanonicalizeImpl::CommonType(PaType* a, PaType* b) {
    if (IsFloating(a))
        return IsFloating(b) && SizeOf(b) > SizeOf(a) ? b : a;
    if (IsFloating(b))
        return b;
    if (IntegerOf(a) == nullptr || IntegerOf(b) == nullptr)
        return nullptr;
    if (SizeOf(a) != SizeOf(b))
        return SizeOf(a) > SizeOf(b) ? a : b;
    return !IntegerOf(a)->IsSigned() ? a : b;
}

// Turns a test into a value by building `test ? 1 : 0`. Nothing is expanded here; the conditional
// becomes jumps and stores once the result goes through Expr or Conversion.
GoExprCvm* GoCanonicalizeImpl::TruthValue(GoExprCvm* test) {
    PaType* type = test->Type();
    PaType* constantType = type;
    bool convertBack = false;
    if (quillc::PaIntegerType* integer = IntegerOf(type)) {
        // Walks down the unsigned integer types in search of one with a single bit, in which the 1
        // and 0 can be expressed. If there is none, the constants keep the type of the test and no
        // conversion back is needed.
        for (quillc::PaIntegerType* t = integer->Unsigned() != nullptr ? integer->Unsigned() : integer; t != nullptr;
             t = t->NextLesser()) {
            if (t->BitCount() == 1) {
                constantType = t;
                convertBack = true;
                break;
            }
            // A smallest type that names itself as its next lesser type would otherwise keep this
            // loop running for ever.
            if (t->NextLesser() == t)
                break;
        }
    }
    auto* pair = new GoExprConcreteCvm(kPair, constantType, GoMakerBase::MakeInt(1, constantType),
                                       GoMakerBase::MakeInt(0, constantType));
    GoExprCvm* result = new GoQMarkCvm(constantType, test, pair);
    if (convertBack)
        result = new GoExprConcreteCvm(kConvert, type, result, nullptr);
    return result;
}

// ---- Expressions -----------------------------------------------------------------------------

GoExprCvm* GoCanonicalizeImpl::Statement(GoExprCvm* node, GoCanonicalizeState& state) {
    // At statement level a call or store may stay where it is, so this path avoids temporaries
    // that Expr would create. A null result means everything was already emitted through the state
    // and no statement is left.
    switch (node->Operation()) {
    case kCall:
        // Operand 2 is handled before operand 1, here as in Calls, which fixes the order of the
        // statements the two move out. The fall through then does the part that both kinds of call
        // share.
        Operand(node, 2, true, state);
        [[fallthrough]];
    case kVirtualCall:
        Operand(node, 1, true, state);
        return node;
    case kStore: {
        Operand(node, 1, true, state);
        GoExprCvm* address = node->Op1();
        GoExprCvm* value = node->Op2();
        // These address forms name a variable directly. Nothing has to be computed or read to
        // reach it, so the store can wait until after a call or be repeated in both arms of a
        // conditional.
        const bool direct = address != nullptr && (address->Operation() == kAutoAddress || address->AsVarAddr(kSymbol) != nullptr ||
                                                   address->AsSymbol() != nullptr);
        // `v = f()` keeps the call directly under the store. Going through Expr instead would send
        // it to Calls, which would put the result in a temporary first and then copy it to v.
        if (direct && value != nullptr && (value->Operation() == kCall || value->Operation() == kVirtualCall)) {
            if (value->Operation() == kCall)
                Operand(value, 2, true, state);
            Operand(value, 1, true, state);
            return node;
        }
        // `v = c ? a : b` becomes a store to v in each arm, without a temporary in between.
        // ExpandConditional copies the target for each arm, so the original is deleted here along
        // with the emptied store.
        if (direct && value != nullptr && value->Operation() == kConditional) {
            GoExprCvm* conditional = Take(node, 2);
            GoExprCvm* target = Take(node, 1);
            ExpandConditional(conditional, node->Type(), target, state);
            delete target;
            delete node;
            return nullptr;
        }
        Operand(node, 2, true, state);
        return CheckConstant(node, 56);
    }
    case kDiscard:
        return node;
    default:
        return Expr(node, false, state);
    }
}

// Canonicalizes a node that is part of a larger expression. The result may be the same node, a new
// one, or null for a void conditional. With valueUsed false, stores and calls can be returned as
// they are; with it true, the result is something that can be read without repeating the side
// effect.
GoExprCvm* GoCanonicalizeImpl::Expr(GoExprCvm* node, bool valueUsed, GoCanonicalizeState& state) {
    if (node == nullptr)
        return nullptr;
    const int op = node->Operation();
    switch (op) {
    case kEmptyList:
    case kConstant:
    case kSymbol:
    case kAutoAddress:
    case kDiscard:
        return node;
    case kIntrinsicCall:
        Operand(node, 1, true, state);
        return node;
    case kArgument:
        Operand(node, 1, true, state);
        Operand(node, 2, true, state);
        return node;
    case kNegate:
    case kComplement:
    case kSignExtend:
        Operand(node, 1, true, state);
        return CheckConstant(node, kAny);
    case kAdd: case kSubtract: case kMultiply: case kDivide: case kRemainder: case kAnd: case kOr: case kXor:
    case kAddOffset:
        Operand(node, 1, true, state);
        Operand(node, 2, true, state);
        return CheckConstant(node, kAddOffset);
    // Offsets are only ever added from here on: `p - 3` becomes `p + -3`, with the negated
    // constant folded at once. Both operands are canonicalized before the old node is taken apart.
    case kSubtractOffset: {
        Operand(node, 1, true, state);
        Operand(node, 2, true, state);
        GoExprCvm* a = Take(node, 1);
        GoExprCvm* n = Take(node, 2);
        PaType* type = node->Type();
        delete node;
        GoExprCvm* negated = CheckConstant(new GoExprConcreteCvm(kNegate, n->Type(), n, nullptr), kAny);
        return CheckConstant(new GoExprConcreteCvm(kAddOffset, type, a, negated), kAddOffset);
    }
    case kShiftRight:
    case kShiftLeft:
        return Shifts(node, state);
    case kConvert:
        return Conversion(node, state);
    case kGreater: case kLess: case kGreaterEqual: case kLessEqual: case kEqual: case kNotEqual:
    case kLogicalAnd: case kLogicalOr:
        // A comparison or logical operator whose value is wanted becomes `test ? 1 : 0`, and the
        // second trip through Expr expands that into jumps.
        return Expr(TruthValue(node), valueUsed, state);
    case kLogicalNot:
        return LogicalNot(node, state);
    case kCall:
    case kVirtualCall:
        return Calls(node, valueUsed, state);
    case kLoad:
        return Loads(node, state);
    case kStore:
        return Stores(node, valueUsed, state);
    case kPostIncrement: case kPostDecrement: case kPreIncrement: case kPreDecrement:
        return Increments(node, valueUsed, state);
    case 18: case 19: case 20: case 21: case 22: case 25: case 26: case 30: case 31: case 32:
    case kPointerAddAssign: case kPointerSubtractAssign:
        return CompoundAssignment(node, valueUsed, state);
    // The left side is emitted as a statement before the right side is looked at. Its effects
    // therefore come ahead of anything the right side moves out, and the comma node vanishes.
    case kComma: {
        GoExprCvm* first = Take(node, 1);
        GoExprCvm* second = Take(node, 2);
        delete node;
        state.PrecedeCurrent(Statement(first, state));
        return Expr(second, valueUsed, state);
    }
    // A pair holds the two arms of a conditional and is taken apart by ExpandConditional, so it
    // must not be reached as an expression of its own.
    case kPair:
        GoInternalError("GoCanonicalizeImpl::Expr", ": found alone");
        return node;
    case kConditional:
        // The temporary gets the type of the first arm when there is one; the type of the
        // conditional node is the fallback.
        return ExpandConditionalValue(node, node->Op2() != nullptr && node->Op2()->Op1() != nullptr
                                                ? node->Op2()->Op1()->Type()
                                                : node->Type(),
                                      state);
    case kMemberAddress:
        return FieldAddress(node, state);
    default:
        break;
    }
    if (op == kBitAssign || op == kBitRead || op == kBitExtract || (op >= 58 && op <= 71))
        return BitField(node, valueUsed, state);
    GoInternalError("GoCanonicalizeImpl::Expr", "illegal CVM");
    return node;
}

// Canonicalizes the operands and, if the result is wanted, moves the call into its own statement.
// The value read later comes from the temporary, so copying the resulting tree cannot make the
// call run twice.
GoExprCvm* GoCanonicalizeImpl::Calls(GoExprCvm* node, bool valueUsed, GoCanonicalizeState& state) {
    if (node->Operation() == kCall)
        Operand(node, 2, true, state);
    Operand(node, 1, true, state);
    if (!valueUsed)
        return node;
    PaType* type = node->Type();
    // A call without a result has nothing to store, so it stays in place even when valueUsed is
    // set.
    if (type == nullptr || type->AsVoidType() != nullptr)
        return node;
    GoVarAddrCvm* temporary = SaveInTemporary(node, type, state);
    return Load(type, temporary);
}

// An ordinary load stays in the tree. A volatile one is done at once into a temporary, so that
// later copies of the expression read the temporary and not the volatile object again.
GoExprCvm* GoCanonicalizeImpl::Loads(GoExprCvm* node, GoCanonicalizeState& state) {
    Operand(node, 1, true, state);
    if (GoIsVolatileAddress(node->Op1())) {
        GoExprCvm* address = Take(node, 1);
        GoVarAddrCvm* temporary = LoadIntoTemporary(address, node->Type(), state);
        delete node;
        return Load(temporary->Type() != nullptr && temporary->Type()->AsPointerType() != nullptr
                        ? temporary->Type()->AsPointerType()->Ref()
                        : nullptr,
                    temporary);
    }
    return node;
}

// When the value is used, the store is emitted ahead and the stored value is returned. For `x = y
// = a + b` the sum goes to a temporary, y is stored from it, and x gets a load of the same
// temporary, so y is not read back.
GoExprCvm* GoCanonicalizeImpl::Stores(GoExprCvm* node, bool valueUsed, GoCanonicalizeState& state) {
    if (!valueUsed) {
        Operand(node, 1, true, state);
        Operand(node, 2, true, state);
        return CheckConstant(node, kAddOffset);
    }
    Operand(node, 1, true, state);
    Operand(node, 2, true, state);
    GoExprCvm* value = Take(node, 2);
    PaType* type = node->Type();
    // A load from a variable that is neither numbered nor tied to a symbol already reads a
    // temporary, and saving it in a second one would gain nothing.
    const bool temporaryValue = value->Operation() == kLoad && value->Op1() != nullptr &&
                                value->Op1()->AsVarAddr() != nullptr &&
                                !value->Op1()->AsVarAddr()->Variable()->IsNumbered() &&
                                value->Op1()->AsVarAddr()->Variable()->Symbol() == nullptr;
    if (!temporaryValue) {
        GoVarAddrCvm* temporary = SaveInTemporary(value, type, state);
        value = Load(type, temporary);
    }
    // The store receives a copy because the value itself is handed back for use in the surrounding
    // expression.
    Copy(value)->PasteInto(node, 2);
    state.PrecedeCurrent(node);
    return value;
}

// Ends an assignment in one of two ways. Without a use for the value the store itself is the
// answer and the unneeded result is deleted; otherwise the store is emitted first and the result
// is returned.
GoExprCvm* GoCanonicalizeImpl::Finish(GoExprCvm* store, GoExprCvm* result, bool valueUsed, GoCanonicalizeState& state) {
    if (!valueUsed) {
        delete result;
        return store;
    }
    state.PrecedeCurrent(store);
    return result;
}

// Splits an increment or decrement into load, add and store. The address is canonicalized first,
// which moves calls and volatile reads out of it, so it may then be copied for both the load and
// the store.
GoExprCvm* GoCanonicalizeImpl::Increments(GoExprCvm* node, bool valueUsed, GoCanonicalizeState& state) {
    Operand(node, 1, true, state);
    GoExprCvm* address = node->Op1();
    PaType* type = node->Type();
    // Pointers step with the offset operation, whose right operand has an index type different
    // from the pointer's own type.
    const int add = type->Underlying()->AsPointerType() != nullptr ? kAddOffset : kAdd;
    GoExprCvm* step = GetIncrement(node);
    const bool post = node->Operation() == kPostIncrement || node->Operation() == kPostDecrement;
    GoExprCvm* result = nullptr;
    GoExprCvm* store = nullptr;
    // The old value is saved before the store. With i at 5, `i++` puts 5 in the temporary, stores
    // 6 in i and returns a load of the temporary. If the value is not used, the postfix form takes
    // the cheaper path below.
    if (post && valueUsed) {
        GoVarAddrCvm* old = LoadIntoTemporary(Copy(address), type, state);
        GoExprCvm* sum = CheckConstant(new GoExprConcreteCvm(add, type, Load(type, Copy(old)), step), kAddOffset);
        state.PrecedeCurrent(GoMakerBase::MakeStore(type, Copy(address), sum, nullptr));
        result = Load(type, old);
    } else {
        GoExprCvm* oldValue = nullptr;
        // The new value is computed from a single read of a volatile object. For any other object
        // a plain load inside the sum is enough.
        if (GoIsVolatileAddress(address))
            oldValue = Load(type, LoadIntoTemporary(Copy(address), type, state));
        else
            oldValue = Load(type, Copy(address));
        GoExprCvm* sum = CheckConstant(new GoExprConcreteCvm(add, type, oldValue, step), kAddOffset);
        if (valueUsed) {
            // The new value is kept so that neither the store nor the result has to compute it
            // again or read the variable back after the store.
            GoVarAddrCvm* temporary = SaveInTemporary(sum, type, state);
            state.PrecedeCurrent(GoMakerBase::MakeStore(type, Copy(address), Load(type, Copy(temporary)), nullptr));
            result = Load(type, temporary);
        } else {
            store = GoMakerBase::MakeStore(type, Copy(address), sum, nullptr);
        }
    }
    delete node;
    return store != nullptr ? store : result;
}

// Rewrites `a op= b` as a load of a, the plain operation and a store to a. The address is
// canonicalized once and then used twice, as a copy for the load and as the original for the
// store, so side effects in it happen once.
GoExprCvm* GoCanonicalizeImpl::CompoundAssignment(GoExprCvm* node, bool valueUsed, GoCanonicalizeState& state) {
    Operand(node, 1, true, state);
    Operand(node, 2, true, state);
    const int code = node->Operation();
    const int op = SimplifyOperator(code);
    GoExprCvm* address = Take(node, 1);
    GoExprCvm* v = Take(node, 2);
    PaType* target = node->Type();
    delete node;
    GoExprCvm* old = GoIsVolatileAddress(address) ? Load(target, LoadIntoTemporary(Copy(address), target, state))
                                                  : Load(target, Copy(address));
    GoExprCvm* computed = nullptr;
    // These cases are computed in a type common to both operands and converted back at the end. An
    // integer target with a floating operand under code 18 is widened to the floating type,
    // combined there, and then converted to the integer. Computing in the target's type would cut
    // off the fraction of the operand too early.
    const bool groupW = code == 20 || code == 21 || ((code == 18 || code == 19) && IntegerOf(v->Type()) == nullptr &&
                                                     target->Underlying()->AsPointerType() == nullptr);
    if (groupW) {
        // The wanted type is read before the call, so this removes a conversion only if it leaves
        // the underlying type unchanged; any other conversion is put back.
        v = ConvertTo(v, v->Type());
        PaType* common = CommonType(v->Type()->Underlying(), target);
        if (common == nullptr)
            common = target;
        if (!PaSameType(old->Type(), common))
            old = CheckConstant(new GoExprConcreteCvm(kConvert, common, old, nullptr), kAny);
        if (!PaSameType(v->Type(), common))
            v = CheckConstant(new GoExprConcreteCvm(kConvert, common, v, nullptr), kAny);
        // The new node goes through Expr and not just CheckConstant, so the plain operator gets
        // the same treatment as one written out in the source.
        computed = Expr(new GoExprConcreteCvm(op, common, old, v), true, state);
        if (!PaSameType(common, target))
            computed = CheckConstant(new GoExprConcreteCvm(kConvert, target, computed, nullptr), kAny);
    } else {
        // The operand takes the target's type for the listed codes. Codes 25 and 26 and the two
        // pointer codes are left out, so their operand keeps a type of its own.
        if ((code == 18 || code == 19 || code == 22 || code == 30 || code == 31 || code == 32) &&
            !PaSameType(v->Type(), target))
            v = ConvertTo(v, target);
        // Both pointer codes become an added offset, so a subtraction has to turn the sign of its
        // operand: `p -= 2` adds -2.
        if (code == kPointerSubtractAssign)
            v = CheckConstant(new GoExprConcreteCvm(kNegate, v->Type(), v, nullptr), kAny);
        computed = Expr(new GoExprConcreteCvm(op, target, old, v), true, state);
    }
    if (!valueUsed) {
        GoExprCvm* store = GoMakerBase::MakeStore(target, address, computed, nullptr);
        return store;
    }
    // The stored value and the value of the whole expression both come from the temporary, so the
    // target is not read again, which matters if it is volatile.
    GoVarAddrCvm* temporary = SaveInTemporary(computed, target, state);
    state.PrecedeCurrent(GoMakerBase::MakeStore(target, address, Load(target, Copy(temporary)), nullptr));
    return Load(target, temporary);
}

// Settles constant shift counts outside the width of an integer operand before the shift is built.
// Side effects of the operands have been moved out by then, so the whole node can be replaced with
// a constant.
GoExprCvm* GoCanonicalizeImpl::Shifts(GoExprCvm* node, GoCanonicalizeState& state) {
    Operand(node, 1, true, state);
    Operand(node, 2, true, state);
    GoConstCvm* count = node->Op2() != nullptr ? node->Op2()->AsConst() : nullptr;
    PaType* operandType = node->Op1()->Type();
    quillc::PaScalarType* scalar = operandType->Underlying()->AsScalarType();
    if (count != nullptr && scalar != nullptr && IntegerOf(operandType) != nullptr) {
        // The largest count that stays within the operand, for example 31 for a 32-bit type.
        const auto w = static_cast<std::int64_t>(scalar->BitCount()) - 1;
        SsValue c(count->Constant().Type());
        c.CastAssign(count->Constant());
        const bool negative = c.IsNegative();
        const bool beyond = !negative && c > SsValue(c.Type(), static_cast<std::int32_t>(w));
        // A left shift by more than w, or by a negative count, is defined here as 0.
        if (node->Operation() == kShiftLeft && (negative || beyond)) {
            GoExprCvm* zero = GoMakerBase::MakeInt(0, operandType);
            delete node;
            return zero;
        }
        // A right shift gives 0 for a negative count, and for a count beyond w if the operand is
        // unsigned.
        if (node->Operation() == kShiftRight && (negative || (beyond && !IntegerOf(operandType)->IsSigned()))) {
            GoExprCvm* zero = GoMakerBase::MakeInt(0, operandType);
            delete node;
            return zero;
        }
        // What remains is a signed operand with a count that is too large. Clamping to w leaves
        // copies of the sign bit: for 32 bits, -8 shifted by 40 becomes -8 shifted by 31, which is
        // -1.
        if (node->Operation() == kShiftRight && beyond) {
            delete Take(node, 2);
            GoMakerBase::MakeInt(w, count != nullptr ? quillc::PaShiftCountType() : operandType)->PasteInto(node, 2);
        }
    }
    // A right shift takes its count in the shift count type, so a count of another type gets a
    // conversion, folded at once if it is constant. The count of a left shift keeps its type.
    if (node->Operation() == kShiftRight) {
        PaType* countType = quillc::PaShiftCountType();
        if (countType != nullptr && !node->Op2()->Type()->Equals(*countType)) {
            GoExprCvm* c = Take(node, 2);
            CheckConstant(new GoExprConcreteCvm(kConvert, countType, c, nullptr), kAny)->PasteInto(node, 2);
        }
    }
    return CheckConstant(node, kAny);
}

// Handles operands that need control flow before falling back to the ordinary case of
// canonicalizing the operand and folding the conversion.
GoExprCvm* GoCanonicalizeImpl::Conversion(GoExprCvm* node, GoCanonicalizeState& state) {
    PaType* type = node->Type();
    GoExprCvm* operand = node->Op1();
    if (IntegerOf(type) != nullptr && operand != nullptr) {
        const int op = operand->Operation();
        // A test under a conversion to an integer becomes a conditional first; the second call
        // then sees that conditional, or a conversion around it.
        if ((op >= kGreater && op <= kNotEqual) || op == kLogicalAnd || op == kLogicalOr) {
            GoExprCvm* test = Take(node, 1);
            TruthValue(test)->PasteInto(node, 1);
            return Conversion(node, state);
        }
        // The conversion moves into the arms. `(long)(c ? a : b)` stores a or b, each converted to
        // long, in one long temporary, and the outer conversion node is dropped.
        if (op == kConditional && type->Underlying()->AsScalarType() != nullptr) {
            GoExprCvm* conditional = Take(node, 1);
            delete node;
            return ExpandConditionalValue(conditional, type, state);
        }
        if (op == kLogicalNot) {
            GoExprCvm* notNode = Take(node, 1);
            GoExprCvm* result = LogicalNot(notNode, state);
            result->PasteInto(node, 1);
        }
    }
    Operand(node, 1, true, state);
    // Converting to void produces no value, so the operand takes the place of the conversion.
    if (type == nullptr || type->AsVoidType() != nullptr) {
        GoExprCvm* inner = Take(node, 1);
        delete node;
        return CheckConstant(inner, kAny);
    }
    return CheckConstant(node, kAny);
}

// Negates a value without jumps where it can. The general case turns the `!` into `test ? 1 : 0`,
// which Expr expands into jumps and stores.
GoExprCvm* GoCanonicalizeImpl::LogicalNot(GoExprCvm* node, GoCanonicalizeState& state) {
    GoExprCvm* x = node->Op1();
    // The operand is always a test: `x != 0` of the value.
    GoExprCvm* value = x != nullptr && x->Operation() == kNotEqual && x->Op2() != nullptr &&
                               x->Op2()->AsConstValue(0) != nullptr
                           ? x->Op1()
                           : x;
    // Looks through a conversion, since a bit field read is often widened before it is tested.
    GoExprCvm* inner = value != nullptr && value->Operation() == kConvert ? value->Op1() : value;
    GoBitCvm* bit = inner != nullptr ? inner->AsBit() : nullptr;
    // A one-bit field holds 0 or 1, so its negation is `~word & 1`: 1 gives 0 and 0 gives 1. The
    // mask is needed because the complement also sets the bits above the lowest one. The read is
    // detached before the old node is deleted.
    if (bit != nullptr && (bit->Operation() == kBitRead || bit->Operation() == kBitExtract) && bit->BitWidth() == 1) {
        GoExprCvm* read = static_cast<GoExprCvm*>(inner->Detach());
        PaType* type = node->Type();
        delete node;
        GoExprCvm* word = Expr(read, true, state);
        GoExprCvm* one = GoMakerBase::MakeInt(1, word->Type());
        GoExprCvm* result = CheckConstant(
            new GoExprConcreteCvm(kAnd, word->Type(), new GoExprConcreteCvm(kComplement, word->Type(), word, nullptr), one),
            kAny);
        if (!PaSameType(result->Type(), type))
            result = CheckConstant(new GoExprConcreteCvm(kConvert, type, result, nullptr), kAny);
        return result;
    }
    return Expr(TruthValue(node), true, state);
}

// Turns the address of a member into the address of its object plus an offset. The left operand
// must be a load of the object; the load is discarded and just its address is kept, so the object
// is not read. This relies on Loads leaving a volatile structure in place, since
// GoIsVolatileAddress accepts scalars only.
GoExprCvm* GoCanonicalizeImpl::FieldAddress(GoExprCvm* node, GoCanonicalizeState& state) {
    Operand(node, 1, true, state);
    Operand(node, 2, true, state);
    GoExprCvm* left = node->Op1();
    if (left == nullptr || left->Operation() != kLoad) {
        GoInternalError("GoCanonicalizeImpl::Expr", "no variable left of .");
        return node;
    }
    GoExprCvm* load = Take(node, 1);
    GoExprCvm* offset = Take(node, 2);
    GoExprCvm* address = Take(load, 1);
    delete load;
    PaType* type = node->Type();
    delete node;
    if (quillc::PaPointerType* pointer = address->Type()->Underlying()->AsPointerType()) {
        if (quillc::PaIntegerType* index = pointer->Index()) {
            // The offset must have the pointer's index type where there is one, as the added
            // offset is computed in it.
            if (!offset->Type()->Equals(*index))
                offset = CheckConstant(new GoExprConcreteCvm(kConvert, index, offset, nullptr), kAny);
        }
    }
    // This mode makes CheckConstant keep an offset of 0, so the address of a first member is still
    // an explicit offset node.
    return CheckConstant(new GoExprConcreteCvm(kAddOffset, type, address, offset), kAddOffset);
}

// Gives a conditional a temporary that both arms store into, and returns a load of it. A void
// conditional has no value: its arms become statements and the result is null. The temporary's
// address is still usable after the expansion because ExpandConditional works on copies.
GoExprCvm* GoCanonicalizeImpl::ExpandConditionalValue(GoExprCvm* node, PaType* type, GoCanonicalizeState& state) {
    if (type == nullptr || type->AsVoidType() != nullptr) {
        ExpandConditional(node, type, nullptr, state);
        return nullptr;
    }
    GoVarAddrCvm* temporary = maker_.MakeTemporary(type);
    ExpandConditional(node, type, temporary, state);
    return Load(type, temporary);
}

// Emits, in this order, a jump to the else label if the condition is false, the first arm, a jump
// to the end label, the else label, the second arm and the end label. The target stays with the
// caller and is copied for each arm; a null target means that the arms are run for their effects
// alone.
void GoCanonicalizeImpl::ExpandConditional(GoExprCvm* node, PaType* type, GoExprCvm* target,
                                           GoCanonicalizeState& state) {
    GoExprCvm* condition = Take(node, 1);
    GoExprCvm* pair = Take(node, 2);
    delete node;
    GoExprCvm* x = pair != nullptr ? Take(pair, 1) : nullptr;
    GoExprCvm* y = pair != nullptr ? Take(pair, 2) : nullptr;
    delete pair;
    auto* elseLabel = new GoLabelCvm();
    auto* endLabel = new GoLabelCvm();
    auto* jump = new GoJumpCvm(kJumpIfFalse, elseLabel, condition);
    state.PrecedeCurrent(jump);
    // The jump is linked before it is canonicalized because its condition may itself need
    // statements, and those have to run ahead of the jump.
    pass_.CanonicalizeInPlace(jump, state.PrecedingHead());
    auto alternative = [&](GoExprCvm* value) {
        if (value == nullptr)
            return;
        if (target == nullptr) {
            state.PrecedeCurrent(Statement(value, state));
            return;
        }
        if (value->Operation() == kConvert && value->Op1() != nullptr &&
            value->Op1()->Type()->Underlying()->Equals(*type->Underlying())) {
            GoExprCvm* inner = Take(value, 1);
            delete value;
            value = inner;
        } else if (!value->Type()->Underlying()->Equals(*type->Underlying())) {
            value = CheckConstant(new GoExprConcreteCvm(kConvert, type, value, nullptr), kAny);
        }
        // Passing the store through Statement lets an arm that is a call or another conditional
        // write straight to a simple target. For a nested conditional the stores have then already
        // been emitted and the result is null.
        GoExprCvm* store = Statement(GoMakerBase::MakeStore(type, Copy(target), value, nullptr), state);
        state.PrecedeCurrent(store);
    };
    alternative(x);
    state.PrecedeCurrent(new GoJumpCvm(kGoto, endLabel, nullptr));
    state.PrecedeCurrent(elseLabel);
    alternative(y);
    state.PrecedeCurrent(endLabel);
}

// ---- Constant folding and operand order ------------------------------------------------------

namespace {

// The type whose bounds apply to an operand: a widening conversion that keeps the signedness
// lets the narrower type's bounds through.
PaType* BoundType(GoExprCvm* x) {
    // An unsigned 8-bit value widened to unsigned 32 bits still lies in 0 to 255, so those bounds
    // apply. With mixed signedness this fails: -1 converted to a wide unsigned type is the largest
    // value of that type, far outside the narrow bounds.
    if (x->Operation() == GoCvmConstants::kConvert && x->Op1() != nullptr) {
        quillc::PaIntegerType* outer = IntegerOf(x->Type());
        quillc::PaIntegerType* inner = IntegerOf(x->Op1()->Type());
        if (outer != nullptr && inner != nullptr && outer->IsSigned() == inner->IsSigned() &&
            outer->Size() >= inner->Size())
            return inner;
    }
    return x->Type();
}

}  // namespace

// The node is typed after its left operand, so the type tells what is compared and not that the
// outcome is a truth value.
GoExprCvm* GoCanonicalizeImpl::Comparison(int code, GoExprCvm* left, GoExprCvm* right, std::uint8_t flag) {
    return new GoCmpCvm(code, left->Type(), left, right, flag);
}

// Folds constants and brings a node with one constant operand into a standard form, mostly with
// the constant on the right. It looks at this node and its direct operands, which must be
// canonical already. The node is returned unchanged, altered in place, or deleted in favour of a
// replacement. The mode matters just for kAddOffset, where it decides whether a zero offset is
// kept.
GoExprCvm* GoCanonicalizeImpl::CheckConstant(GoExprCvm* node, int mode) {
    const int op = node->Operation();
    if (op == kConstant || op == kSymbol || op == kAutoAddress || op == kPair || node->AsVarAddr() != nullptr)
        return node;
    GoExprCvm* l = node->Op1();
    GoExprCvm* r = node->Op2();
    if (l == nullptr)
        return node;
    GoConstCvm* lc = l->AsConst();
    GoConstCvm* rc = r != nullptr ? r->AsConst() : nullptr;
    // Deletes the old node after the argument has been evaluated. An operand that is to survive
    // must therefore be detached in the argument itself, as `replace(Take(node, 1))` does.
    auto replace = [&](GoExprCvm* result) {
        delete node;
        return result;
    };
    if (lc != nullptr) {
        if (r == nullptr) {
            if (op != kNegate && op != kComplement && op != kConvert && op != kSignExtend)
                return node;
            // A sign extension folds from the node's own field width.
            const int width = node->AsBit() != nullptr ? node->AsBit()->BitWidth() : 0;
            if (op == kSignExtend && width == 0)
                return node;
            return replace(constants_.Expression(op, node->Type(), l, width));
        }
        if (rc != nullptr) {
            // These nodes have a meaning beyond the value of their operands, so two constants
            // under them are left alone.
            if (op == kStore || op == kAddOffset || op == kArgument || op == kComma)
                return node;
            // kGreater and kLessEqual are not in this list; Test rewrites them as kLess and
            // kGreaterEqual with the operands exchanged.
            if ((op >= 13 && op <= 17) || (op >= 23 && op <= 24) || (op >= 27 && op <= 29) || op == kLess ||
                op == kGreaterEqual || op == kEqual || op == kNotEqual)
                return replace(constants_.Expression(op, node->Type(), l, r));
            return node;
        }
        switch (op) {
        // The order of the operands does not matter for these, so the constant moves to the right
        // and the node is checked again. The other operand is not constant, so the second call
        // cannot swap back.
        case kAdd: case kMultiply: case kAnd: case kOr: case kXor: case kEqual: case kNotEqual:
            l->Swap(r);
            return CheckConstant(node, kAny);
        case kSubtract:
            // `0 - x` is a plain negation.
            if (lc->Constant().IsZero()) {
                GoExprCvm* x = Take(node, 2);
                return replace(new GoExprConcreteCvm(kNegate, node->Type(), x, nullptr));
            }
            return node;
        case kDivide: case kRemainder: case kShiftRight: case kShiftLeft: case kArgument: case kStore:
        case kAddOffset: case kComma: case kLogicalAnd: case kLogicalOr:
            return node;
        case kGreaterEqual:
        case kLess: {
            PaType* bound = BoundType(r);
            if (IntegerOf(bound) == nullptr || IntegerOf(lc->Type()) == nullptr)
                return node;
            SsValue max(bound->SsType());
            max.SetMax();
            SsValue maxInC(lc->Constant().Type());
            maxInC.CastAssign(max);
            // No value of x can exceed its maximum, so with c at or above it `c >= x` is 1 and `c
            // < x` is 0. For an unsigned 8-bit x this covers a constant of 255 or more.
            if (lc->Constant() >= maxInC)
                return replace(GoMakerBase::MakeInt(op == kGreaterEqual ? 1 : 0, node->Type()));
            const std::uint8_t flag = node->AsCmp() != nullptr ? node->AsCmp()->Negated() : 0;
            GoExprCvm* x = Take(node, 2);
            GoExprCvm* c = Take(node, 1);
            // Moves the constant to the right by turning the comparison round: `5 >= x` becomes `x
            // < 6` and `5 < x` becomes `x >= 6`. The increment cannot overflow, because c was just
            // found to be below another value of its own type.
            GoExprCvm* plusOne = constants_.Increment(c->AsConst());
            delete c;
            GoExprCvm* turned = new GoCmpCvm(op == kGreaterEqual ? kLess : kGreaterEqual, node->Type(), x, plusOne, flag);
            delete node;
            return CheckConstant(turned, kAny);
        }
        default:
            GoInternalError("GoCanonicalizeImpl::CheckConstant", "illegal CVM");
            return node;
        }
    }
    if (rc == nullptr)
        return node;
    switch (op) {
    case kAdd: case kOr: case kXor:
        // Adding, or-ing or xor-ing 0 changes nothing, so the left operand replaces the node.
        if (rc->Constant().IsZero())
            return replace(Take(node, 1));
        return node;
    case kSubtract:
        if (rc->Constant().IsZero())
            return replace(Take(node, 1));
        {
            // Subtracting a constant becomes adding its negation, so `x - 5` turns into `x + -5`
            // and the node is reused with a new operation.
            GoExprCvm* c = Take(node, 2);
            GoExprCvm* negated = constants_.Negated(c->AsConst());
            delete c;
            node->SetOperation(kAdd);
            negated->PasteInto(node, 2);
        }
        return node;
    case kMultiply: case kDivide: case kRemainder: case kEqual: case kNotEqual: case kStore: case kArgument:
    case kComma: case kLogicalAnd: case kLogicalOr:
        return node;
    case kShiftRight: case kShiftLeft:
        if (rc->Constant().IsZero())
            return replace(Take(node, 1));
        return node;
    case kAnd:
        // A mask of all ones leaves x as it is. With a mask of 0 the result is 0, and the constant
        // operand itself is detached to serve as that result.
        if (GoConstEval::IsAllOnes(rc))
            return replace(Take(node, 1));
        if (rc->Constant().IsZero())
            return replace(Take(node, 2));
        return node;
    case kLess:
    case kGreaterEqual: {
        // Compares the constant with the range x can have. The bounds are converted to the
        // constant's type first, so that all the comparisons below are made in one type.
        PaType* bound = BoundType(l);
        if (IntegerOf(bound) == nullptr || IntegerOf(rc->Type()) == nullptr)
            return node;
        const SsAbstractType* cType = rc->Constant().Type();
        SsValue min(bound->SsType()), max(bound->SsType());
        min.SetMin();
        max.SetMax();
        SsValue minC(cType), maxC(cType);
        minC.CastAssign(min);
        maxC.CastAssign(max);
        SsValue minPlusOne = minC;
        minPlusOne.Increment();
        const SsValue& c = rc->Constant();
        const bool less = op == kLess;
        // For an unsigned 8-bit x, `x < 0` is 0 and `x >= 0` is 1. This check has to come before
        // the one for minPlusOne, which then deals with the next constant up.
        if (c <= minC)
            return replace(GoMakerBase::MakeInt(less ? 0 : 1, node->Type()));
        if (c > maxC)
            return replace(GoMakerBase::MakeInt(less ? 1 : 0, node->Type()));
        // At the upper bound one value separates the two outcomes: with a maximum of 255, `x <
        // 255` is `x != 255` and `x >= 255` is `x == 255`.
        if (c == maxC) {
            node->SetOperation(less ? kNotEqual : kEqual);
            return node;
        }
        // Just above the lower bound the comparison singles out the minimum: with a minimum of 0,
        // `x < 1` is `x == 0` and `x >= 1` is `x != 0`. The constant has to go down by one along
        // with the change of operation.
        if (c == minPlusOne) {
            GoExprCvm* old = Take(node, 2);
            GoExprCvm* minusOne = constants_.Decrement(old->AsConst());
            delete old;
            minusOne->PasteInto(node, 2);
            node->SetOperation(less ? kEqual : kNotEqual);
            return node;
        }
        return node;
    }
    case kAddOffset:
        // When the zero offset is dropped, the address takes over the type of the node, since the
        // offset may have changed what the pointer refers to.
        if (mode != kAddOffset && rc->Constant().IsZero()) {
            GoExprCvm* x = Take(node, 1);
            x->SetType(node->Type());
            return replace(x);
        }
        return node;
    default:
        if (op == kConvert || op == kLoad || op == kNegate || op == kComplement || op == kSignExtend)
            return node;
        GoInternalError("GoCanonicalizeImpl::CheckConstant", "illegal CVM");
        return node;
    }
}

// ---- Tests -----------------------------------------------------------------------------------

GoExprCvm* GoCanonicalizeImpl::MakeTest(GoExprCvm* x) {
    // Anything that is not yet a test becomes `x != 0`, with the 0 in x's own type so that both
    // sides agree.
    if (IsTest(x))
        return x;
    return new GoCmpCvm(kNotEqual, x->Type(), x, GoMakerBase::MakeInt(0, x->Type()));
}

// Takes a test and returns its opposite. Comparisons and logical operators are changed in place,
// while a constant or a `!` is replaced by another node, so the argument must not be used
// afterwards.
GoExprCvm* GoCanonicalizeImpl::NegateTest(GoExprCvm* test) {
    const int op = test->Operation();
    if (GoCmpCvm* cmp = test->AsCmp()) {
        cmp->Negate();
        return cmp;
    }
    switch (op) {
    case kConstant: {
        // A constant counts as true if it is not zero: 5 becomes 0, and 0 becomes 1.
        GoExprCvm* result = GoMakerBase::MakeInt(test->AsConst()->Constant().IsZero() ? 1 : 0, test->Type());
        delete test;
        return result;
    }
    case kLogicalAnd:
    case kLogicalOr: {
        // `!(a && b)` becomes `!a || !b`, and the other way round. The operands may be plain
        // values, so each is made a test before it is negated.
        test->SetOperation(op == kLogicalAnd ? kLogicalOr : kLogicalAnd);
        GoExprCvm* a = Take(test, 1);
        GoExprCvm* b = Take(test, 2);
        NegateTest(MakeTest(a))->PasteInto(test, 1);
        NegateTest(MakeTest(b))->PasteInto(test, 2);
        return test;
    }
    case kLogicalNot: {
        // The front end gives `!` its operand as it stands; as a test it is `operand != 0`.
        GoExprCvm* operand = Take(test, 1);
        delete test;
        return MakeTest(operand);
    }
    default:
        GoInternalError("GoCanonicalizeImpl::NegateTest", "can't handle logical op");
        return test;
    }
}

// Recognizes a truth value compared with constant 0 or 1, as in `(a < b) == 0`. The answer in
// negate assumes `==`; Test flips it for `!=`. On failure negate is left untouched.
bool GoCanonicalizeImpl::MatchTruthCompare(GoExprCvm* candidate, GoExprCvm* other, bool& negate) {
    GoConstCvm* c = other != nullptr ? other->AsConst() : nullptr;
    if (c == nullptr || candidate == nullptr)
        return false;
    const bool zero = c->Constant().IsZero();
    // A constant of 1 is considered for integer types only, whereas a zero of any type is
    // accepted.
    const bool one = !zero && IntegerOf(c->Type()) != nullptr && GoConstEval::IsOne(c);
    if (!zero && !one)
        return false;
    const int op = candidate->Operation();
    if (!((op >= kGreater && op <= kNotEqual) || op == kLogicalNot))
        return false;
    negate = zero;
    return true;
}

// Brings a condition into a form that a jump can use. Each round either returns a finished test or
// rewrites t into something simpler and looks at it again.
GoExprCvm* GoCanonicalizeImpl::Test(GoExprCvm* t, bool valueUsed, GoCanonicalizeState& state) {
    for (;;) {
        const int op = t->Operation();
        if (op == kGreater || op == kLessEqual || op == kLess || op == kGreaterEqual) {
            const std::uint8_t flag = t->AsCmp() != nullptr ? t->AsCmp()->Negated() : 0;
            GoExprCvm* a = Take(t, 1);
            GoExprCvm* b = Take(t, 2);
            delete t;
            // The operands are canonicalized in source order before they are exchanged, so the
            // statements they move out keep that order. Only then does `a > b` become `b < a` and
            // `a <= b` become `b >= a`.
            a = Expr(a, true, state);
            b = Expr(b, true, state);
            if (op == kGreater || op == kLessEqual)
                return Comparison(op == kGreater ? kLess : kGreaterEqual, b, a, flag);
            return Comparison(op, a, b, flag);
        }
        if (op == kEqual || op == kNotEqual) {
            bool negate = false;
            GoExprCvm* matched = nullptr;
            if (MatchTruthCompare(t->Op1(), t->Op2(), negate))
                matched = t->Op1();
            else if (MatchTruthCompare(t->Op2(), t->Op1(), negate))
                matched = t->Op2();
            if (matched != nullptr) {
                // `(a < b) != 0` is just `a < b`, while `(a < b) == 0` is its negation. The inner
                // test is detached before the outer comparison is deleted, and then goes round the
                // loop because it may need rewriting too.
                if (op == kNotEqual)
                    negate = !negate;
                GoExprCvm* test = static_cast<GoExprCvm*>(matched->Detach());
                delete t;
                t = negate ? NegateTest(test) : test;
                continue;
            }
            Operand(t, 1, true, state);
            Operand(t, 2, true, state);
            // The type is taken again from the operand, since canonicalizing it may have put a
            // different node there.
            t->SetType(t->Op1()->Type());
            return t;
        }
        if (op == kLogicalAnd || op == kLogicalOr) {
            // Here the logical operator is not split into jumps of its own. It is computed as a 1
            // or 0, and the condition becomes a comparison of that value with 0.
            GoExprCvm* truth = TruthValue(t);
            t = new GoCmpCvm(kNotEqual, truth->Type(), truth, GoMakerBase::MakeInt(0, truth->Type()));
            GoExprCvm* value = Take(t, 1);
            Expr(value, true, state)->PasteInto(t, 1);
            return t;
        }
        if (op == kLogicalNot) {
            GoExprCvm* operand = Take(t, 1);
            delete t;
            // `!x` as a condition is the negation of `x != 0`, or of x itself if that is already a
            // test.
            t = NegateTest(MakeTest(operand));
            continue;
        }
        if (op == kConstant)
            return t;
        // A plain value is wrapped in `!= 0` and handled by the equality branch in the next round.
        // If MakeTest returns the same node, it is a test of another kind and just its operand
        // remains to be canonicalized.
        GoExprCvm* test = MakeTest(t);
        if (test == t) {
            Operand(t, 1, true, state);
            return t;
        }
        t = test;
    }
}

// Splits `if (a && b) goto L` into `if (!a) goto skip; if (b) goto L; skip:`, so b is evaluated
// only if a holds. This fits a jump that is taken when its condition is true. The original jump is
// kept, target included, and gets b as its new condition.
GoRootCvm* GoCanonicalizeImpl::SplitAnd(GoJumpCvm* jump, GoCanonicalizeState& state) {
    GoExprCvm* condition = static_cast<GoExprCvm*>(jump->Expression()->Detach());
    GoExprCvm* a = Take(condition, 1);
    GoExprCvm* b = Take(condition, 2);
    delete condition;
    auto* skip = new GoLabelCvm();
    auto* first = new GoJumpCvm(kJumpIfTrue, skip, NegateTest(MakeTest(a)));
    // The first jump is linked in before it is canonicalized, so that the statements a needs go
    // ahead of it and thus ahead of everything b needs.
    pass_.LinkBefore(jump, first);
    pass_.CanonicalizeInPlace(first, pass_.Head());
    MakeTest(b)->PasteInto(jump, 1);
    GoRootCvm* result = pass_.Expression(jump, state);
    // The label follows the jump. The jump is the statement handed back, so that the statements
    // its test needs (a call's value kept in a temporary) go before it, not after it.
    result->RawNext()->LinkBefore(skip);
    return result;
}

// Splits `if (a || b) goto L` into `if (a) goto L; if (b) goto L`. Both jumps share the target, so
// no new label is needed, and b is reached only when a is false. As in SplitAnd, the jump must be
// one that is taken on a true condition.
GoRootCvm* GoCanonicalizeImpl::SplitOr(GoJumpCvm* jump, GoCanonicalizeState& state) {
    GoExprCvm* condition = static_cast<GoExprCvm*>(jump->Expression()->Detach());
    GoExprCvm* a = Take(condition, 1);
    GoExprCvm* b = Take(condition, 2);
    delete condition;
    auto* first = new GoJumpCvm(kJumpIfTrue, jump->Target(), MakeTest(a));
    pass_.LinkBefore(jump, first);
    pass_.CanonicalizeInPlace(first, pass_.Head());
    MakeTest(b)->PasteInto(jump, 1);
    return pass_.Expression(jump, state);
}
