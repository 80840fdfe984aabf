/*
 * Enters breakpoints in the kernel's list and reads that list back. Register stores the handle
 * that Unregister and the provider lookup need; without a kernel table or a handle the lookup
 * gives null.
 */
#include "debugger/kit/DkUserBreakpointBase.h"

#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkUserBreakCategoryProvider.h"

namespace {

constexpr std::uint32_t kNotifyBreakpointsChanged = 9;

}  // namespace

void DkUserBreakpointBase::Register(DkUserBreakCategoryProvider& provider) {
    if (const DkKernelFunctions_1* kernel = DkKernelTable())
        registration_ = kernel->RegisterUserBreakpoint(provider.Handle(), this);
}

void DkUserBreakpointBase::Unregister() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable(); kernel && registration_)
        kernel->UnregisterUserBreakpoint(registration_);
    // Cleared so that a second call passes no stale handle to the kernel, and the provider lookup
    // gives null until the next Register.
    registration_ = nullptr;
}

DkUserBreakCategoryProvider* DkUserBreakpointBase::GetCategoryProvider() const {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel || !registration_) return nullptr;
    return static_cast<DkUserBreakCategoryProvider*>(kernel->UserBreakpointOwner2(registration_));
}

void DkUserBreakpointBase::GetAll(std::vector<DkUserBreakpointBase*>& out, DkUserBreakCategoryProvider* provider) {
    out.clear();
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return;
    void** array = nullptr;
    const std::uint32_t count = kernel->GetAllUserBreakpoints(&array, provider);
    // The cast relies on registration handing over the DkUserBreakpointBase address, which the
    // located kind does too.
    for (std::uint32_t i = 0; i < count; ++i) out.push_back(static_cast<DkUserBreakpointBase*>(array[i]));
    if (array) kernel->FreeArray8(array);
}

void DkBroadcastBreakpointChange() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->Broadcast(kNotifyBreakpointsChanged);
}
