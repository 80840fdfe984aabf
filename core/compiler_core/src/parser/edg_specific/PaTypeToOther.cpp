/*
 * Tables that lead from the front end's basic type codes, and from memory numbers, to the target's
 * parst and value type. The Insert methods fill them and the lookups answer null, or 0 for a code,
 * when nothing was entered. Every insertion that carries a value type also records it by parst for
 * ValueTypeOfParst. All of this lives in one process-wide instance, which Clear empties.
 */
#include "core/compiler_core/src/parser/edg_specific/PaTypeToOther.h"

PaTypeToOther& PaTypeToOther::Instance() {
    static PaTypeToOther mapping;
    return mapping;
}

// The instance keeps its address, but entry pointers handed out earlier must not be used
// afterwards.
void PaTypeToOther::Clear() { *this = PaTypeToOther(); }

void PaTypeToOther::InsertInteger(int basicCode, std::uint16_t parst, const SsAbstractType* type) {
    // Codes outside 1 to kCodes - 1 are ignored without a report.
    if (basicCode <= 0 || basicCode >= kCodes)
        return;
    integers_[basicCode] = {type, parst};
    hasInteger_[basicCode] = true;
    // A repeated code overwrites its slot above, but emplace does not replace a value type already
    // stored for the parst.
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
    // Each type takes the first free code from 17 to 22, with its name at code - 17, so the third
    // one gets code 19 and name index 2. A seventh is dropped silently.
    for (int code = 17; code <= 22; ++code) {
        if (hasFixedPoint_[code])
            continue;
        fixedPoints_[code] = {type, parst};
        hasFixedPoint_[code] = true;
        fixedPointNames_[code - 17] = name;
        valueTypes_.emplace(parst, type);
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
    structureClasses_.emplace(size, std::make_pair(alignment, parst));
    // Without a name, ParstName falls back to a made-up text such as "Parst12" for parst 12.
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
        // If a name was entered twice, the lower code is found. The 0 below cannot be mistaken for
        // a code, as those start at 17.
        if (hasFixedPoint_[17 + i] && fixedPointNames_[i] == className)
            return 17 + i;
    }
    return 0;
}
