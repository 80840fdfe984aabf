#pragma once
#include <string>

#include "debugger/kit/DkUle.h"
#include "debugger/kit/DkUserBreakpointBase.h"

// A user breakpoint placed by a location expression: the kernel lists it among the located
// breakpoints, which its category creates and deletes at a client's request.
class DkUleUserBreakpointBase : public virtual DkUserBreakpointBase {
public:
    void Register(DkUserBreakCategoryProvider& provider) override;
    void Unregister() override;
    DkUserBreakCategoryProvider* GetCategoryProvider() const override;

    // A copy of the breakpoint's expression into `ule`, which is returned.
    virtual DkUle& GetUle(DkUle& ule) const = 0;
    virtual void SetUle(const DkUle& ule) = 0;
    // The type code its category's SupportsType and CreateBreakpoint take.
    virtual std::uint16_t GetType() const = 0;
    // The category's name, " @ " and the expression's short text.
    virtual std::string GetText(bool longForm) const;

    // The handle of its entry in the kernel's list of located breakpoints.
    DkUserBreakpointHandle* LocatedHandle() const { return located_; }

private:
    DkUserBreakpointHandle* located_ = nullptr;
};
