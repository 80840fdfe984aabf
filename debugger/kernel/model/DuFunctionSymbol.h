#pragma once
#include "debugger/kernel/model/DuConstantSymbol.h"

namespace dbginfo {
class PaFunctionSymbol;
class PaSymbol;
}  // namespace dbginfo

// The function-skip test of source steps: interrupt and trap functions are passed over, so that a
// step without its flag never stops in a routine that the hardware entered meanwhile.
bool DuFunctionSkipTest(const dbginfo::PaSymbol& function);

// A function of the program, over its object-format symbol (registered under it); its value is
// a pointer to its entry.
class DuFunctionSymbol : public DuConstantSymbol {
public:
    explicit DuFunctionSymbol(const dbginfo::PaFunctionSymbol* symbol);
    ~DuFunctionSymbol() override;

    const DuFunctionSymbol* AsFunctionSymbol() const override { return this; }
    const dbginfo::PaSymbol* GetPaSymbol() const override;
    // The entry, from the current model; the context is not needed.
    bool GetLocationIn(const DuContext* context, DcLocation& location) const override;
    // A pointer to the function; a function without entry, or a pointer encoding other than 0
    // and 16, throws the sub-expression error 5.
    void GetValueIn(DuValue& out, const DuContext& context) const override;
    // No signature type was recorded (the kernel's step algorithms ask).
    bool HasNoSignature() const;

private:
    const dbginfo::PaFunctionSymbol* symbol_;
};
