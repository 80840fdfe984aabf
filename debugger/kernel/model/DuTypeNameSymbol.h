#pragma once
#include "debugger/kernel/model/DuSymbol.h"

// A name that stands for a type: a typedef or an enumeration, structure or union tag.
class DuTypeNameSymbol : public DuSymbol {
public:
    using DuSymbol::DuSymbol;
    const DuTypeNameSymbol* AsTypeNameSymbol() const override { return this; }
};
