/*
 * Builds a typed value from the number kept at construction, sized by the symbol's type, without
 * reading the target; both ways of reading end in the same method.
 */
#include "debugger/kernel/model/DuAsmConstantSymbol.h"

#include "debugger/kernel/model/DuVarAccess.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

DuAsmConstantSymbol::DuAsmConstantSymbol(const PaAsmSymbol* symbol, const PaType* type, std::uint64_t value)
    : DuConstantSymbol(type), symbol_(symbol), value_(value) {}

const PaSymbol* DuAsmConstantSymbol::GetPaSymbol() const { return symbol_; }

void DuAsmConstantSymbol::Read(DuValue& out, const DuContext&) const {
    out = DuValue::FromInteger(GetType(), DuTypeSize(GetType()), value_);
}

void DuAsmConstantSymbol::GetValueIn(DuValue& out, const DuContext& context) const { Read(out, context); }
