#pragma once
#include <string>

#include "debugger/kernel/model/DuVariableSymbol.h"

class PaAsmSymbol;

// A label of assembler source, named by its object-format symbol's qualified name.
class DuAsmLabelSymbol : public DuVariableSymbol {
public:
    DuAsmLabelSymbol(const PaAsmSymbol* symbol, const PaType* type);

    const DuAsmLabelSymbol* AsAsmLabelSymbol() const override { return this; }
    std::string GetQualifiedName() const override { return name_; }
    std::string GetName() const override { return name_; }
    // True for labels of the module the linker makes for absolute entry points.
    bool IsAbsoluteEntry() const override;
    const PaSymbol* GetPaSymbol() const override;

private:
    const PaAsmSymbol* symbol_;
    std::string name_;
};
