/*
 * Evaluates the unary operators, casts and calls of the expression tree and prints them back in C
 * notation. Operators that need the place of an operand, such as address-of and the increments,
 * override Apply and see the whole value; others override ApplyTarget or ApplyHost and work on a
 * target datum or a host value. Each fills the result passed in and returns it, or throws a
 * sub-expression error code. Type decisions are left to the type rules, and assignments go through
 * the operand's location.
 */
#include "debugger/kernel/expr/DeCOperators.h"

#include "debugger/kernel/expr/DeEvalScope.h"
#include "debugger/kernel/expr/DeHostData.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/expr/DeTypeRules.h"
#include "debugger/kernel/expr/DeTypeViews.h"
#include "debugger/kernel/expr/DeValue.h"

using namespace dbginfo;

namespace {

DcLocation FromRecord(const DkLocationRecord& record) { return DcLocation(record.zone, record.address); }

// A host pointer that carries no target type is dereferenced as a pointer to int.
const PaType& HostPointeeType(const DeHostPointerData& pointer) {
    return pointer.TargetType() ? *pointer.TargetType() : DeIntType();
}

// A missing operand prints nothing, so an incomplete node can still be printed.
void PrintOperand(std::ostream& stream, const DeOperator* operand) {
    if (operand) operand->Print(stream);
}

}  // namespace

DeValue DeTargetLvalue(const DcLocation& location, const PaType& type, const DeEvalScope& scope) {
    return DeValue(DeLocation(DeTargetLocation(DuVarAccess(location, &type, scope.Context()), type)));
}

// The pointer must have storage, because it is dereferenced here. The place combines that storage
// with the pointer's offset and the type to view it as.
DeStorageLocation DeStoragePlace(const DeHostPointerData& pointer, const PaType& type) {
    return DeStorageLocation(*pointer.Storage(), type, pointer.Offset());
}

// The result is an lvalue and not the contents, so *p can be assigned to or have its address
// taken. A pointer whose target type is unknown is refused like a value that is no pointer, with
// error 1.
DeValue& DeDerefOp::ApplyTarget(DeValue& result, const DeTargetDatum& operand, DeEvalScope& scope) const {
    const PaPointerType* pointer = DePointerView(operand.Type());
    if (!pointer || !pointer->Ref()) throw DeSubExprException(1);
    return result = DeTargetLvalue(FromRecord(operand.ToLocation()), *pointer->Ref(), scope);
}

DeValue& DeDerefOp::ApplyHost(DeValue& result, const DeHostValue& operand, DeEvalScope&) const {
    if (!operand.Type() || !operand.Type()->AsPointerType()) throw DeSubExprException(1);
    const DeHostPointerData& pointer = operand.Data().AsPointer();
    // The storage is passed along beside the place because DeAdrOfOp needs an owner to turn the
    // location back into a pointer.
    return result = DeValue(DeLocation(DeStoragePlace(pointer, HostPointeeType(pointer)), pointer.Storage()));
}

// The node adds itself before its operand's references, so outer dereferences come before inner
// ones.
void DeDerefOp::CollectReferences(std::vector<const DeOperator*>& nodes) const {
    nodes.push_back(this);
    DeUnaryOp::CollectReferences(nodes);
}

void DeDerefOp::Print(std::ostream& stream) const {
    stream << "*";
    PrintOperand(stream, Operand());
}

// Three kinds of operand have an address: a place in macro storage gives a host pointer, a place
// in target memory gives a target pointer, and a function value stands for its own address.
// Everything else ends in error 2.
DeValue& DeAdrOfOp::Apply(DeValue& result, const DeValue& operand, DeEvalScope&) const {
    if (operand.IsLvalue() && operand.Location().GetKind() == DeLocation::kStorage) {
        const DeLocation& location = operand.Location();
        if (!location.Owner()) throw DeSubExprException(2);
        const DeTypePair types = operand.Types();
        // A location that covers the whole storage gets the marker kWhole in place of an offset,
        // which keeps it distinct from a pointer to offset 0.
        const std::uint64_t offset =
            location.IsWholeStorage() ? DeHostPointerData::kWhole : location.Storage().Offset();
        // The new pointer receives the location's owner together with both operand types, so a
        // later dereference still knows the target type.
        return result = DeValue(DeHostValue(
                   DeHostPointerType::Instance(),
                   std::make_unique<DeHostPointerData>(location.Owner(), offset, types.target, types.host)));
    }
    if (operand.IsLvalue() && operand.Location().GetKind() == DeLocation::kTarget) {
        const DeTargetLocation& target = operand.Location().Target();
        // C gives bit fields no address, and a value without a target address has nothing to point
        // to.
        if (!target.HasAddress() || target.IsBitField()) throw DeSubExprException(2);
        const PaPointerType* pointerType = target.Type().PointerToDefaultMemory();
        if (!pointerType) throw DeSubExprException(2);
        DkLocationRecord record;
        record.zone = target.Address().zone;
        record.address = target.Address().address;
        // Making the pointer can still fail with error 2 when the processor cannot point to that
        // zone and address.
        return result = DeValue(DeTargetDatumFromPointerBytes(*pointerType, record));
    }
    // A function is already held as a pointer to it, so &f gives the same value as f. Lvalues were
    // handled above, so a variable that holds a function pointer gives the variable's own address.
    if (!operand.IsLvalue() && operand.IsTarget()) {
        const PaPointerType* pointer = DePointerView(*operand.Types().target);
        if (pointer && pointer->Ref() && DePlain(*pointer->Ref()).AsFunctionType()) return result = operand;
    }
    throw DeSubExprException(2);
}

