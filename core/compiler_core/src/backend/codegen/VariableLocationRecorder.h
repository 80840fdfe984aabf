#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiNamesPtr.h"
#include "ToolUtil/debuginfo/OgCfiResourceRef.h"

class EbkSyncDebugInfo;
class OgRegisterPool;

// What code emission learns, statement by statement, about where each variable part lives:
// the steps it passed (debug statements, call and return points) and, per variable part, its
// latest home. The code-emission phase makes one on demand and hands it to the target with
// the finished statement, which then owns it.
class VariableLocationRecorder {
public:
    enum Kind : int { kStatic = 0, kFrame = 1, kRegister = 2, kGone = 3 };

    struct Entry {
        const void* variable;
        std::int32_t offset;
        int kind;
        std::int32_t word1 = 0;
        std::int32_t word2 = 0;
        std::vector<int> registers;  // the register's components, for kind 2
    };

    // Appends a step; answers its position among the marked steps.
    int Mark(const void* step);
    void RecordLocation(const void* variable, std::int32_t offset, int kind, std::int32_t word1, std::int32_t word2);
    void RecordRegister(const void* variable, std::int32_t offset, const std::vector<int>& registers);

    const std::vector<const void*>& Steps() const { return steps_; }
    const std::vector<Entry>& Entries() const { return entries_; }
    // The entry of a variable part, or null.
    const Entry* Find(const void* variable, std::int32_t offset) const;

    // States in a sync node's record where the recorded variables live from there on: a variable
    // in registers by the resources `resource` names for the register numbers (a list with a
    // register it cannot name is left out), a variable gone as one without location. Variables
    // in the frame are described for the whole function and static ones where they are defined,
    // so their entries add nothing; so do the entries of a variable's later parts (a part at an
    // offset other than 0), whose place the debug records cannot join to the first part's.
    // The lists keep `names`, the block the resources belong to, alive.
    void StateVariables(EbkSyncDebugInfo& info, const OgCfiNamesPtr& names,
                        const std::function<OgCfiResourceRef(int)>& resource, OgRegisterPool& pool) const;

private:
    Entry& EntryFor(const void* variable, std::int32_t offset);

    std::vector<const void*> steps_;
    std::vector<Entry> entries_;
    // Where each variable part's entry is in entries_: a function of many variables records
    // them all at once.
    std::map<std::pair<const void*, std::int32_t>, std::size_t> index_;
};
