// Structures and unions: the cache of a class's field list, the member queries and the
// accessors over single member records.

#include <vector>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace quillc {

// The members of one class in declaration order. The front end completes a class record after
// the handle was made (a forward declaration gets its fields later), so every query first checks
// three facts of the record and reads the field list again when one of them changed.
class PaFieldListCache {
public:
    explicit PaFieldListCache(const fe::TypeRecord* record) : record_(record) {}

    // Refills at most once per change, so repeated queries walk the list only the first time. A
    // forward-declared class with no fields and size 0 caches an empty list; once the record has
    // fields, hasFields differs from the stored value and the list is read again. The returned
    // reference is to the cache's own vector, so its contents may change with a later call.
    const std::vector<const fe::FieldRecord*>& Fields() {
        // The handle's record may be a typedef or qualified reference, so the facts and the fields
        // are read from the class record behind it.
        const fe::TypeRecord* c = fe::SkipTypeRefs(record_);
        const bool flag = (c->recordFlags & 0x04) != 0;
        const bool hasFields = c->fields != nullptr;
        const bool empty = c->size == 0;
        if (!built_ || flag != flag_ || hasFields != hasFields_ || empty != empty_) {
            fields_.clear();
            for (const fe::FieldRecord* f = c->fields; f != nullptr; f = f->next)
                fields_.push_back(f);
            built_ = true;
            flag_ = flag;
            hasFields_ = hasFields;
            empty_ = empty;
        }
        return fields_;
    }

private:
    const fe::TypeRecord* record_;
    // Points into the front end's linked list without owning it.
    std::vector<const fe::FieldRecord*> fields_;
    bool built_ = false;
    bool flag_ = false;
    bool hasFields_ = false;
    bool empty_ = false;
};

namespace {

// The one bounds check behind the index-based queries. A bad index is reported, and the null
// result lets each caller fall back to null, an empty string, false or 0.
const fe::FieldRecord* FieldAt(PaFieldListCache& cache, std::size_t index) {
    const auto& fields = cache.Fields();
    if (index < fields.size())
        return fields[index];
    MsConsole::Instance().InternalError("PaStructureType", "Field index too large: " + std::to_string(index));
    return nullptr;
}

}  // namespace

PaStructureType::PaStructureType(const fe::TypeRecord* record)
    : PaAggregateType(record), cache_(std::make_unique<PaFieldListCache>(record)) {}

// Defined here because the unique_ptr needs the complete PaFieldListCache to delete it, and that
// class is complete only in this file.
PaStructureType::~PaStructureType() = default;

std::string PaStructureType::Tag() const { return fe::ClassName(Record()); }

// Counts compiler-made members too, since the cache does not filter. A class with one generated
// and two declared members answers 3, while a PaFieldIterator without generated members stops at
// 2; do not mix the two numberings.
std::size_t PaStructureType::NumberOfFields() const { return cache_->Fields().size(); }

PaType* PaStructureType::Field(std::size_t index) const {
    const fe::FieldRecord* field = FieldAt(*cache_, index);
    return field != nullptr ? PaFieldType(*this, *field) : nullptr;
}

std::string PaStructureType::FieldName(std::size_t index) const {
    const fe::FieldRecord* field = FieldAt(*cache_, index);
    return field != nullptr ? PaFieldName(*field) : std::string();
}

bool PaStructureType::IsBitfield(std::size_t index) const {
    const fe::FieldRecord* field = FieldAt(*cache_, index);
    return field != nullptr && PaFieldIsBitfield(*field);
}

// A bad index also gives 0, which is a valid offset, so callers must check against
// NumberOfFields() first.
std::uint64_t PaStructureType::ByteOffset(std::size_t index) const {
    const fe::FieldRecord* field = FieldAt(*cache_, index);
    return field != nullptr ? PaFieldByteOffset(*field) : 0;
}

std::uint64_t PaStructureType::BitOffset(std::size_t index) const {
    const fe::FieldRecord* field = FieldAt(*cache_, index);
    return field != nullptr ? PaFieldBitOffset(*field) : 0;
}

unsigned PaStructureType::BitWidth(std::size_t index) const {
    const fe::FieldRecord* field = FieldAt(*cache_, index);
    return field != nullptr ? PaFieldBitWidth(*field) : 0;
}

// Encodes the packing limit as its base-2 logarithm plus one, so 8 becomes 4 and 16 becomes 5.
// That leaves 0 for a record with no packing value; an unlisted value is reported and also gives
// 0.
unsigned PaStructureType::PackedAlignment() const {
    switch (fe::SkipTypeRefs(Record())->packing) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 8: return 4;
    case 16: return 5;
    default:
        MsConsole::Instance().InternalError("PaStructureType", "Unknown packed struct max alignment");
        return 0;
    }
}

