#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkExecutor.h"

// The kit's breakpoint kinds.
enum DkBreakpointKind : std::int32_t {
    kDkBreakpointNone = 0,
    kDkBreakpointCode = 1,
    kDkBreakpointRead = 2,
    kDkBreakpointWrite = 3,
    kDkBreakpointAccess = 4,  // read and write: two kernel breakpoints
};

// A breakpoint a client plants in the kernel: when the target reaches it, the kernel asks the
// breakpoint itself (as executor) whether to stop. Subclasses put their behaviour into Check
// and Execute. Every breakpoint of this library is listed, in construction order.
// Whether the target can take breakpoints of a kind (1: code breakpoints).
bool DkIsBreakKindSupported(std::int32_t kind);

class DkBreakpoint : public DkExecutor {
public:
    DkBreakpoint();
    DkBreakpoint(const DcLocation& location, std::int32_t kind);
    ~DkBreakpoint() override;
    DkBreakpoint(const DkBreakpoint&) = delete;
    DkBreakpoint& operator=(const DkBreakpoint&) = delete;

    // 0, 10 while the target runs, 0xffff on other failures or without a kind.
    std::uint16_t Set();
    // A failed removal keeps the breakpoint set, so that a later one tries again.
    void Remove();
    bool IsSet() const;

    DcLocation GetLocation() const;
    // 0xffff while set or for a location outside its zone.
    std::uint16_t SetLocation(const DcLocation& location);
    std::int32_t GetKind() const;
    // 0xffff while set.
    std::uint16_t SetKind(std::int32_t kind);
    // The given name, else this library's display name.
    std::string GetName() const;
    void SetName(const std::string& name);
    std::uint8_t GetDriverFlag() const;
    void SetDriverFlag(std::uint8_t flag);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Every breakpoint of this library, in construction order.
void DkGetBreakpoints(std::vector<DkBreakpoint*>& breakpoints);
