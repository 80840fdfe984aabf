#pragma once
#include "debugger/kernel/tavro/TvTypeRecord.h"
#include "debugger/kernel/typemodel/PaType.h"

class TvTypeCache;

namespace dbginfo {

// One member entry of a Tavro structure (a data member or a base-class entry) as the kernel's
// structure field.
class PaStructFieldTavro : public PaStructureType::AField::Impl {
public:
    PaStructFieldTavro(const tv_member* member, const PaStructureType* structure, TvTypeCache* cache)
        : member_(member), structure_(structure), cache_(cache) {}

    Impl* Clone() const override { return new PaStructFieldTavro(*this); }
    const PaDataType* Type() const override;
    std::string Name() const override;
    bool IsBitfield() const override;
    std::uint64_t ByteOffset() const override { return member_->offset; }
    std::uint32_t BitOffset() const override;
    std::uint32_t BitWidth() const override;
    int Access() const override;
    bool HasMemberFlag80() const override { return (member_->member_props & 0x80) != 0; }
    const PaDataType* AsBase(bool& isVirtual, int& access) const override;
    const PaDataType* Kind8Type() const override;
    bool IsKind4() const override { return Kind() == 4; }

    // Bits 2 to 6 of the member properties: 0 data member, 12 base, 16 virtual base, 20 a
    // further base-class entry.
    std::uint32_t Kind() const { return member_->member_props & 0x7C; }
    const tv_member* Member() const { return member_; }

private:
    const type_record* Bits() const;

    const tv_member* member_;
    const PaStructureType* structure_;
    TvTypeCache* cache_;
};

}  // namespace dbginfo
