/*
 * Remembers the latest known place of each variable part, keyed by variable and offset, and writes
 * the results into the debug information. A later record overwrites the earlier one, so
 * StateVariables reports the state at the moment it is called.
 */
#include "core/compiler_core/src/backend/codegen/VariableLocationRecorder.h"

#include "ToolUtil/debuginfo/OgRegisterListPtr.h"
#include "core/compiler_core/src/graph/EbkSyncDebugInfo.h"

// Numbers steps from 0 in call order; marking the same step twice gives two numbers.
int VariableLocationRecorder::Mark(const void* step) {
    steps_.push_back(step);
    return static_cast<int>(steps_.size()) - 1;
}

VariableLocationRecorder::Entry& VariableLocationRecorder::EntryFor(const void* variable, std::int32_t offset) {
    // Entries keep the order in which variables were first recorded, so what is written from
    // them does not depend on addresses.
    const auto [at, added] = index_.try_emplace({variable, offset}, entries_.size());
    // A new part counts as gone until its caller fills it in. The index holds positions, not
    // pointers, so it stays right as entries_ grows.
    if (added) entries_.push_back(Entry{variable, offset, kGone, 0, 0, {}});
    return entries_[at->second];
}

void VariableLocationRecorder::RecordLocation(const void* variable, std::int32_t offset, int kind, std::int32_t word1,
                                              std::int32_t word2) {
    Entry& entry = EntryFor(variable, offset);
    entry.kind = kind;
    entry.word1 = word1;
    entry.word2 = word2;
    // Drops registers left from an earlier record of the same part.
    entry.registers.clear();
}

void VariableLocationRecorder::RecordRegister(const void* variable, std::int32_t offset, const std::vector<int>& registers) {
    Entry& entry = EntryFor(variable, offset);
    entry.kind = kRegister;
    entry.word1 = entry.word2 = 0;
    entry.registers = registers;
}

const VariableLocationRecorder::Entry* VariableLocationRecorder::Find(const void* variable, std::int32_t offset) const {
    const auto at = index_.find({variable, offset});
    return at != index_.end() ? &entries_[at->second] : nullptr;
}

void VariableLocationRecorder::StateVariables(EbkSyncDebugInfo& info, const OgCfiNamesPtr& names,
                                              const std::function<OgCfiResourceRef(int)>& resource,
                                              OgRegisterPool& pool) const {
    for (const Entry& entry : entries_) {
        // Only the part at offset 0 is stated.
        if (entry.variable == nullptr || entry.offset != 0) continue;
        const auto* symbol = static_cast<const quillc::PaSymbol*>(entry.variable);
        if (entry.kind == kGone) {
            info.SetVariable(symbol, 0, EbkVariableRecord::kNoLocation, 0, 0);
            continue;
        }
        // Other kinds of location leave the debug information untouched.
        if (entry.kind != kRegister || entry.registers.empty()) continue;
        std::vector<OgCfiResourceRef> registers;
        for (int reg : entry.registers) {
            const OgCfiResourceRef named = resource(reg);
            if (!named.IsSet()) break;
            registers.push_back(named);
        }
        // One register without a name discards the whole list: for a pair whose second is unnamed,
        // 1 differs from 2, and the variable gets no location rather than half of one.
        if (registers.size() != entry.registers.size()) {
            info.SetVariable(symbol, 0, EbkVariableRecord::kNoLocation, 0, 0);
            continue;
        }
        const OgRegisterListPtr list = pool.Intern(registers);
        // An interned list may already carry names from an earlier use; those are kept.
        if (!list.Get()->Names().IsSet()) list.Get()->KeepNames(names);
        info.SetRegisterVariable(symbol, 0, EbkVariableRecord::kRegister, list);
    }
}
