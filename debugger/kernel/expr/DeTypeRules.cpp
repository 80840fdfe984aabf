/*
 * Works out the types of C operations and carries out conversions and pointer steps on target
 * values. Result types come from the processor descriptor, which is asked with basic type codes
 * and answers with one that is turned back into a debug type. DeMovePointer builds on the other
 * rules: it checks the count with DeConversionAllowed, converts it with DeConvertDatum and scales
 * it by DeElementSize. Illegal types end in error 3, arithmetic or conversion failures in error 5.
 */
#include "debugger/kernel/expr/DeTypeRules.h"

#include "debugger/kernel/expr/DeExprException.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeTypeViews.h"
#include "debugger/kernel/expr/DeValueAccess.h"
#include "debugger/kernel/expr/SsProxyType.h"

using namespace dbginfo;

namespace {

// The answer that stands for no result type; BasicOrError tests it before it looks up a type.
constexpr std::uint32_t kNotAllowed = 23;
// The status bits that make a result unusable. Other status bits do not stop a conversion or a
// pointer step.
constexpr SsWord kBadResult = SsStatus::DivideByZero | SsStatus::Invalid;

// Turns the processor's answer into a type. The refusal code, a code without a type and a type
// that is not scalar all become error 3, so callers get a usable scalar type or an exception.
const PaType& BasicOrError(std::uint32_t code) {
    const PaType* type = code == kNotAllowed ? nullptr : DeBasicType(static_cast<std::int32_t>(code));
    if (!type || !DeScalarView(*type)) throw DeSubExprException(3);
    return *type;
}

}  // namespace

const PaType& DeUnaryResultType(std::int32_t kind, const PaType& operand) {
    return BasicOrError(SsProxyProcessor().GetTypeSizeClass(kind, DeBasicTypeCode(operand)));
}

const PaType& DeCommonType(std::int32_t operation, const PaType& left, const PaType& right) {
    // Pointers are settled before the processor is asked. The answer depends on the operand order:
    // an int to the left of a pointer gives int.
    if (DePointerView(left) || DePointerView(right)) return left;
    return BasicOrError(SsProxyProcessor().GetConversionClass(operation, DeBasicTypeCode(left), DeBasicTypeCode(right)));
}

// The processor descriptor's table has no conversion question of its own (its slot 52 says
// whether it has a type model), so any two scalar types convert, as C's casts allow.
bool DeConversionAllowed(const PaType& from, const PaType& to) {
    // A pointer on one side is enough here, whatever the other side is, so a caller that needs two
    // scalars must check that itself, as DeCastOp does.
    if (DePointerView(from) || DePointerView(to)) return true;
    return DeScalarView(from) && DeScalarView(to) && DeBasicTypeCode(from) != 0 && DeBasicTypeCode(to) != 0;
}

DeTargetDatum DeConvertDatum(const DeTargetDatum& datum, const PaType& type) {
    // Placeholders and raw bytes of aggregates hold no typed value to convert.
    if (datum.GetKind() != DeTargetDatum::kScalar || !DeScalarView(type)) throw DeSubExprException(3);
    // The value is created with the destination type first, so the cast converts into that type
    // and its status tells whether this worked.
    SsValue value(DeValueTypeOf(type));
    value.CastAssign(datum.Value());
    if (value.Status() & kBadResult) throw DeSubExprException(5);
    return DeTargetDatum(type, value);
}

std::uint64_t DeElementSize(const PaPointerType& pointer) {
    const PaType* referenced = pointer.Ref();
    if (!referenced) throw DeSubExprException(3);
    const PaType& plain = DePlain(*referenced);
    // Void is tested before the data type view, which gives a void pointer a step of 1 instead of
    // an error.
    if (plain.AsVoidType()) return 1;
    const PaDataType* data = plain.AsDataType();
    if (!data) throw DeSubExprException(3);
    return data->Size();
}

DeTargetDatum DeMovePointer(const DeTargetDatum& pointer, const DeTargetDatum& count, bool subtract) {
    const PaPointerType* view = DePointerView(pointer.Type());
    const PaIntegerType* index = view ? view->Index() : nullptr;
    // The count must convert to the pointer's own index type; a pointer type without one cannot be
    // moved.
    if (!view || !index || !DeConversionAllowed(count.Type(), *index)) throw DeSubExprException(3);
    const std::uint64_t size = DeElementSize(*view);
    // A pointer moves only by values of its own difference type, which the processor answers as
    // the type of a pointer minus itself.
    const SsAbstractType* difference = (pointer.Value() - pointer.Value()).Type();
    SsValue offset(difference);
    // The count passes through the index type before it is widened or narrowed to the difference
    // type. With a count of 3 and elements of size 4, the offset becomes 3 and after scaling 12.
    offset.CastAssign(DeConvertDatum(count, *index).Value());
    SsValue scale(difference);
    // The 64-bit size is handed over as its low part and the bits above the lowest 32.
    scale.AssignInt64(static_cast<SsWord>(size), static_cast<SsWord>(size >> 32));
    offset *= scale;
    SsValue moved = pointer.Value();
    if (subtract)
        moved -= offset;
    else
        moved += offset;
    // Both statuses are checked, so an error in the scaling counts as much as one in the final
    // addition or subtraction.
    if ((offset.Status() | moved.Status()) & kBadResult) throw DeSubExprException(5);
    return DeTargetDatum(pointer.Type(), moved);
}
