/*
 * Wraps the kernel's user breakpoint calls around one handle, checking for a bound kernel before
 * each call. Creation joins a category and an expression into a new handle, which the other
 * methods pass back to the kernel. Both list functions obtain a kernel array and leave copying and
 * freeing it to one shared helper.
 */
#include "debugger/gui/session/DkUserBreakpointRef.h"

#include "debugger/kit/DkKit.h"

namespace {

constexpr std::uint32_t kTextSize = 2048;

// Callers must have checked the kernel table, since it is used here without a test. A null array
// gives an empty list whatever the count says.
std::vector<DkUserBreakpointRef> TakeArray(DkUserBreakpointHandle** array, std::uint32_t count) {
    if (!array) return {};
    std::vector<DkUserBreakpointRef> breakpoints(array, array + count);
    DkKernelTable()->FreeArray7(array);
    return breakpoints;
}

}  // namespace

DkUserBreakpointRef DkUserBreakpointRef::Create(const DkBreakCategoryRef& category, const DkUle& ule,
                                                std::uint32_t flag) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    // The category and the expression must both hold handles before the kernel is asked.
    if (!kernel || !category || !ule.GetHandle()) return DkUserBreakpointRef();
    return DkUserBreakpointRef(kernel->CreateUserBreakpoint(category.GetHandle(), ule.GetHandle(), flag));
}

std::uint32_t DkUserBreakpointRef::GetId() const {
    return DkKernelTable() ? DkKernelTable()->UserBreakpointId(handle_) : 0;
}

DkBreakCategoryRef DkUserBreakpointRef::GetCategory() const {
    return DkBreakCategoryRef(DkKernelTable() ? DkKernelTable()->UserBreakpointCategoryHandle(handle_) : nullptr);
}

std::uint16_t DkUserBreakpointRef::GetKind() const {
    // Keeps the low 16 bits of the kernel's answer, so 0x10001 would read as kind 1.
    return static_cast<std::uint16_t>(DkKernelTable() ? DkKernelTable()->UserBreakpointCategory(handle_) : 0);
}

DkUle DkUserBreakpointRef::GetUle() const {
    // The kernel hands out a copy of the expression.
    return DkKernelTable() ? DkUle(DkKernelTable()->GetUserBreakpointUle(handle_)) : DkUle();
}

void DkUserBreakpointRef::SetUle(const DkUle& ule) const {
    // An expression without a handle is ignored, and the breakpoint keeps the one it has.
    if (DkKernelTable() && ule.GetHandle()) DkKernelTable()->SetUserBreakpointUle(handle_, ule.GetHandle());
}

bool DkUserBreakpointRef::IsEnabled() const {
    return DkKernelTable() && DkKernelTable()->UserBreakpointIsEnabled(handle_) != 0;
}

bool DkUserBreakpointRef::SetEnabled(bool enabled) const {
    // The result is the kernel's non-zero answer, not the new state: disabling can return true as
    // well.
    return DkKernelTable() && DkKernelTable()->SetUserBreakpointEnabled(handle_, enabled ? 1 : 0) != 0;
}

bool DkUserBreakpointRef::Delete() const {
    // The handle stays in this reference and its copies, which therefore still test true after a
    // deletion.
    return DkKernelTable() && DkKernelTable()->DeleteUserBreakpoint(handle_) != 0;
}

std::string DkUserBreakpointRef::GetText(bool longForm) const {
    if (!DkKernelTable()) return std::string();
    char text[kTextSize] = {};
    DkKernelTable()->UserBreakpointText(handle_, text, kTextSize, longForm ? 1 : 0);
    // The last byte is forced to zero, so at most 2047 characters are returned.
    text[kTextSize - 1] = '\0';
    return text;
}

std::string DkUserBreakpointRef::GetIconName() const {
    const char* name = DkKernelTable() ? DkKernelTable()->UserBreakpointText36(handle_) : nullptr;
    // A null name must become an empty text, because std::string cannot be built from a null
    // pointer.
    return name ? name : "";
}

std::string DkUserBreakpointRef::GetDisabledIconName() const {
    const char* name = DkKernelTable() ? DkKernelTable()->UserBreakpointText37(handle_) : nullptr;
    return name ? name : "";
}

std::vector<DkUserBreakpointRef> DkGetUserBreakpoints() {
    if (!DkKernelTable()) return {};
    DkUserBreakpointHandle** array = nullptr;
    const std::uint32_t count = DkKernelTable()->GetUserBreakpoints(&array);
    return TakeArray(array, count);
}

std::vector<DkUserBreakpointRef> DkGetUserBreakpointsOfKind(std::uint32_t kind) {
    if (!DkKernelTable()) return {};
    DkUserBreakpointHandle** array = nullptr;
    const std::uint32_t count = DkKernelTable()->GetUserBreakpointsOfCategory(kind, &array);
    return TakeArray(array, count);
}
