#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/kit/DkKernelFunctions.h"

class DkUle;
class DkUserBreakpointBase;
class DkUleUserBreakpointBase;
struct DkClientFunctions_1;

// A category (kind) of user breakpoints that this library offers: registered with the kernel
// for its whole life, so that every library can create breakpoints of the kind.
class DkUserBreakCategoryProvider {
public:
    DkUserBreakCategoryProvider();
    virtual ~DkUserBreakCategoryProvider();
    DkUserBreakCategoryProvider(const DkUserBreakCategoryProvider&) = delete;
    DkUserBreakCategoryProvider& operator=(const DkUserBreakCategoryProvider&) = delete;

    virtual std::string GetName() const = 0;
    virtual std::string GetDescription() const = 0;
    virtual bool SupportsType(std::uint16_t type) const = 0;
    // A new breakpoint registered under this category, or null.
    virtual DkUleUserBreakpointBase* CreateBreakpoint(const DkUle& ule, std::uint16_t type);
    // True when the breakpoint was this category's, detached and deleted.
    virtual bool DeleteBreakpoint(DkUserBreakpointBase* breakpoint) = 0;
    virtual const char* GetEnabledMarkName() const { return "DEFAULT"; }
    virtual const char* GetDisabledMarkName() const { return "DEFAULT"; }

    DkBreakCategoryHandle* Handle() const { return handle_; }

    // The providers of every category of every library, in the kernel's order.
    static void GetAll(std::vector<DkUserBreakCategoryProvider*>& out);

private:
    DkBreakCategoryHandle* handle_ = nullptr;
};

// The client-table slots 25 to 38 of this library's table.
void DkFillBreakpointClientSlots(DkClientFunctions_1& table);
