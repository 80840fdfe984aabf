/*
 * Turns symbols of the program into evaluator values: a location in the given context for a
 * variable or label, a datum holding the number for a constant.
 */
#include "debugger/kernel/expr/DeSymbolValues.h"

#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeTypeViews.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/model/DuSymbol.h"
#include "debugger/kernel/typemodel/PaType.h"

DeValue DeSymbolLvalue(const DuSymbol& symbol, const DuContext& context) {
    const dbginfo::PaType* type = symbol.GetType();
    try {
        // A symbol without a type is treated as int. If int is missing too, that error also leaves
        // as error 2 with the symbol's name.
        return DeValue(DeLocation(DeTargetLocation(DuVarAccess(symbol, context), type ? *type : DeIntType())));
    } catch (const DeSubExprException&) {
        throw DeSubExprException(2, symbol.GetName());
    }
}

// The model keeps the numbers it makes itself least significant byte first.
DeValue DeConstantValue(const DuSymbol& symbol, const DuContext& context) {
    DuValue value;
    symbol.GetValueIn(value, context);
    const dbginfo::PaType* type = value.type ? value.type : symbol.GetType();
    // A number needs a scalar type to hold it, so others become int.
    if (!type || !DeScalarView(*type)) type = &DeIntType();
    const dbginfo::PaIntegerType* integer = DeIntegerView(*type);
    DeTargetDatum datum = DeTargetDatumFromText(*type, "0");
    datum.FromUnsigned64(static_cast<std::uint64_t>(value.AsInteger(integer && integer->IsSigned())));
    return DeValue(datum);
}