void DeAdrOfOp::CollectReferences(std::vector<const DeOperator*>& nodes) const {
    nodes.push_back(this);
    DeUnaryOp::CollectReferences(nodes);
}

void DeAdrOfOp::Print(std::ostream& stream) const {
    stream << "&";
    PrintOperand(stream, Operand());
}

// The value is unchanged, but its type becomes the one the processor answers for unary plus, as
// C's integer promotion asks.
DeValue& DePlusOp::ApplyTarget(DeValue& result, const DeTargetDatum& operand, DeEvalScope&) const {
    if (!DeScalarView(operand.Type())) throw DeSubExprException(3);
    return result = DeValue(DeConvertDatum(operand, DeUnaryResultType(kDeUnaryPlus, operand.Type())));
}

void DePlusOp::Print(std::ostream& stream) const {
    stream << "+";
    PrintOperand(stream, Operand());
}

// Serves both negation and complement: operation 0 negates, any other value complements. Pointers
// are excluded explicitly in addition to the scalar check.
DeValue& DeNegateOp::ApplyTarget(DeValue& result, const DeTargetDatum& operand, DeEvalScope&) const {
    if (!DeScalarView(operand.Type()) || DePointerView(operand.Type())) throw DeSubExprException(3);
    const PaType& type = DeUnaryResultType(operation_ == 0 ? kDeNegation : kDeComplement, operand.Type());
    // The operand is converted before the operation, so the arithmetic runs in the result type.
    // Where the processor answers int for a char, negating -128 gives 128, which a signed 8-bit
    // type could not hold.
    return result = DeValue(DeConvertDatum(operand, type).Unary(operation_ == 0 ? 0 : 1));
}

void DeNegateOp::Print(std::ostream& stream) const {
    stream << (operation_ == 0 ? "-" : "~");
    PrintOperand(stream, Operand());
}

// Overrides Apply because truth is asked of the whole value, so no type check precedes it.
DeValue& DeNotOp::Apply(DeValue& result, const DeValue& operand, DeEvalScope&) const {
    return result = DeValue(DeTruth(!operand.IsTrue()));
}

void DeNotOp::Print(std::ostream& stream) const {
    stream << "!";
    PrintOperand(stream, Operand());
}

namespace {

// The new value of an increment or decrement; the old one is read into `old`.
DeTargetDatum Stepped(const DeValue& operand, std::int32_t operation, const DeEvalScope& scope,
                      std::optional<DeTargetDatum>& old) {
    // This comes before the operand is read, so an evaluation that must not have side effects
    // stops with error 6 and nothing is written.
    if (scope.NoSideEffects() || !operand.IsLvalue()) throw DeSubExprException(6);
    if (!operand.IsTarget() || !DeScalarView(*operand.Types().target)) throw DeSubExprException(3);
    // The operand is read once, and the new value is computed from this copy. The postfix form
    // returns the same copy.
    old = operand.TargetDatum();
    const PaType& type = old->Type();
    if (const PaPointerType* pointer = DePointerView(type)) {
        // Stepping needs a pointee with a data type, so a pointer to a function is refused.
        if (!pointer->Ref() || !DeDataView(*pointer->Ref())) throw DeSubExprException(3);
        // The step counts elements, not bytes: an increment of a pointer to 4-byte elements adds
        // 4.
        return DeMovePointer(*old, DeIntDatum(1), operation != 0);
    }
    // The literal 1 is built in the operand's own type, so both sides of the addition or
    // subtraction match, for floating types too.
    return old->Binary(operation == 0 ? 0 : 1, DeTargetDatumFromText(type, "1"));
}

}  // namespace

DeValue& DePreIncOp::Apply(DeValue& result, const DeValue& operand, DeEvalScope& scope) const {
    std::optional<DeTargetDatum> old;
    operand.Location().AssignContents(DeContents(Stepped(operand, operation_, scope, old)));
    // The operand itself is returned, still an lvalue, so the result refers to the place just
    // written.
    return result = operand;
}

void DePreIncOp::Print(std::ostream& stream) const {
    stream << (operation_ == 0 ? "++" : "--");
    PrintOperand(stream, Operand());
}

