#pragma once
#include "debugger/kernel/model/DuSymbol.h"

// A symbol with a value in the target: a C variable, an assembler label or a register.
class DuVariableSymbol : public DuSymbol {
public:
    using DuSymbol::DuSymbol;
    const DuVariableSymbol* AsVariableSymbol() const override { return this; }
};
