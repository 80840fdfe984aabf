/*
 * Connects a C variable to the current model, which gets the object-format symbol as the key for
 * every location, read and write request. Access to a part passes a type and an offset, while
 * access to the whole goes through separate calls. Registration lasts from construction to
 * destruction.
 */
#include "debugger/kernel/model/DuCVariableSymbol.h"

#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuVarAccess.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

// A null symbol is accepted: the type is then null, and null is also the key registered.
DuCVariableSymbol::DuCVariableSymbol(const PaVariableSymbol* symbol)
    : DuVariableSymbol(symbol ? symbol->Type() : nullptr), symbol_(symbol), registeredAs_(symbol) {
    Register(registeredAs_);
}

// The object-format symbol may be gone by now (its reader can go before the symbol table), so it
// is unregistered by the key kept, never reached through.
DuCVariableSymbol::~DuCVariableSymbol() { Unregister(registeredAs_); }

const PaSymbol* DuCVariableSymbol::GetPaSymbol() const { return symbol_; }

// The caller's location stays untouched when the model reports none.
bool DuCVariableSymbol::GetLocationIn(const DuContext* context, DcLocation& location) const {
    Info info;
    GetInfo(context, info);
    if (!info.located) return false;
    location = info.location;
    return true;
}

void DuCVariableSymbol::GetInfo(const DuContext* context, Info& info) const {
    DuCurrentModel().DescribeVariableLocation(symbol_, context, info);
}

void DuCVariableSymbol::GetValueIn(DuValue& out, const DuContext& context) const {
    DuVarAccess(*this, context).Read(out);
}

void DuCVariableSymbol::ReadPart(DuValue& out, const DuContext& context, const PaType* partType,
                                 std::uint32_t offset) const {
    DuCurrentModel().ReadValue(out, symbol_, partType, offset, context);
}

void DuCVariableSymbol::Read(DuValue& out, const DuContext& context) const {
    DuCurrentModel().ReadValueOfExpression(out, symbol_, context);
}

void DuCVariableSymbol::WritePart(const PaType* partType, std::uint32_t offset, const DuContext& context,
                                  const DuValue& value) const {
    DuCurrentModel().WriteValue(symbol_, partType, offset, context, value);
}

void DuCVariableSymbol::Write(const DuContext& context, const DuValue& value) const {
    DuCurrentModel().WriteValueOfExpression(symbol_, context, value);
}

// The tests run in this order so that the symbol is not dereferenced when null. Past them, the
// model's lookup can still fail and decides the result.
bool DuCVariableSymbol::GetStaticLocation(DcLocation* location) const {
    if (!symbol_ || !symbol_->HasStaticStorage() || !location) return false;
    return DuCurrentModel().SymbolLocation(symbol_, *location);
}

// A null type counts as not volatile.
bool DuCVariableSymbol::IsVolatile() const { return GetType() && GetType()->IsVolatile(); }
