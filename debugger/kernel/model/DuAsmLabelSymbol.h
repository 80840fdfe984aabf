#pragma once
#include <string>

#include "debugger/kernel/model/DuAsmVarBaseSymbol.h"

namespace dbginfo { class PaAsmSymbol; }

// A label of assembler source, named by its object-format symbol's qualified name.
class DuAsmLabelSymbol : public DuAsmVarBaseSymbol {
public:
    DuAsmLabelSymbol(const dbginfo::PaAsmSymbol* symbol, const dbginfo::PaType* type);

    const DuAsmLabelSymbol* AsAsmLabelSymbol() const override { return this; }
    std::string GetQualifiedName() const override { return name_; }
    // True for labels of the module the linker makes for absolute entry points.
    bool IsAbsoluteEntry() const override;
    const dbginfo::PaSymbol* GetPaSymbol() const override;
    // The label as a register description: its name, its location, the size of its type and
    // the kind 10 of labels.
    void Describe(DbRegisterInfo& out) const override;

private:
    const dbginfo::PaAsmSymbol* symbol_;
    std::string name_;
};
