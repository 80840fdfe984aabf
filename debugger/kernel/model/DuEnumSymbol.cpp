/*
 * Builds an enumerator's value on demand from its stored integer, sized by the enumeration type;
 * both read paths end in the same code and ignore the context.
 */
#include "debugger/kernel/model/DuEnumSymbol.h"

#include "debugger/kernel/model/DuVarAccess.h"

using namespace dbginfo;

DuEnumSymbol::DuEnumSymbol(const PaType* enumType, std::string name, std::int64_t value)
    : DuConstantSymbol(enumType), name_(std::move(name)), value_(value) {}

void DuEnumSymbol::Read(DuValue& out, const DuContext&) const {
    out = DuValue::FromInteger(GetType(), DuTypeSize(GetType()), static_cast<std::uint64_t>(value_));
}

void DuEnumSymbol::GetValueIn(DuValue& out, const DuContext& context) const { Read(out, context); }