// The visitor learns here whether the structure is a struct or a union, because the shared base
// has no Accept of its own in this file.
void PaStructType::Accept(PaTypeVisitor& visitor) { visitor.VisitStruct(*this); }
void PaUnionType::Accept(PaTypeVisitor& visitor) { visitor.VisitUnion(*this); }

// A member of a qualified structure is qualified like it: what the structure has and the member
// lacks is added, the memory first.
PaType* PaFieldType(const PaStructureType& owner, const fe::FieldRecord& field) {
    PaType* member = PaAllTypesEDG::Create(field.type);
    // When removing the qualifiers gives back the owner's own record, there is nothing to pass on
    // and the member's handle is returned unchanged.
    if (member == nullptr || fe::UnqualifiedType(owner.Record()) == owner.Record())
        return member;
    // The member's own memory wins: a member in memory 3 of a structure in memory 1 stays in 3.
    if (owner.HasMemoryAttribute() && !member->HasMemoryAttribute())
        member = member->WithMemoryAttribute(owner.MemoryAttribute());
    PaDataType* data = member != nullptr ? member->AsDataType() : nullptr;
    // A member that is not a data type can take the memory but none of the qualifiers below.
    if (data == nullptr)
        return member;
    if (owner.IsConst() && !data->IsConst())
        data = data->WithConst();
    // Each With call replaces the handle and its result may be null, so every later step tests
    // data again and a null ends up as the result.
    if (data != nullptr && owner.IsVolatile() && !data->IsVolatile())
        data = data->WithVolatile();
    if (data != nullptr && owner.IsRestrict() && !data->IsRestrict())
        data = data->WithRestrict();
    // Each attribute index is tested by itself, so the member keeps those it already has and gains
    // only the owner's others.
    for (int i = 0; data != nullptr && i < PaDataType::MaxTargetDataTypeAttribute(); ++i) {
        if (owner.HasTargetDataTypeAttribute(i) && !data->HasTargetDataTypeAttribute(i))
            data = data->WithTargetDataTypeAttribute(i);
    }
    return data;
}

std::string PaFieldName(const fe::FieldRecord& field) { return field.name != nullptr ? field.name : ""; }

bool PaFieldIsBitfield(const fe::FieldRecord& field) { return (field.flags & fe::kFieldBitField) != 0; }

std::uint64_t PaFieldByteOffset(const fe::FieldRecord& field) { return field.byteOffset; }

// The bit-field's bit offset counts from its storage unit, which may start before the
// member's own offset.
std::uint64_t PaFieldBitOffset(const fe::FieldRecord& field) {
    // With byteOffset 4, offset 5 and bitOffset 3 the result is 3 + 8 * (5 - 4) = 11 bits from
    // byte 4. This relies on offset not being below byteOffset.
    return field.bitOffset + 8 * (field.offset - field.byteOffset);
}

unsigned PaFieldBitWidth(const fe::FieldRecord& field) { return field.bitWidth; }

int PaFieldAccess(const fe::FieldRecord& field) {
    // Higher bits are ignored: 0x06 gives 2, while 0x07 masks to 3 and is answered as 0.
    const int access = field.access & 0x03;
    return access == 1 || access == 2 ? access : 0;
}

bool PaFieldIsMember(const fe::FieldRecord& field) { return (field.flags & fe::kFieldMember) != 0; }

bool PaFieldIsVirtualTablePointer(const fe::FieldRecord& field) {
    // The flag keeps a user's own member named __vptr from matching, and the null test must come
    // before the string_view, which cannot be built from null.
    return (field.flags & fe::kFieldGenerated) != 0 && field.name != nullptr && std::string_view(field.name) == "__vptr";
}

PaFieldIterator::PaFieldIterator(const fe::TypeRecord* classRecord, bool withGenerated)
    : current_(classRecord != nullptr ? fe::SkipTypeRefs(classRecord)->fields : nullptr),
      withGenerated_(withGenerated) {
    // Skipping already here makes the first Current() obey the filter; a null class record or an
    // empty list is at its end at once.
    SkipGenerated();
}

// Calling this at the end is harmless, since both steps test for null.
void PaFieldIterator::Next() {
    if (current_ != nullptr)
        current_ = current_->next;
    SkipGenerated();
}

// Loops because several generated members may follow one another.
void PaFieldIterator::SkipGenerated() {
    while (!withGenerated_ && current_ != nullptr && (current_->flags & fe::kFieldGenerated) != 0)
        current_ = current_->next;
}

std::string PaEntityName(const fe::Entity& entity) {
    // Tested before the name, so a generated name is never shown. An entity that merely lacks a
    // name gives an empty string instead.
    if (entity.generatedName)
        return "<unnamed>";
    return entity.name != nullptr ? entity.name : "";
}

}  // namespace quillc
