/*
 * Maps function names to intrinsic numbers in one process-wide table that is built on the first
 * call of Instance. The table takes no lock of its own.
 */
#include "core/compiler_core/src/backend/IntrinsicMap.h"

#include "ToolUtil/console/MsConsole.h"

IntrinsicMap& IntrinsicMap::Instance() {
    static IntrinsicMap map;
    return map;
}

void IntrinsicMap::Insert(const std::string& name, int number) {
    // The later number holds even where the report ends the compilation.
    const bool present = Contains(name);
    // This store creates the entry, so the presence test has to run before it; otherwise each new
    // name would be reported as a duplicate.
    numbers_[name] = number;
    if (present)
        MsConsole::Instance().InternalError("Backend setup - Insert", "Name " + name + " already in intrinsic map");
}

int IntrinsicMap::Number(const std::string& name) const {
    auto it = numbers_.find(name);
    if (it == numbers_.end()) {
        MsConsole::Instance().InternalError("Backend setup - Number", "Can't find name " + name + " in intrinsic map");
        return 0;
    }
    return it->second;
}

bool IntrinsicMap::Contains(const std::string& name) const { return numbers_.count(name) != 0; }
