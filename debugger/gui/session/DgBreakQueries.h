#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKernelFunctions.h"
#include "debugger/kit/DkUle.h"

// The kernel's user breakpoints and break categories by raw handle, as the source driver, the
// breakpoint icons, the frame and line toggles and the windows keep them: each a call of the
// module's references (DkUserBreakpointRef, DkBreakCategoryRef), with the lookups those users
// share. Without a bound kernel every list is empty and every query answers false or nothing.
namespace DgBreakQueries {

inline constexpr std::uint32_t kCodeType = 1;

// The categories that support breakpoints of the type, in kernel order.
std::vector<DkBreakCategoryHandle*> CategoriesOfType(std::uint32_t type);
// The index-th of the categories that support code breakpoints, the first when the index is out
// of range; null when there is none.
DkBreakCategoryHandle* CodeCategory(int index);
std::string CategoryName(DkBreakCategoryHandle* category);

// The user breakpoints of a kind (1: code breakpoints), in kernel order.
std::vector<DkUserBreakpointHandle*> OfKind(std::uint32_t kind);
std::uint32_t Id(DkUserBreakpointHandle* breakpoint);
DkBreakCategoryHandle* Category(DkUserBreakpointHandle* breakpoint);
DkUle Ule(DkUserBreakpointHandle* breakpoint);
// The code locations its expression resolves to now.
std::vector<DcLocation> Locations(DkUserBreakpointHandle* breakpoint);
bool IsEnabled(DkUserBreakpointHandle* breakpoint);
bool SetEnabled(DkUserBreakpointHandle* breakpoint, bool enabled);
bool Delete(DkUserBreakpointHandle* breakpoint);
std::string Text(DkUserBreakpointHandle* breakpoint, bool longForm);
// Null when the category refuses.
DkUserBreakpointHandle* Create(DkBreakCategoryHandle* category, const DkUle& ule, std::uint32_t flag);
// The code breakpoint with that identifier, or null.
DkUserBreakpointHandle* FindCode(std::uint32_t id);

}  // namespace DgBreakQueries
