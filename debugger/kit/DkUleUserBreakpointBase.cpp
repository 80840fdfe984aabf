/*
 * Keeps a breakpoint placed by an expression in the kernel's located list: Register stores the
 * handle the kernel returns, and both Unregister and the provider lookup depend on it.
 */
#include "debugger/kit/DkUleUserBreakpointBase.h"

#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkUserBreakCategoryProvider.h"

// The base is virtual and can lie at another address than this object; the cast settles which
// address the kernel stores.
void DkUleUserBreakpointBase::Register(DkUserBreakCategoryProvider& provider) {
    // The kernel knows every breakpoint by its base part.
    if (const DkKernelFunctions_1* kernel = DkKernelTable())
        located_ = kernel->AddUserBreakpoint(provider.Handle(), static_cast<DkUserBreakpointBase*>(this));
}

void DkUleUserBreakpointBase::Unregister() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable(); kernel && located_) kernel->RemoveUserBreakpoint(located_);
}

DkUserBreakCategoryProvider* DkUleUserBreakpointBase::GetCategoryProvider() const {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel || !located_) return nullptr;
    return static_cast<DkUserBreakCategoryProvider*>(kernel->UserBreakpointOwner(located_));
}

// Without a provider the text begins with " @ ".
std::string DkUleUserBreakpointBase::GetText(bool) const {
    const DkUserBreakCategoryProvider* provider = GetCategoryProvider();
    DkUle ule;
    GetUle(ule);
    return (provider ? provider->GetName() : std::string()) + " @ " + ule.GetText();
}
