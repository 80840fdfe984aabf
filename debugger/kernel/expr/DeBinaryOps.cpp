/*
 * Applies the two-operand operators of C expressions, and the conditional operator, to values that
 * live either in the debugged program (target) or in the debugger (host). Arithmetic brings both
 * operands to a common type first, while pointers take their own path, scaled by element size.
 * Compound assignment reuses the plain operators: it computes the new value with one of them,
 * converts it to the type of the left side and then stores it. The logical and conditional
 * operators work on unevaluated operands, so that an operand that is not needed has no effects.
 * Failures are thrown as DeSubExprException: 3 for unsuitable operands, 5 for a string index out
 * of range and 6 for a left side that cannot be assigned.
 */
#include "debugger/kernel/expr/DeCOperators.h"

#include "debugger/kernel/expr/DeEvalScope.h"
#include "debugger/kernel/expr/DeHostData.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeTypeRules.h"
#include "debugger/kernel/expr/DeTypeViews.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/expr/SsProxyType.h"

using namespace dbginfo;

namespace {

// Indexed by the operation code itself, so the order must follow the codes 0 to 9.
constexpr const char* kOperationTexts[] = {"+", "-", "*", "/", "%", "<<", ">>", "&", "|", "^"};
// Indexed by the distance from kDeEqual, so the comparison codes must be consecutive and in this
// order.
constexpr const char* kCompareTexts[] = {"==", "!=", "<", "<=", ">", ">="};
// The first ten follow the order of kOperationTexts, and plain assignment comes last at index
// kDeAssign. A new compound operator has to be added to both tables at the same position.
constexpr const char* kAssignTexts[] = {"+=", "-=", "*=", "/=", "%=", "<<=", ">>=", "&=", "|=", "^=", "="};
constexpr std::int32_t kUnsignedChar = 3;

bool IsScalar(const DeTargetDatum& datum) { return DeScalarView(datum.Type()) != nullptr; }
// The scalar test does not rule out pointers, which is why operators that refuse them ask for this
// as well.
bool IsPointer(const DeTargetDatum& datum) { return DePointerView(datum.Type()) != nullptr; }
bool IsInteger(const DeTargetDatum& datum) { return DeIntegerView(datum.Type()) != nullptr; }

// Both operands in the type the operation works in: error 3 when a conversion is not allowed.
DeTargetDatum Arithmetic(std::int32_t operation, const DeTargetDatum& left, const DeTargetDatum& right) {
    const PaType& common = DeCommonType(operation, left.Type(), right.Type());
    if (!DeConversionAllowed(left.Type(), common) || !DeConversionAllowed(right.Type(), common))
        throw DeSubExprException(3);
    // Binary gets two operands of the same type, because each side has been converted separately
    // beforehand.
    return DeConvertDatum(left, common).Binary(operation, DeConvertDatum(right, common));
}

void PrintOperand(std::ostream& stream, const DeOperator* operand) {
    // An operator may have no operands: DeAssignOp creates such helpers with null on both sides.
    if (operand) operand->Print(stream);
}

}  // namespace

const char* DeCodedBinaryOp::OperationText() const {
    return operation_ >= 0 && operation_ <= 9 ? kOperationTexts[operation_] : "?";
}

void DeCodedBinaryOp::Print(std::ostream& stream) const {
    PrintOperand(stream, Left());
    stream << OperationText();
    PrintOperand(stream, Right());
}

const char* DeCompareOp::OperationText() const {
    return Operation() >= kDeEqual && Operation() <= kDeGreaterEqual ? kCompareTexts[Operation() - kDeEqual] : "??";
}

const char* DeAssignOp::OperationText() const {
    return Operation() >= 0 && Operation() <= kDeAssign ? kAssignTexts[Operation()] : "?=";
}

