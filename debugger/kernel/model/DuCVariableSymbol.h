#pragma once
#include "debugger/kernel/model/DuVariableSymbol.h"

namespace dbginfo { class PaVariableSymbol; }

// A variable of C source, over its object-format symbol (registered under it). Where it is and
// its value come from the current model's variable information.
class DuCVariableSymbol : public DuVariableSymbol {
public:
    explicit DuCVariableSymbol(const dbginfo::PaVariableSymbol* symbol);
    ~DuCVariableSymbol() override;

    const DuCVariableSymbol* AsCVariableSymbol() const override { return this; }
    const dbginfo::PaSymbol* GetPaSymbol() const override;
    bool GetLocationIn(const DuContext* context, DcLocation& location) const override;
    void GetInfo(const DuContext* context, Info& info) const override;
    void GetValueIn(DuValue& out, const DuContext& context) const override;
    void ReadPart(DuValue& out, const DuContext& context, const dbginfo::PaType* partType, std::uint32_t offset) const override;
    void Read(DuValue& out, const DuContext& context) const override;
    void WritePart(const dbginfo::PaType* partType, std::uint32_t offset, const DuContext& context,
                   const DuValue& value) const override;
    void Write(const DuContext& context, const DuValue& value) const override;
    // The address of a variable of static storage; false for any other.
    virtual bool GetStaticLocation(DcLocation* location) const;
    virtual bool IsVolatile() const;

    const dbginfo::PaVariableSymbol* Variable() const { return symbol_; }

private:
    const dbginfo::PaVariableSymbol* symbol_;
    // The key this symbol is registered under.
    const dbginfo::PaSymbol* registeredAs_;
};
