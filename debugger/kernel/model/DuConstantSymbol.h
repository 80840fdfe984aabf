#pragma once
#include "debugger/kernel/model/DuSymbol.h"

// A symbol whose value is fixed: a function (its address), an enumerator or an assembler
// constant.
class DuConstantSymbol : public DuSymbol {
public:
    using DuSymbol::DuSymbol;
    const DuConstantSymbol* AsConstantSymbol() const override { return this; }
};
