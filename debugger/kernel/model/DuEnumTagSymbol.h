#pragma once
#include "debugger/kernel/model/DuTagSymbol.h"

// The tag of an enumeration type.
class DuEnumTagSymbol : public DuTagSymbol {
public:
    using DuTagSymbol::DuTagSymbol;
    const DuEnumTagSymbol* AsEnumTagSymbol() const override { return this; }
};
