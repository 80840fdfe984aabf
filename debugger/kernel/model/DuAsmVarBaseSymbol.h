#pragma once
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/model/DuVariableSymbol.h"

// What registers and assembler labels share: the processor describes where they are
// (Describe), and their values are read and written there as typed values.
class DuAsmVarBaseSymbol : public DuVariableSymbol {
public:
    using DuVariableSymbol::DuVariableSymbol;

    std::string GetName() const override { return GetQualifiedName(); }
    bool GetLocationIn(const DuContext* context, DcLocation& location) const override;
    void GetInfo(const DuContext* context, Info& info) const override;
    void GetValueIn(DuValue& out, const DuContext& context) const override;
    // Failures: a read throws the sub-expression error 12, a write 11.
    void Read(DuValue& out, const DuContext& context) const override;
    void ReadPart(DuValue& out, const DuContext& context, const dbginfo::PaType* partType, std::uint32_t offset) const override;
    void Write(const DuContext& context, const DuValue& value) const override;
    virtual void Describe(DbRegisterInfo& out) const = 0;

private:
    void ReadAt(DuValue& out, const DuContext& context, const dbginfo::PaType* type, const DcLocation& location) const;
};
