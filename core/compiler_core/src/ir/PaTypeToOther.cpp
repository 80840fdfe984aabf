/*
 * Keeps the tables that turn a front-end type into a target value type and a parst number, and a
 * parst back into a scalar type. The Insert calls fill them, and Find, ParstType and SsType read
 * them, with SsType going through ParstType for non-scalar types. A fixed-point type needs two
 * steps in order: its name first, which takes a code, then the type registered under that name.
 * The canonical table is built once, on first use, from the parsts known by then. ParstType and
 * SsType report an internal error when they find no answer, then return 0 or null.
 */
#include "core/compiler_core/src/ir/PaTypeToOther.h"

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/ir/PaTargetControl.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"

namespace quillc {

namespace {

void Internal(std::string_view module, std::string_view text) { MsConsole::Instance().InternalError(module, text); }

// One structure level replaced by its only field; null when the rule does not apply.
const PaType* SingleField(const PaType& type) {
    const PaStructureType* structure = type.AsStructureType();
    if (structure == nullptr || structure->NumberOfFields() != 1)
        return nullptr;
    // Equal size and alignment mean that the field fills the structure completely, so the one can
    // stand for the other. A 4-byte field in a structure padded to 8 bytes fails the size test,
    // and an array field is refused whatever its size.
    const PaType* field = structure->Field(0);
    const PaDataType* data = field != nullptr ? field->AsDataType() : nullptr;
    if (data == nullptr || data->AsArrayType() != nullptr || data->Size() != structure->Size() ||
        data->Alignment() != structure->Alignment())
        return nullptr;
    return field;
}

}  // namespace

PaTypeToOther& PaTypeToOther::Instance() {
    static PaTypeToOther mapping;
    return mapping;
}

// Assigning a fresh object resets the tables together with the single-field rule and the target
// control, so both settings have to be made again afterwards. The registered types are only
// forgotten here, not deleted.
void PaTypeToOther::Clear() { *this = PaTypeToOther(); }

// Codes outside 1 to 22 are dropped without a report. A second insertion under the same code
// replaces the entry, but valueTypes_ keeps the first value type of a parst, because emplace does
// not overwrite.
void PaTypeToOther::InsertInteger(int basicCode, std::uint16_t parst, const SsAbstractType* type) {
    if (basicCode <= 0 || basicCode >= kCodes)
        return;
    integers_[basicCode] = {type, parst};
    hasInteger_[basicCode] = true;
    valueTypes_.emplace(parst, type);
}

void PaTypeToOther::InsertFloat(int basicCode, std::uint16_t parst, const SsAbstractType* type) {
    if (basicCode <= 0 || basicCode >= kCodes)
        return;
    floats_[basicCode] = {type, parst};
    hasFloat_[basicCode] = true;
    valueTypes_.emplace(parst, type);
}

void PaTypeToOther::InsertFixedPointName(const std::string& name, std::uint16_t parst, const SsAbstractType* type) {
    // The name's index is the code minus 17, so the third name inserted gets code 19 and index 2.
    // Names are not compared here: a repeated name takes another code, and FixedPointCode then
    // answers with the lower one.
    for (int code = 17; code <= 22; ++code) {
        if (hasFixedPoint_[code])
            continue;
        fixedPoints_[code] = {type, parst};
        hasFixedPoint_[code] = true;
        fixedPointNames_[code - 17] = name;
        valueTypes_.emplace(parst, type);
        // The null marks the parst as known while its type is still to come. InsertFixedPointType
        // fills the slot; until then TypeOfParst reports an error for this parst.
        parstTypes_.emplace(parst, nullptr);
        return;
    }
}

void PaTypeToOther::InsertPointer(std::uint16_t memory, std::uint16_t parst, const SsAbstractType* type,
                                  std::uint16_t secondParst, std::uint8_t flag) {
    pointers_[memory] = {type, parst};
    memories_[memory] = {parst, secondParst, flag};
    valueTypes_.emplace(parst, type);
}

void PaTypeToOther::InsertStructureClass(std::uint16_t parst, std::uint16_t size, std::uint16_t alignment,
                                         const char* name) {
    // Several classes may share a size and differ in alignment, hence the multimap. The pair holds
    // the alignment first and the parst second, the order in which ParstType reads it.
    structureClasses_.emplace(size, std::make_pair(alignment, parst));
    if (name != nullptr)
        names_[parst] = name;
}

std::string PaTypeToOther::ParstName(std::uint16_t parst) const {
    const auto found = names_.find(parst);
    return found != names_.end() ? found->second : "Parst" + std::to_string(parst);
}

const PaTypeToOther::Entry* PaTypeToOther::Integer(int basicCode) const {
    return basicCode > 0 && basicCode < kCodes && hasInteger_[basicCode] ? &integers_[basicCode] : nullptr;
}

const PaTypeToOther::Entry* PaTypeToOther::Float(int basicCode) const {
    return basicCode > 0 && basicCode < kCodes && hasFloat_[basicCode] ? &floats_[basicCode] : nullptr;
}

const PaTypeToOther::Entry* PaTypeToOther::Pointer(std::uint16_t memory) const {
    const auto found = pointers_.find(memory);
    return found != pointers_.end() ? &found->second : nullptr;
}

const SsAbstractType* PaTypeToOther::ValueTypeOfParst(std::uint16_t parst) const {
    const auto found = valueTypes_.find(parst);
    return found != valueTypes_.end() ? found->second : nullptr;
}

int PaTypeToOther::FixedPointCode(const std::string& className) const {
    for (int i = 0; i < 6; ++i) {
        if (hasFixedPoint_[17 + i] && fixedPointNames_[i] == className)
            return 17 + i;
    }
    return 0;
}

void PaTypeToOther::InsertInteger(PaIntegerType* type, std::uint16_t parst, const SsAbstractType* ssType) {
    if (type == nullptr)
        return;
    // An out-of-range code is dropped inside this call, yet the parst's type and the registration
    // list below are still filled.
    InsertInteger(type->CType(), parst, ssType);
    parstTypes_.emplace(parst, type);
    registered_.push_back(type);
}

void PaTypeToOther::InsertFloat(PaFloatType* type, std::uint16_t parst, const SsAbstractType* ssType) {
    if (type == nullptr)
        return;
    InsertFloat(type->CType(), parst, ssType);
    parstTypes_.emplace(parst, type);
    registered_.push_back(type);
}

void PaTypeToOther::InsertFixedPointType(const std::string& name, PaScalarType* type) {
    const int code = FixedPointCode(name);
    if (code == 0 || type == nullptr)
        return;
    // The reference writes straight into the map's slot. When the slot already has a type, the new
    // one is neither stored nor added to the registered list.
    PaScalarType*& slot = parstTypes_[fixedPoints_[code].parst];
    if (slot != nullptr)
        return;
    slot = type;
    registered_.push_back(type);
}

const PaTypeToOther::Entry* PaTypeToOther::Find(const PaType& type) const {
    static const char* const kModule = "PaTypeToOther - Find";
    // Fixed point is tested first, so a type that answered to more than one of these casts would
    // be looked up by its fixed-point code.
    if (const PaFixedPointType* fixed = type.AsFixedPointType()) {
        const int code = fixed->CType();
        if (code >= 17 && code <= 22 && hasFixedPoint_[code])
            return &fixedPoints_[code];
        Internal(kModule, "Don't find fixedpoint");
        return nullptr;
    }
    if (const PaIntegerType* integer = type.AsIntegerType()) {
        if (const Entry* entry = Integer(integer->CType()))
            return entry;
        Internal(kModule, "Don't find integer");
        return nullptr;
    }
    if (const PaFloatType* floating = type.AsFloatType()) {
        if (const Entry* entry = Float(floating->CType()))
            return entry;
        Internal(kModule, "Don't find float");
        return nullptr;
    }
    if (const PaPointerType* pointer = type.AsPointerType()) {
        // A pointed-to type without a memory of its own lies in the default data memory.
        const PaType* pointee = pointer->Ref();
        const std::uint16_t memory = pointee != nullptr && pointee->HasMemoryAttribute()
                                         ? pointee->MemoryAttribute()
                                         : PaAllTypesEDG::DefaultDataMemory();
        if (const Entry* entry = Pointer(memory))
            return entry;
        Internal(kModule, "Don't find Mattr");
        return nullptr;
    }
    return nullptr;
}

std::uint16_t PaTypeToOther::ParstType(const PaType& type) const {
    const PaType* subject = &type;
    if (singleFieldStructRule_) {
        const PaType* replaced = subject;
        // The rule is followed through nesting: a structure around a structure around an integer
        // ends at the integer. The bound of 64 levels guarantees that the loop ends.
        for (int depth = 0; depth < 64; ++depth) {
            const PaType* field = SingleField(*replaced);
            if (field == nullptr)
                break;
            replaced = field;
        }
        // Only a chain that ends in a scalar counts. If it stops at a structure with two fields,
        // the outermost structure is still the one classified below.
        if (replaced->AsScalarType() != nullptr)
            subject = replaced;
    }
    if (subject->AsScalarType() != nullptr) {
        if (const Entry* entry = Find(*subject))
            return entry->parst;
    } else if (subject->AsVoidType() != nullptr) {
        return voidParst_;
    } else if (const PaStructureType* structure = subject->AsStructureType()) {
        std::uint16_t parst = structure->AsStructType() != nullptr ? structParst_ : unionParst_;
        // The table is keyed by 16 bits. Without this test a size of 65540 would be cut to 4 and
        // match the classes of 4-byte structures.
        if (structure->Size() <= 0xffff) {
            const auto range = structureClasses_.equal_range(static_cast<std::uint16_t>(structure->Size()));
            int best = -1;
            for (auto it = range.first; it != range.second; ++it) {
                const int alignment = it->second.first;
                // Takes the largest registered alignment that does not exceed the structure's own.
                // With classes of alignment 1, 4 and 8 for its size, a structure aligned to 4 gets
                // the class of 4. If none fits, the general struct or union parst stays.
                if (alignment <= structure->Alignment() && alignment > best) {
                    best = alignment;
                    parst = it->second.second;
                }
            }
        }
        return parst;
    } else if (subject->AsFunctionType() != nullptr) {
        return functionParst_;
    } else if (subject->AsArrayType() != nullptr) {
        return arrayParst_;
    }
    // A scalar that Find could not resolve also ends here, so one missing entry can produce two
    // messages.
    Internal("PaTypeToOther - Parst", "Don't find the parst");
    return 0;
}

const SsAbstractType* PaTypeToOther::SsType(const PaType& type) const {
    if (type.AsScalarType() != nullptr) {
        if (const Entry* entry = Find(type))
            return entry->type;
    } else if (const SsAbstractType* valueType = ValueTypeOfParst(ParstType(type))) {
        return valueType;
    }
    Internal("PaTypeToOther - Type", "No SsType found");
    return nullptr;
}

PaScalarType* PaTypeToOther::TypeOfParst(std::uint16_t parst) const {
    const auto found = parstTypes_.find(parst);
    if (found == parstTypes_.end())
        return nullptr;
    if (found->second == nullptr)
        Internal("PaTypeToOther - BasicType", "FixedPoint type non-existant");
    return found->second;
}

std::uint16_t PaTypeToOther::CanonicalParst(std::uint16_t parst) {
    // Without a target control nothing is built, and each parst is returned as its own
    // representative. Parsts registered after the build do not join the table until
    // SetTargetControl resets it.
    if (!canonicalBuilt_ && control_ != nullptr) {
        canonicalBuilt_ = true;
        std::vector<std::uint16_t> parsts;
        for (const auto& [p, type] : parstTypes_)
            parsts.push_back(p);
        for (const auto& [memory, record] : memories_)
            parsts.push_back(record.pointerParst);
        for (const std::uint16_t d : parsts) {
            if (canonical_.count(d) != 0)
                continue;
            // The first equivalent parst in list order becomes the representative. If 5 and 9 are
            // both equivalent to 5 and 5 comes first in the list, both map to 5.
            for (const std::uint16_t f : parsts) {
                bool same = false;
                // A query that fails counts as not equivalent, so one parst the target cannot
                // judge does not stop the build.
                try {
                    same = control_->ParstEquivalent(d, f);
                } catch (const PaTargetControl::Failure&) {
                }
                if (same) {
                    canonical_[d] = f;
                    break;
                }
            }
        }
    }
    const auto found = canonical_.find(parst);
    return found != canonical_.end() ? found->second : parst;
}

bool PaTypeToOther::PointerParsts(std::uint16_t memory, std::uint16_t& first, std::uint16_t& second) const {
    const auto found = memories_.find(memory);
    if (found == memories_.end())
        return false;
    first = found->second.pointerParst;
    second = found->second.secondParst;
    return true;
}

std::uint8_t PaTypeToOther::PointerFlag(std::uint16_t memory) const {
    const auto found = memories_.find(memory);
    return found != memories_.end() ? found->second.flag : 0;
}

void PaTypeToOther::VisitScalarTypes(const std::function<void(PaScalarType&)>& visit) const {
    // A type registered twice is visited twice. The visitor must not register further types, since
    // growing the vector would invalidate this loop.
    for (PaScalarType* type : registered_) {
        if (type != nullptr)
            visit(*type);
    }
}

}  // namespace quillc
