#pragma once
#include "debugger/kernel/model/DuTypeNameSymbol.h"

class PaTypedefSymbol;

// A typedef of the program, over its object-format symbol (registered under it).
class DuTypedefSymbol : public DuTypeNameSymbol {
public:
    explicit DuTypedefSymbol(const PaTypedefSymbol* symbol);
    ~DuTypedefSymbol() override;

    const DuTypedefSymbol* AsTypedefSymbol() const override { return this; }
    const PaSymbol* GetPaSymbol() const override;

private:
    const PaTypedefSymbol* symbol_;
};
