/*
 * Answers questions about breakpoints and break categories for callers that hold raw handles. Each
 * call wraps the handle in a short-lived reference object, asks that object, and returns a plain
 * value or another raw handle. Nothing is cached here, so each answer comes from a new request.
 */
#include "debugger/gui/session/DgBreakQueries.h"

#include <algorithm>

#include "debugger/gui/session/DkBreakCategoryRef.h"
#include "debugger/gui/session/DkUserBreakpointRef.h"

namespace DgBreakQueries {

std::vector<DkBreakCategoryHandle*> CategoriesOfType(std::uint32_t type) {
    std::vector<DkBreakCategoryHandle*> out;
    for (const DkBreakCategoryRef& category : DkGetBreakCategoriesOfType(type)) out.push_back(category.GetHandle());
    return out;
}

DkBreakCategoryHandle* CodeCategory(int index) {
    const std::vector<DkBreakCategoryHandle*> categories = CategoriesOfType(kCodeType);
    if (categories.empty()) return nullptr;
    // With two categories, index 1 gives the second, while 2 or -1 falls back to the first.
    if (index < 0 || static_cast<std::size_t>(index) >= categories.size()) return categories.front();
    return categories[static_cast<std::size_t>(index)];
}

std::string CategoryName(DkBreakCategoryHandle* category) {
    // A null category gives an empty name. The breakpoint queries below have no such test and hand
    // their handle on as it is.
    return category ? DkBreakCategoryRef(category).GetName() : std::string();
}

std::vector<DkUserBreakpointHandle*> OfKind(std::uint32_t kind) {
    std::vector<DkUserBreakpointHandle*> out;
    for (const DkUserBreakpointRef& breakpoint : DkGetUserBreakpointsOfKind(kind))
        out.push_back(breakpoint.GetHandle());
    return out;
}

std::uint32_t Id(DkUserBreakpointHandle* breakpoint) { return DkUserBreakpointRef(breakpoint).GetId(); }

DkBreakCategoryHandle* Category(DkUserBreakpointHandle* breakpoint) {
    return DkUserBreakpointRef(breakpoint).GetCategory().GetHandle();
}

DkUle Ule(DkUserBreakpointHandle* breakpoint) { return DkUserBreakpointRef(breakpoint).GetUle(); }

std::vector<DcLocation> Locations(DkUserBreakpointHandle* breakpoint) {
    const DkUle ule = Ule(breakpoint);
    // An expression without a handle is not asked to resolve; the caller gets an empty list, the
    // same as for one that resolves to no location.
    return ule.GetHandle() ? ule.GetLocations(true) : std::vector<DcLocation>();
}

bool IsEnabled(DkUserBreakpointHandle* breakpoint) { return DkUserBreakpointRef(breakpoint).IsEnabled(); }

bool SetEnabled(DkUserBreakpointHandle* breakpoint, bool enabled) {
    return DkUserBreakpointRef(breakpoint).SetEnabled(enabled);
}

bool Delete(DkUserBreakpointHandle* breakpoint) { return DkUserBreakpointRef(breakpoint).Delete(); }

std::string Text(DkUserBreakpointHandle* breakpoint, bool longForm) {
    return DkUserBreakpointRef(breakpoint).GetText(longForm);
}

DkUserBreakpointHandle* Create(DkBreakCategoryHandle* category, const DkUle& ule, std::uint32_t flag) {
    // The reference returned by Create is temporary and only its handle is passed on, so a refusal
    // shows as a null handle.
    return DkUserBreakpointRef::Create(DkBreakCategoryRef(category), ule, flag).GetHandle();
}

DkUserBreakpointHandle* FindCode(std::uint32_t id) {
    // Fetches the list of code breakpoints anew and searches it in order, so the cost grows with
    // their number. The identifier of a breakpoint of another kind is not found.
    const std::vector<DkUserBreakpointRef> code = DkGetUserBreakpointsOfKind(kCodeType);
    const auto found = std::find_if(code.begin(), code.end(),
                                    [id](const DkUserBreakpointRef& breakpoint) { return breakpoint.GetId() == id; });
    return found == code.end() ? nullptr : found->GetHandle();
}

}  // namespace DgBreakQueries
