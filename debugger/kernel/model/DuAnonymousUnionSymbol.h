#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "debugger/kernel/model/DuCVariableSymbol.h"

// A member of an anonymous union, named as if it were a variable of its own: it reads and
// writes its part of the union's hidden variable, which it keeps as its enclosing variable.
class DuAnonymousUnionSymbol : public DuCVariableSymbol {
public:
    DuAnonymousUnionSymbol(const dbginfo::PaVariableSymbol* variable, std::string name, const dbginfo::PaType* memberType,
                           std::uint32_t byteOffset, bool isBitfield, std::uint32_t bitOffset, std::uint32_t bitWidth);

    std::string GetQualifiedName() const override { return name_; }
    std::string GetName() const override { return name_; }
    const dbginfo::PaType* GetType() const override { return memberType_; }
    void GetInfo(const DuContext* context, Info& info) const override;
    void Read(DuValue& out, const DuContext& context) const override;
    void ReadPart(DuValue& out, const DuContext& context, const dbginfo::PaType* partType, std::uint32_t offset) const override;
    void Write(const DuContext& context, const DuValue& value) const override;
    void WritePart(const dbginfo::PaType* partType, std::uint32_t offset, const DuContext& context,
                   const DuValue& value) const override;
    // The whole union's type decides.
    bool IsVolatile() const override { return enclosing_->IsVolatile(); }

private:
    std::unique_ptr<DuCVariableSymbol> enclosing_;
    const dbginfo::PaType* memberType_;
    std::string name_;
    std::uint32_t byteOffset_;
    bool isBitfield_;
    std::uint32_t bitOffset_;
    std::uint32_t bitWidth_;
};
