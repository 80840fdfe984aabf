/*
 * Answers a function's location and value as a constant of the expression evaluator, and tells
 * source steps which functions to pass over. The object keeps no address: GetValueIn takes the
 * location from GetLocationIn, which asks the current model on each call, and the processor then
 * encodes it as a pointer.
 */
#include "debugger/kernel/model/DuFunctionSymbol.h"

#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/model/DuVarAccess.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

bool DuFunctionSkipTest(const PaSymbol& function) {
    // The attributes are read on the type as declared: its underlying type has them stripped.
    const PaType* type = function.Type();
    // A symbol with no type, or with one that is not a function type, answers false and so is not
    // skipped.
    const PaFunctionType* signature = type ? type->AsFunctionType() : nullptr;
    return signature && (signature->IsInterrupt() || signature->IsTrap());
}

DuFunctionSymbol::DuFunctionSymbol(const PaFunctionSymbol* symbol)
    : DuConstantSymbol(symbol ? symbol->Type() : nullptr), symbol_(symbol) {
    Register(GetPaSymbol());
}

// Unregistering belongs here, not in a base destructor: by then symbol_ is gone and a virtual
// GetPaSymbol would no longer reach this class.
DuFunctionSymbol::~DuFunctionSymbol() { Unregister(GetPaSymbol()); }

const PaSymbol* DuFunctionSymbol::GetPaSymbol() const { return symbol_; }

bool DuFunctionSymbol::GetLocationIn(const DuContext*, DcLocation& location) const {
    return symbol_ && DuCurrentModel().SymbolLocation(symbol_, location);
}

void DuFunctionSymbol::GetValueIn(DuValue& out, const DuContext& context) const {
    const PaPointerType* pointer = GetType() ? GetType()->PointerTo() : nullptr;
    DcLocation location;
    if (!pointer || !GetLocationIn(&context, location)) throw DeSubExprException(5);
    const std::uint64_t size = DuTypeSize(pointer);
    std::vector<std::uint8_t> bytes(size);
    if (DuProcessor().MakePointerValue(DuTargetTypeOf(pointer), &location, bytes.data(),
                                       static_cast<std::uint32_t>(size)) != 0)
        throw DeSubExprException(5);
    // Assigned only after the encoding succeeded, so a throw above leaves `out` untouched.
    out.type = pointer;
    out.bytes = std::move(bytes);
}

bool DuFunctionSymbol::HasNoSignature() const { return symbol_ && PaFunctionSymbolHasNoSignature(*symbol_); }