DeValue& DeArithOp::ApplyTargetTarget(DeValue& result, const DeTargetDatum& left, const DeTargetDatum& right,
                                      DeEvalScope&) const {
    // Pointers are refused here, which also covers addition and subtraction once their own pointer
    // cases have been dealt with.
    if (!IsScalar(left) || !IsScalar(right) || IsPointer(left) || IsPointer(right)) throw DeSubExprException(3);
    return result = DeValue(Arithmetic(Operation(), left, right));
}

DeValue& DeAddOp::ApplyTargetTarget(DeValue& result, const DeTargetDatum& left, const DeTargetDatum& right,
                                    DeEvalScope& scope) const {
    if (IsPointer(left) && IsPointer(right)) throw DeSubExprException(3);
    if (IsPointer(left) || IsPointer(right)) {
        // Addition works in either order, so p + 2 and 2 + p both end up as the pointer moved by
        // the count. The case of two pointers has been refused above, so exactly one side is a
        // pointer here.
        const DeTargetDatum& pointer = IsPointer(left) ? left : right;
        const DeTargetDatum& count = IsPointer(left) ? right : left;
        if (!IsInteger(count)) throw DeSubExprException(3);
        return result = DeValue(DeMovePointer(pointer, count, false));
    }
    return DeArithOp::ApplyTargetTarget(result, left, right, scope);
}

DeValue& DeAddOp::ApplyHostHost(DeValue& result, const DeHostValue& left, const DeHostValue& right,
                                DeEvalScope&) const {
    // Two host values can only be added when both are strings, and the result is their
    // concatenation in the type of the left one.
    if (!left.Type() || !left.Type()->AsStringType() || !right.Type() || !right.Type()->AsStringType())
        throw DeSubExprException(3);
    return result = DeValue(DeHostValue(*left.Type(), std::make_unique<DeHostStringData>(
                                                          left.Data().AsString().Text() + right.Data().AsString().Text())));
}

DeValue& DeSubOp::ApplyTargetTarget(DeValue& result, const DeTargetDatum& left, const DeTargetDatum& right,
                                    DeEvalScope& scope) const {
    // A pointer may be subtracted from a pointer but not from a number.
    if (IsPointer(right) && !IsPointer(left)) throw DeSubExprException(3);
    if (IsPointer(left) && IsPointer(right)) {
        const PaPointerType& a = *DePointerView(left.Type());
        const PaPointerType& b = *DePointerView(right.Type());
        // The difference counts elements, so both pointers need a known data type behind them, and
        // the two types must be equal in their plain form. The left pointer also has to supply the
        // index type in which the result is given.
        if (!a.Ref() || !b.Ref() || !DeDataView(*a.Ref()) || !DeDataView(*b.Ref()) || !a.Index() ||
            !DePlain(*a.Ref()).Equals(DePlain(*b.Ref())))
            throw DeSubExprException(3);
        const PaType& index = *a.Index();
        // The distance comes out in bytes and is then divided by the element size, both in the
        // index type. Two int pointers 12 bytes apart, with 4-byte ints, give 3.
        const DeTargetDatum bytes = DeConvertDatum(left.Difference(right, index), index);
        const DeTargetDatum size = DeConvertDatum(DeIntDatum(static_cast<std::int64_t>(DeElementSize(a))), index);
        return result = DeValue(bytes.Binary(kDeDiv, size));
    }
    if (IsPointer(left)) {
        if (!IsInteger(right)) throw DeSubExprException(3);
        // The last argument selects the direction: true moves the pointer back, whereas the
        // addition above passes false.
        return result = DeValue(DeMovePointer(left, right, true));
    }
    return DeArithOp::ApplyTargetTarget(result, left, right, scope);
}

DeValue& DeShiftOp::ApplyTargetTarget(DeValue& result, const DeTargetDatum& left, const DeTargetDatum& right,
                                      DeEvalScope&) const {
    if (!IsScalar(left) || !IsScalar(right)) throw DeSubExprException(3);
    const PaType& type = DeCommonType(Operation(), left.Type(), right.Type());
    // The count is the processor's unsigned char, whether or not the program describes one.
    const SsAbstractType* countType = SsProxyTypeFor(SsProxyProcessor().GetBasicType(kUnsignedChar));
    const DeTargetDatum count(right.Type(), right.Value().CastTo(countType));
    // Only the left operand is converted to the common type. The count keeps its own conversion,
    // because it merely says how far to shift.
    return result = DeValue(DeConvertDatum(left, type).Binary(Operation(), count));
}

