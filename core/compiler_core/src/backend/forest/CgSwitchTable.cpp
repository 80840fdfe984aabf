/*
 * Stores a switch's cases in insertion order behind range-checked reads, next to a single default
 * label.
 */
#include "core/compiler_core/src/backend/forest/CgSwitchTable.h"

#include "ToolUtil/check/GeAssert.h"

// The upper half is tested by itself, so an index such as 2^32 is refused and not cut down to 0.
bool CgSwitchTable::InRange(std::uint64_t index) const {
    const bool inRange = (index >> 32) == 0 && (index & 0xFFFFFFFFu) < cases_.size();
    GeAssert(inRange, "index out of range");
    return inRange;
}

const BeLabel* CgSwitchTable::CaseLabel(std::uint64_t index) const {
    return InRange(index) ? cases_[index].label : nullptr;
}

std::uint32_t CgSwitchTable::CaseValueWord(std::uint64_t index, unsigned word) const {
    if (!InRange(index)) return 0;
    SsWord out = 0;
    cases_[index].value.ToValue(&out, word);
    return static_cast<std::uint32_t>(out);
}

// The pointer leads into the vector, so a later InsertCase may invalidate it.
const SsValue* CgSwitchTable::CaseValue(std::uint64_t index) const {
    return InRange(index) ? &cases_[index].value : nullptr;
}

// The answer is one past the new case's index: the first insertion answers 1 for case 0.
std::uint64_t CgSwitchTableInsert::InsertCase(const BeLabel* label, const SsValue& value) {
    cases_.push_back({label, value});
    return cases_.size();
}

void CgSwitchTableInsert::InsertDefault(const BeLabel* label) {
    GeAssert(default_ == nullptr, "Default label already inserted");
    default_ = label;
}
