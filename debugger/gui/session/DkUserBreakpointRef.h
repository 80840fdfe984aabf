#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/gui/session/DkBreakCategoryRef.h"
#include "debugger/kit/DkKernelFunctions.h"
#include "debugger/kit/DkUle.h"

// A user breakpoint as the debugger module names it to the kernel: one kernel handle, copied
// freely and owning nothing (the breakpoint's owner keeps it). Every query is one call of the
// kernel; without a bound kernel answers are false, zero or empty.
class DkUserBreakpointRef {
public:
    DkUserBreakpointRef() = default;
    explicit DkUserBreakpointRef(DkUserBreakpointHandle* handle) : handle_(handle) {}
    DkUserBreakpointHandle* GetHandle() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    bool operator==(const DkUserBreakpointRef& other) const { return handle_ == other.handle_; }

    // A new breakpoint of the category at the expression (the kernel copies it); an empty
    // reference when the category refuses.
    static DkUserBreakpointRef Create(const DkBreakCategoryRef& category, const DkUle& ule, std::uint32_t flag);

    std::uint32_t GetId() const;
    DkBreakCategoryRef GetCategory() const;
    // The kind number its owner reports (1: code breakpoints).
    std::uint16_t GetKind() const;
    DkUle GetUle() const;
    void SetUle(const DkUle& ule) const;
    bool IsEnabled() const;
    bool SetEnabled(bool enabled) const;
    bool Delete() const;
    // The description, long or short as the flag asks.
    std::string GetText(bool longForm) const;
    // The names of the marks of its category, enabled and disabled ("DEFAULT": the built-in
    // icon). The kernel answers them for a breakpoint, from its category's provider.
    std::string GetIconName() const;
    std::string GetDisabledIconName() const;

private:
    DkUserBreakpointHandle* handle_ = nullptr;
};

// Every user breakpoint, or those of one kind, in kernel order; the kernel's array goes back
// to it at once (none when there is no breakpoint).
std::vector<DkUserBreakpointRef> DkGetUserBreakpoints();
std::vector<DkUserBreakpointRef> DkGetUserBreakpointsOfKind(std::uint32_t kind);