DeValue& DeBitOp::ApplyTargetTarget(DeValue& result, const DeTargetDatum& left, const DeTargetDatum& right,
                                    DeEvalScope&) const {
    // Bit operations have no meaning for floating values, so these are refused in addition to
    // pointers.
    if (!IsScalar(left) || !IsScalar(right) || IsPointer(left) || IsPointer(right) || DeIsFloating(left.Type()) ||
        DeIsFloating(right.Type()))
        throw DeSubExprException(3);
    return result = DeValue(Arithmetic(Operation(), left, right));
}

DeValue& DeCompareOp::ApplyTargetTarget(DeValue& result, const DeTargetDatum& left, const DeTargetDatum& right,
                                        DeEvalScope&) const {
    // Pointers are allowed here, unlike in arithmetic, so two addresses can be compared.
    if (!IsScalar(left) || !IsScalar(right)) throw DeSubExprException(3);
    const PaType& common = DeCommonType(Operation(), left.Type(), right.Type());
    const DeTargetDatum a = DeConvertDatum(left, common);
    const DeTargetDatum b = DeConvertDatum(right, common);
    return result = DeValue(DeTruth(a.Compare(Operation(), b)));
}

DeValue& DeCompareOp::ApplyHostHost(DeValue& result, const DeHostValue& left, const DeHostValue& right,
                                    DeEvalScope&) const {
    // Host types are compared by identity: both values must refer to the same type object.
    if (left.Type() != right.Type()) throw DeSubExprException(3);
    return result = DeValue(DeTruth(left.Data().Compare(Operation(), right.Data())));
}

DeValue& DeAssignOp::Apply(DeValue& result, const DeValue& left, const DeValue& right, DeEvalScope& scope) const {
    try {
        // Checked before anything is computed or written, so an evaluation without side effects
        // leaves memory and macro variables alone.
        if (scope.NoSideEffects() || !left.IsLvalue()) throw DeSubExprException(6);
        const DeLocation& location = left.Location();
        if (Operation() == kDeAssign && location.IsWholeStorage()) {
            // Macro variables take whatever is assigned to them, type and all.
            location.AssignContents(right.Contents());
            // The stored type may just have changed, so the result is a new location on the same
            // storage and not a copy of left, which was made for the old contents.
            return result = DeValue(DeLocation(DeStorageLocation(location.Storage().Storage()), location.Owner()));
        }
        // Starts as the right side and, for a compound operator, is replaced by the computed
        // result. For x += 2 it ends up holding x + 2. Since left arrives already evaluated, its
        // expression is not evaluated a second time.
        DeValue value = right;
        if (Operation() != kDeAssign) {
            if (!left.IsTarget() && !right.IsTarget()) {
                if (Operation() != kDeAdd) throw DeSubExprException(3);
                // The helper needs no operands, because Apply is given finished values. It takes
                // over this operator's position so that an error inside it is reported at the
                // assignment.
                DeAddOp concatenation(nullptr, nullptr);
                concatenation.SetPosition(Position());
                concatenation.Apply(value, left, right, scope);
            } else {
                const DeTypePair l = left.Types();
                const DeTypePair r = right.Types();
                const bool rightPointer = r.target && DePointerView(*r.target);
                const bool leftPointer = l.target && DePointerView(*l.target);
                // Both forms are legal as plain expressions but cannot be stored back: n + p gives
                // a pointer although n is a number, and p - q gives a count although p is a
                // pointer.
                if ((Operation() == kDeAdd && rightPointer) || (Operation() == kDeSub && leftPointer && rightPointer))
                    throw DeSubExprException(3);
                std::unique_ptr<DeBinaryOp> op;
                switch (Operation()) {
                    case kDeAdd: op = std::make_unique<DeAddOp>(nullptr, nullptr); break;
                    case kDeSub: op = std::make_unique<DeSubOp>(nullptr, nullptr); break;
                    case kDeMul: case kDeDiv: case kDeRem:
                        op = std::make_unique<DeArithOp>(Operation(), nullptr, nullptr);
                        break;
                    case kDeShl: case kDeShr: op = std::make_unique<DeShiftOp>(Operation(), nullptr, nullptr); break;
                    case kDeAnd: case kDeOr: case kDeXor:
                        op = std::make_unique<DeBitOp>(Operation(), nullptr, nullptr);
                        break;
                    default: throw DeSubExprException(3);
                }
                op->SetPosition(Position());
                op->Apply(value, left, right, scope);
            }
        }
        const DeTypePair target = left.Types();
        const DeTypePair given = value.Types();
        // The computed value may have another type than the left side, as when a char is increased
        // by an int, so it is converted back before storing. Values that are not scalars on both
        // sides, or have no allowed conversion, go on unchanged.
        if (target.target && given.target && DeScalarView(*target.target) && DeScalarView(*given.target) &&
            DeConversionAllowed(*given.target, *target.target))
            value = DeValue(DeConvertDatum(value.TargetDatum(), *target.target));
        // A value that exists only in the debugger, such as a string, cannot be written into the
        // program's memory.
        if (location.GetKind() == DeLocation::kTarget && !value.IsTarget()) throw DeSubExprException(3);
        location.AssignContents(value.Contents());
        // The result is the left side itself, still a location, so assignments can be chained.
        return result = left;
    } catch (const DeSubExprException& error) {
        // Reposition has to throw again, because no value is returned after it.
        Reposition(error);
    }
}

