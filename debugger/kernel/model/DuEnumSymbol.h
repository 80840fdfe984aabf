#pragma once
#include <cstdint>
#include <string>

#include "debugger/kernel/model/DuConstantSymbol.h"

// An enumerator: its name and value, of its enumeration type.
class DuEnumSymbol : public DuConstantSymbol {
public:
    DuEnumSymbol(const dbginfo::PaType* enumType, std::string name, std::int64_t value);

    const DuEnumSymbol* AsEnumSymbol() const override { return this; }
    std::string GetQualifiedName() const override { return name_; }
    std::string GetName() const override { return name_; }
    // The stored value, whatever the context.
    void Read(DuValue& out, const DuContext& context) const override;
    void GetValueIn(DuValue& out, const DuContext& context) const override;
    std::int64_t Value() const { return value_; }

private:
    std::string name_;
    std::int64_t value_;
};
