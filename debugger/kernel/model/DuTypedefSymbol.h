#pragma once
#include "debugger/kernel/model/DuTypeNameSymbol.h"

namespace dbginfo { class PaTypedefSymbol; }

// A typedef of the program, over its object-format symbol (registered under it).
class DuTypedefSymbol : public DuTypeNameSymbol {
public:
    explicit DuTypedefSymbol(const dbginfo::PaTypedefSymbol* symbol);
    ~DuTypedefSymbol() override;

    const DuTypedefSymbol* AsTypedefSymbol() const override { return this; }
    const dbginfo::PaSymbol* GetPaSymbol() const override;

private:
    const dbginfo::PaTypedefSymbol* symbol_;
};