DeValue& DeSubscriptOp::Apply(DeValue& result, const DeValue& left, const DeValue& right, DeEvalScope& scope) const {
    try {
        const DeTypePair index = right.Types();
        if (!right.IsTarget() || !index.target || !DeIntegerView(*index.target)) throw DeSubExprException(3);
        const DeTypePair types = left.Types();
        const PaArrayType* array = types.target ? DeArrayView(*types.target) : nullptr;
        // An array that has a location is indexed in place, without turning it into a pointer
        // first. Everything else, such as a pointer or a host string, goes on to the base class.
        if (left.IsLvalue() && left.IsTarget() && array && array->Element()) {
            const PaDataType& element = *array->Element();
            SsWord low = 0;
            right.TargetDatum().Value().ToValue(&low, 0);
            // The offset is in bytes: index 3 with 4-byte elements gives 12.
            const std::uint32_t offset = static_cast<std::uint32_t>(element.Size()) * low;
            const DeLocation& location = left.Location();
            if (location.GetKind() == DeLocation::kTarget)
                return result = DeValue(DeLocation(location.Target().Member(element, offset)));
            // Arrays in the debugger's own storage get a location inside that storage, and the
            // owner is handed on with it.
            return result = DeValue(DeLocation(location.Storage().Moved(offset, element), location.Owner()));
        }
        return DeBinaryOp::Apply(result, left, right, scope);
    } catch (const DeSubExprException& error) {
        Reposition(error);
    }
}

DeValue& DeSubscriptOp::ApplyTargetTarget(DeValue& result, const DeTargetDatum& left, const DeTargetDatum& right,
                                          DeEvalScope& scope) const {
    const PaPointerType* pointer = DePointerView(left.Type());
    if (!pointer || !pointer->Ref() || !DeDataView(*pointer->Ref())) throw DeSubExprException(3);
    // p[i] is computed as p moved by i elements, by the same function that pointer addition uses.
    // The result is a location in the program and not a copied value, so it can be assigned to.
    const DkLocationRecord at = DeMovePointer(left, right, false).ToLocation();
    return result = DeTargetLvalue(DcLocation(at.zone, at.address), *pointer->Ref(), scope);
}

