#pragma once
#include <cstdint>
#include <vector>

#include "debugger/kit/DkKernelFunctions.h"

class DkUserBreakCategoryProvider;

// The base of every user breakpoint: an object of the library that made it, announced to the
// kernel so that every library can list, show and change it. The kernel knows it by this part
// (the client slots find the located kind from it).
class DkUserBreakpointBase {
public:
    DkUserBreakpointBase() = default;
    // Does not unregister: the owner detaches and unregisters first.
    virtual ~DkUserBreakpointBase() = default;
    DkUserBreakpointBase(const DkUserBreakpointBase&) = delete;
    DkUserBreakpointBase& operator=(const DkUserBreakpointBase&) = delete;

    // Unique among the live breakpoints of the process: the object's own address.
    std::uint32_t GetId() const { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this)); }

    // Ready for deletion (the breakpoint kinds disable themselves): true on success.
    virtual bool Detach() = 0;
    virtual void Register(DkUserBreakCategoryProvider& provider);
    virtual void Unregister();
    virtual DkUserBreakCategoryProvider* GetCategoryProvider() const;
    virtual bool IsEnabled() const = 0;
    virtual bool SetEnabled(bool enabled) = 0;

    // Every registered breakpoint, located ones first; with a provider only its own.
    static void GetAll(std::vector<DkUserBreakpointBase*>& out, DkUserBreakCategoryProvider* provider);
    static void GetAllUnfiltered(std::vector<DkUserBreakpointBase*>& out) { GetAll(out, nullptr); }

private:
    DkUserBreakpointHandle* registration_ = nullptr;
};

// Tells every library that the breakpoint list or a breakpoint changed.
void DkBroadcastBreakpointChange();
