#pragma once
#include <cstdint>

#include "debugger/kernel/model/DuConstantSymbol.h"

namespace dbginfo { class PaAsmSymbol; }

// A constant of assembler source (an equate): its object-format symbol and value.
class DuAsmConstantSymbol : public DuConstantSymbol {
public:
    DuAsmConstantSymbol(const dbginfo::PaAsmSymbol* symbol, const dbginfo::PaType* type, std::uint64_t value);

    const DuAsmConstantSymbol* AsAsmConstantSymbol() const override { return this; }
    const dbginfo::PaSymbol* GetPaSymbol() const override;
    // The stored value, whatever the context.
    void Read(DuValue& out, const DuContext& context) const override;
    void GetValueIn(DuValue& out, const DuContext& context) const override;
    std::uint64_t Value() const { return value_; }

private:
    const dbginfo::PaAsmSymbol* symbol_;
    std::uint64_t value_;
};