DeValue& DeSubscriptOp::ApplyHostTarget(DeValue& result, const DeHostValue& left, const DeTargetDatum& right,
                                        DeEvalScope&) const {
    if (!left.Type() || !left.Type()->AsStringType()) throw DeSubExprException(3);
    const std::string& text = left.Data().AsString().Text();
    const bool negative = right.Value().IsNegative();
    const std::uint64_t index = right.AsUnsigned64();
    // An index equal to the length is refused too, so "abc"[3] raises error 5. The sign is checked
    // separately because the unsigned index no longer shows it.
    if (negative || index >= text.size()) throw DeSubExprException(5);
    // Characters are widened as signed, so a byte of 0xE9 yields -23 and not 233.
    return result = DeValue(DeIntDatum(static_cast<signed char>(text[index])));
}

void DeSubscriptOp::CollectReferences(std::vector<const DeOperator*>& nodes) const {
    // The node goes in before whatever the base class adds, so an outer subscript precedes those
    // inside its operands.
    nodes.push_back(this);
    DeBinaryOp::CollectReferences(nodes);
}

void DeSubscriptOp::Print(std::ostream& stream) const {
    PrintOperand(stream, Left());
    stream << "[";
    PrintOperand(stream, Right());
    stream << "]";
}

DeValue& DeCommaOp::Apply(DeValue& result, const DeValue&, const DeValue& right, DeEvalScope&) const {
    // By now the left operand has been evaluated and had its effects, and only its value is
    // dropped.
    return result = right;
}

void DeCommaOp::Print(std::ostream& stream) const {
    PrintOperand(stream, Left());
    stream << ",";
    PrintOperand(stream, Right());
}

DeValue& DeLogAndOp::EvaluateOperands(DeValue& result, const DeOperator& left, const DeOperator& right,
                                      DeEvalScope& scope) const {
    try {
        DeValue value;
        bool outcome = left.Evaluate(value, scope).IsTrue();
        // The right operand is evaluated only when the left is true, so p && p->x never touches
        // memory through a null p. This is why the operator overrides EvaluateOperands and not
        // Apply, where both values would already exist.
        if (outcome) outcome = right.Evaluate(value, scope).IsTrue();
        return result = DeValue(DeTruth(outcome));
    } catch (const DeSubExprException& error) {
        Reposition(error);
    }
}

void DeLogAndOp::Print(std::ostream& stream) const {
    PrintOperand(stream, Left());
    stream << "&&";
    PrintOperand(stream, Right());
}

DeValue& DeLogOrOp::EvaluateOperands(DeValue& result, const DeOperator& left, const DeOperator& right,
                                     DeEvalScope& scope) const {
    try {
        DeValue value;
        bool outcome = left.Evaluate(value, scope).IsTrue();
        // The mirror image of the logical AND: a true left operand settles the result and the
        // right one is not evaluated.
        if (!outcome) outcome = right.Evaluate(value, scope).IsTrue();
        return result = DeValue(DeTruth(outcome));
    } catch (const DeSubExprException& error) {
        Reposition(error);
    }
}

void DeLogOrOp::Print(std::ostream& stream) const {
    PrintOperand(stream, Left());
    stream << "||";
    PrintOperand(stream, Right());
}

DeValue& DeCondOp::EvaluateOperands(DeValue& result, const DeOperator& first, const DeOperator& second,
                                    const DeOperator& third, DeEvalScope& scope) const {
    try {
        DeValue condition;
        // Only the chosen branch is evaluated, directly into result. It keeps its own type, as the
        // two branches are not converted to a common one, and so 1 ? a : b gives exactly what a
        // gives.
        if (first.Evaluate(condition, scope).IsTrue()) return second.Evaluate(result, scope);
        return third.Evaluate(result, scope);
    } catch (const DeSubExprException& error) {
        Reposition(error);
    }
}

void DeCondOp::Print(std::ostream& stream) const {
    PrintOperand(stream, First());
    stream << "?";
    PrintOperand(stream, Second());
    stream << ":";
    PrintOperand(stream, Third());
}
