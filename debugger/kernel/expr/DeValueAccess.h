#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "ToolUtil/ssvalue/SsValue.h"
#include "debugger/kernel/model/DcLocation.h"

class DeEvalScope;
class DeValue;
class DuContext;
namespace dbginfo { class PaType; }

// Moving target data between raw bytes, typed target values and expression values: the helpers
// the evaluator, the kernel table and the model share.

// The basic type code of a type (an enumeration's is that of its representation), 0 for none.
std::int32_t DeBasicTypeCode(const dbginfo::PaType& type);
// The typed-value class of a scalar debug type (a proxy of the processor's type object).
const SsAbstractType* DeValueTypeOf(const dbginfo::PaType& type);

void DeValueFromBytes(SsValue& value, const SsAbstractType* type, const std::uint8_t* bytes);
void DeValueToBytes(const SsValue& value, std::uint8_t* bytes);

// A value of `type` at a location through the processor descriptor: error 12 when the read
// fails, 11 when the write does.
SsValue DeReadTypedValue(const DcLocation& location, const dbginfo::PaType& type, const DuContext& context);
void DeWriteTypedValue(const DcLocation& location, const dbginfo::PaType& type, const DuContext& context,
                       const SsValue& value);

// A bit-field of `width` bits `offset` bits up in a container value, sign-extended when the
// container's type is signed; and the container with that field replaced.
SsValue DeExtractBitField(const SsValue& container, std::uint32_t offset, std::uint32_t width);
SsValue DeInsertBitField(const SsValue& container, const SsValue& field, std::uint32_t offset, std::uint32_t width);

// A text in double quotes, its first 60 characters and "..." when it has 60 or more.
std::string DeQuoteText(const std::string& text);
// The quoted text of the character array at a location (up to 63 bytes); empty when unreadable.
std::string DeCharArrayText(const DcLocation& location, const DeEvalScope& scope);

// How values shown in a context read the memory they point to.
struct DeFormatScope;
DeFormatScope DeFormatScopeFor(const DuContext& context);
// The type-display one-liners that such a scope offers (the macro language provides them).
class DeTargetDatum;
using DeOneLinerFormatter = std::optional<std::string> (*)(const DeTargetDatum& datum, const DuContext& context);
void DeSetOneLinerFormatter(DeOneLinerFormatter formatter);

// An lvalue of `type` at a location: 0, or 0xffff on any failure.
std::uint16_t DeLvalueAt(const DcLocation& location, const dbginfo::PaType& type, const DuContext& context,
                         DeValue& out);
// The value's datum converted to `type` when the conversion is allowed: 0, else 0xffff.
std::uint16_t DeConvertValue(const DeValue& value, const dbginfo::PaType& type, DeValue& out);
