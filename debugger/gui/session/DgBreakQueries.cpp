#include "debugger/gui/session/DgBreakQueries.h"

#include "debugger/kit/DkKit.h"

namespace DgBreakQueries {

namespace {

template <class T>
std::vector<T*> TakeArray(T** array, std::uint32_t count, void (*DkKernelFunctions_1::*free)(void*)) {
    std::vector<T*> out(array, array + (array ? count : 0));
    if (array) (DkKernelTable()->*free)(array);
    return out;
}

}  // namespace

std::vector<DkBreakCategoryHandle*> CategoriesOfType(std::uint32_t type) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return {};
    DkBreakCategoryHandle** array = nullptr;
    const std::uint32_t count = kernel->GetBreakCategories(&array);
    std::vector<DkBreakCategoryHandle*> out;
    for (DkBreakCategoryHandle* category : TakeArray(array, count, &DkKernelFunctions_1::FreeArray6))
        if (kernel->BreakCategorySupportsType(category, type)) out.push_back(category);
    return out;
}

DkBreakCategoryHandle* CodeCategory(int index) {
    const std::vector<DkBreakCategoryHandle*> categories = CategoriesOfType(kCodeType);
    if (categories.empty()) return nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= categories.size()) return categories.front();
    return categories[static_cast<std::size_t>(index)];
}

std::string CategoryName(DkBreakCategoryHandle* category) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel || !category) return std::string();
    char name[256] = {};
    kernel->BreakCategoryName(category, name, sizeof name);
    return name;
}

std::vector<DkUserBreakpointHandle*> OfKind(std::uint32_t kind) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return {};
    DkUserBreakpointHandle** array = nullptr;
    const std::uint32_t count = kernel->GetUserBreakpointsOfCategory(kind, &array);
    return TakeArray(array, count, &DkKernelFunctions_1::FreeArray7);
}

std::uint32_t Id(DkUserBreakpointHandle* breakpoint) {
    return DkKernelTable() ? DkKernelTable()->UserBreakpointId(breakpoint) : 0;
}

DkBreakCategoryHandle* Category(DkUserBreakpointHandle* breakpoint) {
    return DkKernelTable() ? DkKernelTable()->UserBreakpointCategoryHandle(breakpoint) : nullptr;
}

DkUle Ule(DkUserBreakpointHandle* breakpoint) {
    // The kernel hands out a copy of the expression.
    return DkKernelTable() ? DkUle(DkKernelTable()->GetUserBreakpointUle(breakpoint)) : DkUle();
}

std::vector<DcLocation> Locations(DkUserBreakpointHandle* breakpoint) {
    const DkUle ule = Ule(breakpoint);
    return ule.GetHandle() ? ule.GetLocations(true) : std::vector<DcLocation>();
}

bool IsEnabled(DkUserBreakpointHandle* breakpoint) {
    return DkKernelTable() && DkKernelTable()->UserBreakpointIsEnabled(breakpoint) != 0;
}

bool SetEnabled(DkUserBreakpointHandle* breakpoint, bool enabled) {
    return DkKernelTable() && DkKernelTable()->SetUserBreakpointEnabled(breakpoint, enabled ? 1 : 0) != 0;
}

bool Delete(DkUserBreakpointHandle* breakpoint) {
    return DkKernelTable() && DkKernelTable()->DeleteUserBreakpoint(breakpoint) != 0;
}

std::string Text(DkUserBreakpointHandle* breakpoint, bool longForm) {
    if (!DkKernelTable()) return std::string();
    char text[2048] = {};
    DkKernelTable()->UserBreakpointText(breakpoint, text, sizeof text, longForm ? 1 : 0);
    return text;
}

DkUserBreakpointHandle* Create(DkBreakCategoryHandle* category, const DkUle& ule, std::uint32_t flag) {
    if (!DkKernelTable() || !category || !ule.GetHandle()) return nullptr;
    return DkKernelTable()->CreateUserBreakpoint(category, ule.GetHandle(), flag);
}

DkUserBreakpointHandle* FindCode(std::uint32_t id) {
    for (DkUserBreakpointHandle* breakpoint : OfKind(kCodeType))
        if (Id(breakpoint) == id) return breakpoint;
    return nullptr;
}

}  // namespace DgBreakQueries
