#pragma once
#include "debugger/kernel/model/DuTagSymbol.h"

// The tag of a structure or union type.
class DuStructUnionTagSymbol : public DuTagSymbol {
public:
    using DuTagSymbol::DuTagSymbol;
    const DuStructUnionTagSymbol* AsStructUnionTagSymbol() const override { return this; }
};
