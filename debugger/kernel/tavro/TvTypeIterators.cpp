/*
 * Presents the members, bases and enumeration constants of Tavro type records through the kernel's
 * field and iterator interfaces. PaFieldIterTavro walks the member list and makes a
 * PaStructFieldTavro for the current entry; PaBaseIterTavro runs on top of it and stops at entries
 * that AsBase accepts. Types are looked up in the shared TvTypeCache, so a field answers with the
 * same handle as other lookups of that type.
 */
#include "ToolUtil/ssvalue/SsValue.h"
#include "debugger/kernel/tavro/PaBaseIterTavro.h"
#include "debugger/kernel/tavro/PaEnumIterTavro.h"
#include "debugger/kernel/tavro/PaFieldIterTavro.h"
#include "debugger/kernel/tavro/PaStructFieldTavro.h"
#include "debugger/kernel/tavro/PaTypeImplTavro.h"
#include "debugger/kernel/tavro/TvInternalError.h"
#include "debugger/kernel/tavro/TvTypeCache.h"
#include "debugger/kernel/tavro/TvTypePrinter.h"

using namespace dbginfo;

// The structure fields, field and base iterators and enumeration constants of Tavro types.

const type_record* PaStructFieldTavro::Bits() const {
    // Aliases are stripped first, because the bit-field record may sit behind them.
    const type_TAN t = strip_aliases(member_->type);
    return t.code == kTanRecord && t.record && t.record->kind == TV_BITS ? t.record : nullptr;
}

const PaDataType* PaStructFieldTavro::Type() const {
    const type_record* bits = Bits();
    // The cache has no handle for a bit-field record, so the type beneath it is looked up instead.
    const type_TAN own = bits ? bits->base : member_->type;
    PaTypeImplTavro* structure = structure_->Impl()->AsTavro();
    // Attributes of the structure's own reference are merged in before the lookup, so the handle
    // can differ from that of the bare member type.
    const type_TAN merged = merge_attributes(cache_->Universe(), own, structure->Reference());
    const PaType* type = cache_->TypeFor(merged);
    return type ? type->AsDataType() : nullptr;
}

std::string PaStructFieldTavro::Name() const {
    return scoped_name_text(cache_->Universe(), scoped_ref_record(member_->name));
}

bool PaStructFieldTavro::IsBitfield() const { return Bits() != nullptr; }

// Also 0 for a member that is no bit-field; IsBitfield tells the two cases apart.
std::uint32_t PaStructFieldTavro::BitOffset() const {
    const type_record* bits = Bits();
    return bits ? bits->bit_offset : 0;
}

std::uint32_t PaStructFieldTavro::BitWidth() const {
    const type_record* bits = Bits();
    return bits ? bits->bit_width : 0;
}

int PaStructFieldTavro::Access() const {
    // The low two bits give 0 for public, 1 for protected and 2 for private, as in the printer's
    // AccessName.
    const int access = static_cast<int>(member_->member_props & 3);
    if (access == 3) TvFatal("Unexpected access right");
    return access;
}

// isVirtual and access are written only for kinds 12 and 16, the latter being the virtual base.
// For other kinds they keep the caller's values.
const PaDataType* PaStructFieldTavro::AsBase(bool& isVirtual, int& access) const {
    if (Kind() != 12 && Kind() != 16) return nullptr;
    isVirtual = Kind() == 16;
    access = Access();
    return Type();
}

const PaDataType* PaStructFieldTavro::Kind8Type() const { return Kind() == 8 ? Type() : nullptr; }

PaFieldIterTavro::PaFieldIterTavro(const type_record* structure, bool allMembers, const PaStructureType* handle,
                                   TvTypeCache* cache)
    : record_(structure), allMembers_(allMembers), handle_(handle), cache_(cache) {
    Position();
}

// The constructor has already made a field for the first entry, so Position must run again once
// the index is copied. The copy owns its own current field.
PaStructureType::FieldIteratorImpl* PaFieldIterTavro::Clone() const {
    auto* copy = new PaFieldIterTavro(record_, allMembers_, handle_, cache_);
    copy->position_ = position_;
    copy->Position();
    return copy;
}

void PaFieldIterTavro::Next() {
    ++position_;
    Position();
}

// Skips to the next entry the iterator shows and makes its field.
void PaFieldIterTavro::Position() {
    // Role bits in 0x7C mark entries other than plain data members: props of 0x01 are shown, while
    // 0x0D is skipped.
    while (!allMembers_ && position_ < record_->members.size() && (record_->members[position_].member_props & 0x7C)) {
        ++position_;
    }
    current_.reset();
    if (!AtEnd()) {
        current_ = std::make_unique<PaStructureType::AField>(
            new PaStructFieldTavro(&record_->members[position_], handle_, cache_));
    }
}

// Compares the addresses of the entries, so iterators made separately can be equal, and two at the
// end are equal even for different structures.
bool PaFieldIterTavro::Equals(const FieldIteratorImpl& other) const {
    const auto* o = dynamic_cast<const PaFieldIterTavro*>(&other);
    if (!o) return false;
    const tv_member* mine = AtEnd() ? nullptr : &record_->members[position_];
    const tv_member* theirs = o->AtEnd() ? nullptr : &o->record_->members[o->position_];
    return mine == theirs;
}

PaBaseIterTavro::PaBaseIterTavro(std::unique_ptr<PaFieldIterTavro> fields) : fields_(std::move(fields)) { Position(); }

PaTypeExpanded::BaseImpl* PaBaseIterTavro::Clone() const {
    return new PaBaseIterTavro(std::unique_ptr<PaFieldIterTavro>(static_cast<PaFieldIterTavro*>(fields_->Clone())));
}

void PaBaseIterTavro::Next() {
    fields_->Next();
    Position();
}

// Starts at the current field, which is why Next advances before calling it. current_ is null when
// no base is left. The field iterator must show all members, since without allMembers it skips
// entries with role bits.
void PaBaseIterTavro::Position() {
    current_ = nullptr;
    for (; !fields_->AtEnd(); fields_->Next()) {
        bool isVirtual = false;
        int access = 0;
        if (const PaDataType* base = fields_->Current().AsBase(isVirtual, access)) {
            current_ = base->AsStructType();
            return;
        }
    }
}

bool PaBaseIterTavro::Equals(const BaseImpl& other) const {
    const auto* o = dynamic_cast<const PaBaseIterTavro*>(&other);
    return o && fields_->Equals(*o->fields_);
}

void PaEnumIterTavro::Name(std::string& name) const {
    name = scoped_identifier(scoped_ref_record(record_->constants[position_].name));
}

// value stays unchanged when the underlying type has no handle. Otherwise it is given that type
// first and the number second.
void PaEnumIterTavro::Value(SsValue& value) const {
    const PaType* underlying = cache_->TypeFor(record_->base);
    if (!underlying) return;
    value = SsValue(underlying->SsType());
    value.AssignInt(record_->constants[position_].value);
}
