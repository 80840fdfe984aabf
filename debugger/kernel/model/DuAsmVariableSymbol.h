#pragma once
#include <cstdint>

#include "debugger/kernel/model/DuAsmVarBaseSymbol.h"

// A register of the processor, by its index in the processor descriptor's register list.
class DuAsmVariableSymbol : public DuAsmVarBaseSymbol {
public:
    DuAsmVariableSymbol(std::uint32_t registerIndex, const dbginfo::PaType* type)
        : DuAsmVarBaseSymbol(type), index_(registerIndex) {}

    const DuAsmVariableSymbol* AsAsmVariableSymbol() const override { return this; }
    std::string GetQualifiedName() const override;
    void Describe(DbRegisterInfo& out) const override;

private:
    std::uint32_t index_;
};