DeValue& DePostIncOp::Apply(DeValue& result, const DeValue& operand, DeEvalScope& scope) const {
    std::optional<DeTargetDatum> old;
    operand.Location().AssignContents(DeContents(Stepped(operand, operation_, scope, old)));
    // The value from before the assignment is returned as a plain datum without a location. For x
    // holding 5, x++ stores 6 and yields 5.
    return result = DeValue(*old);
}

void DePostIncOp::Print(std::ostream& stream) const {
    PrintOperand(stream, Operand());
    stream << (operation_ == 0 ? "++" : "--");
}

// An array is answered from its type alone, before the base class handles the operand. Other
// operands go on to ApplyHost or ApplyTarget below.
DeValue& DeSizeOfOp::Apply(DeValue& result, const DeValue& operand, DeEvalScope& scope) const {
    const DeTypePair types = operand.Types();
    if (types.target) {
        if (const PaArrayType* array = DeArrayView(*types.target))
            return result = DeValue(DeIntDatum(static_cast<std::int64_t>(array->Size())));
    }
    return DeUnaryOp::Apply(result, operand, scope);
}

DeValue& DeSizeOfOp::ApplyHost(DeValue& result, const DeHostValue& operand, DeEvalScope&) const {
    return result = DeValue(DeIntDatum(operand.Data().Size()));
}

DeValue& DeSizeOfOp::ApplyTarget(DeValue& result, const DeTargetDatum& operand, DeEvalScope&) const {
    // Typedefs and qualifiers are looked through; a type that is not a data type has no size and
    // gives error 3.
    const PaDataType* data = DeDataView(operand.Type());
    if (!data) throw DeSubExprException(3);
    return result = DeValue(DeIntDatum(static_cast<std::int64_t>(data->Size())));
}

void DeSizeOfOp::Print(std::ostream& stream) const {
    // The space keeps the keyword apart from an operand that starts with a letter.
    stream << "sizeof ";
    PrintOperand(stream, Operand());
}

DeCastOp::DeCastOp(std::unique_ptr<DeTypeOp> type, DeOperatorPtr operand)
    : DeUnaryOp(std::move(operand)), type_(std::move(type)) {}
// Defined here because destroying the unique_ptr member needs the complete DeTypeOp.
DeCastOp::~DeCastOp() = default;

DeValue& DeCastOp::ApplyTarget(DeValue& result, const DeTargetDatum& operand, DeEvalScope& scope) const {
    // The type is resolved at each application, with the scope of that evaluation, and not when
    // the node is built.
    const PaType& type = type_->ResolveType(scope);
    // Both scalar checks are needed: DeConversionAllowed accepts any partner once one side is a
    // pointer, so a structure could otherwise pass as the source of a pointer cast.
    if (!DeScalarView(type) || !DeScalarView(operand.Type()) || !DeConversionAllowed(operand.Type(), type))
        throw DeSubExprException(3);
    return result = DeValue(DeConvertDatum(operand, type));
}

void DeCastOp::Print(std::ostream& stream) const {
    stream << "(";
    type_->Print(stream);
    stream << ")";
    PrintOperand(stream, Operand());
}

// Functions of the debugged program are not called; the attempt is error 8 whatever the arguments.
DeValue& DeCallOp::ApplyTarget(DeValue&, const DeTargetDatum&, DeEvalScope&) const { throw DeSubExprException(8); }

DeValue& DeCallOp::ApplyHost(DeValue& result, const DeHostValue& callee, DeEvalScope& scope) const {
    // A called function may change state, so a call is refused outright when side effects are not
    // allowed.
    if (scope.NoSideEffects()) throw DeSubExprException(8);
    if (!callee.Type() || !callee.Type()->AsFunctionType()) throw DeSubExprException(8, DeText(kDeNotAFunction));
    const DeHostFunctionData& function = callee.Data().AsFunction();
    // The count is checked before any argument is evaluated, so a call with the wrong number
    // leaves no side effects from its arguments.
    if (arguments_.size() != function.ParamCount()) throw DeSubExprException(8, DeText(kDeWrongArgumentCount));
    std::vector<DeValue> values;
    values.reserve(arguments_.size());
    for (const DeOperatorPtr& argument : arguments_) {
        DeValue value;
        argument->Evaluate(value, scope);
        // Arguments are evaluated from left to right, and the function gets their contents instead
        // of their locations.
        values.emplace_back(value.Contents());
    }
    function.Call(result, values, scope);
    return result;
}

// The call adds no entry for itself, only those of the callee and then of the arguments in order.
void DeCallOp::CollectReferences(std::vector<const DeOperator*>& nodes) const {
    DeUnaryOp::CollectReferences(nodes);
    for (const DeOperatorPtr& argument : arguments_) argument->CollectReferences(nodes);
}

void DeCallOp::Print(std::ostream& stream) const {
    PrintOperand(stream, Operand());
    stream << "(";
    for (std::size_t i = 0; i < arguments_.size(); ++i) {
        // The separator goes before each argument except the first, so a call without arguments
        // prints as f().
        if (i) stream << ", ";
        arguments_[i]->Print(stream);
    }
    stream << ")";
}
