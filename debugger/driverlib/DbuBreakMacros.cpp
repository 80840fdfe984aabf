/*
 * Lets macros set and clear breakpoints. Each function reads its arguments inside Guarded, turns
 * the text codes into numbers and calls the matching category entry; Answer hands back the
 * identifier and remembers it in a shared set. Clearing goes through that set, so breakpoints made
 * in other ways are left alone.
 */
#include "debugger/driverlib/DbuBreakMacros.h"

#include <set>
#include <string>
#include <vector>

#include "debugger/driverlib/BfUserBreakCategoryProvider.h"
#include "debugger/driverlib/DbuLowLevelBreaks.h"
#include "debugger/kit/DkUserBreakpointBase.h"
#include "debugger/kit/DkValue.h"

namespace {

// The same 16 bits as the status -1 that Guarded converts, so both kinds of failure look alike to
// the caller.
constexpr std::uint16_t kFailed = 0xffff;

std::set<std::uint32_t>& MacroBreakpoints() {
    static std::set<std::uint32_t> ids;
    return ids;
}

// "TRUE" stops when the condition holds, "CHANGED" when its value changes; -1 for anything else.
int ConditionTrue(const std::string& type) {
    if (type == "TRUE") return 1;
    if (type == "CHANGED") return 0;
    return -1;
}

// A breakpoint that could not be made is reported as the value 0 with a successful status; only
// real identifiers are remembered.
std::uint16_t Answer(DkValue* result, std::uint32_t id) {
    result->SetInteger(id);
    if (id != 0) MacroBreakpoints().insert(id);
    return 0;
}

// The arguments' accessors throw the status -1 when a value has the wrong kind.
template <typename Body>
std::uint16_t Guarded(Body body) {
    // Only a thrown short becomes a status; other exceptions pass through.
    try {
        return body();
    } catch (short status) {
        return static_cast<std::uint16_t>(status);
    }
}

std::uint16_t SetCodeBreak(std::int32_t, DkValue* a, DkValue* result) {
    return Guarded([&]() -> std::uint16_t {
        const std::string location = a[0].ToString();
        const std::int64_t count = a[1].GetIntegerOrThrow();
        const std::string condition = a[2].ToString(), type = a[3].ToString(), action = a[4].ToString();
        const int conditionTrue = ConditionTrue(type);
        // The count is tested as a signed 32-bit number, so -1 is refused, and so is 2147483648,
        // which turns negative.
        if (static_cast<std::int32_t>(count) < 0 || conditionTrue < 0) return kFailed;
        return Answer(result, DbuMacroSetCodeBreak(location, static_cast<std::uint32_t>(count), condition,
                                                   conditionTrue == 1, action));
    });
}

std::uint16_t SetDataBreak(std::int32_t, DkValue* a, DkValue* result) {
    return Guarded([&]() -> std::uint16_t {
        const std::string location = a[0].ToString();
        const std::int64_t count = a[1].GetIntegerOrThrow();
        const std::string condition = a[2].ToString(), type = a[3].ToString(), access = a[4].ToString();
        const std::string action = a[5].ToString();
        const int conditionTrue = ConditionTrue(type);
        // The comparison is exact: "RW" and "WR" both give 3, while "rw" gives 0 and is refused
        // below.
        const std::uint32_t code = access == "R" ? 1 : access == "W" ? 2 : access == "RW" || access == "WR" ? 3 : 0;
        if (static_cast<std::int32_t>(count) < 0 || conditionTrue < 0 || code == 0) return kFailed;
        return Answer(result, DbuMacroSetDataBreak(location, static_cast<std::uint32_t>(count), condition,
                                                   conditionTrue == 1, code, action));
    });
}

std::uint16_t SetSimBreak(std::int32_t, DkValue* a, DkValue* result) {
    return Guarded([&]() -> std::uint16_t {
        const std::string location = a[0].ToString(), access = a[1].ToString(), action = a[2].ToString();
        // Only a single access is possible here; "RW" gives 0 and fails.
        const std::uint32_t kind = access == "R" ? 4 : access == "W" ? 5 : 0;
        if (kind == 0) return kFailed;
        return Answer(result, DbuMacroSetSimBreak(location, kind, action));
    });
}

std::uint16_t ClearBreak(std::int32_t, DkValue* a, DkValue* result) {
    return Guarded([&]() -> std::uint16_t {
        const std::int64_t id = a[0].GetIntegerOrThrow();
        // 0 is what the set functions answer when they made nothing, so it names no breakpoint. An
        // unknown non-zero identifier is quietly accepted.
        if (id == 0) return kFailed;
        DbuClearMacroBreakpoint(static_cast<std::uint32_t>(id));
        result->SetInteger(0);
        return 0;
    });
}

}  // namespace

// The number in each entry must match how many elements of the argument array its function reads.
const DkMacroFunction kDbuBreakMacroFunctions[4] = {
    {"__setCodeBreak", "(location, count, cond, cond_type, action)", 5, SetCodeBreak},
    {"__clearBreak", "(id)", 1, ClearBreak},
    {"__setSimBreak", "(location, access, action)", 3, SetSimBreak},
    {"__setDataBreak", "(location, count, cond, cond_type, access, action)", 6, SetDataBreak},
};

void DbuClearMacroBreakpoint(std::uint32_t id) {
    // Erasing comes first, so the identifier is forgotten even if its breakpoint no longer exists;
    // the loop in DbuClearMacroBreakpoints relies on this to end.
    if (MacroBreakpoints().erase(id) == 0) return;
    std::vector<DkUserBreakpointBase*> all;
    DkUserBreakpointBase::GetAllUnfiltered(all);
    for (DkUserBreakpointBase* b : all)
        if (b->GetId() == id) {
            // Taken off the register before deletion, so that no deleted breakpoint stays listed.
            b->Unregister();
            DbuDeleteUserBreakpoint(b);
            return;
        }
}

// The identifier is passed by value, so it stays valid when the call erases the set element it
// came from.
void DbuClearMacroBreakpoints() {
    while (!MacroBreakpoints().empty()) DbuClearMacroBreakpoint(*MacroBreakpoints().begin());
}
