#pragma once
#include <cstdint>

#include "debugger/kernel/expr/DeTargetDatum.h"

namespace dbginfo {
class PaType;
class PaPointerType;
}  // namespace dbginfo

// The C rules of result types and conversions, as the processor descriptor answers them: the
// evaluator holds no table of its own. A rule that does not allow an operation is error 3.

// Unary operator kinds the processor is asked about.
enum DeUnaryKind : std::int32_t { kDeNegation = 0, kDeComplement = 1, kDeUnaryPlus = 8 };

const dbginfo::PaType& DeUnaryResultType(std::int32_t kind, const dbginfo::PaType& operand);
// The type a binary operation of `operation` works in (the left type when either is a pointer).
const dbginfo::PaType& DeCommonType(std::int32_t operation, const dbginfo::PaType& left, const dbginfo::PaType& right);
bool DeConversionAllowed(const dbginfo::PaType& from, const dbginfo::PaType& to);
// The datum converted into `type` (error 5 when the conversion reports an error).
DeTargetDatum DeConvertDatum(const DeTargetDatum& datum, const dbginfo::PaType& type);
// The size of what a pointer points to: 1 for void; error 3 for a function.
std::uint64_t DeElementSize(const dbginfo::PaPointerType& pointer);
// The pointer moved by `count` elements (subtracting when `subtract`), in the pointer's type.
DeTargetDatum DeMovePointer(const DeTargetDatum& pointer, const DeTargetDatum& count, bool subtract);
