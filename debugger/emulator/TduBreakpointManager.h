#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "debugger/driverlib/DbuLowLevelBreaks.h"

class EmulatorLink;

// One breakpoint placed in the pod.
struct TduEmulatorBreakpoint {
    DcLocation location;
    std::uint32_t access = 0;      // 0 fetch, 1 read, 2 write, 100 trigger
    std::int32_t triggerRole = 0;  // 0 start, 1 stop (access 100 only)
    std::string name;
    std::int32_t kind = -100;      // -10 hardware breakpoints
    std::int32_t number = -1;
    std::string triggerText;       // "TriggerStart", "TriggerStop" or empty
};

// A handler of low-level breakpoints: the pod's hardware breakpoint table is the one this
// driver has.
class TduEmulatorBasicBreakpoint {
public:
    virtual ~TduEmulatorBasicBreakpoint() = default;
    // 0 when the breakpoint was placed; the entry then holds its number and texts.
    virtual std::int16_t Set(const DbuLowLevelBreak& b, TduEmulatorBreakpoint& entry, std::int32_t number) = 0;
    virtual std::int16_t Clear(const TduEmulatorBreakpoint& entry) = 0;
    virtual std::int32_t Kind() const = 0;
};

// Places the pod's code breakpoints and trigger points: access 0 as pod kind 0x02, access 100
// as 0x04 (start) or 0x08 (stop).
class TdHardwareBreakpoint : public TduEmulatorBasicBreakpoint {
public:
    static constexpr std::int32_t kKind = -10;
    explicit TdHardwareBreakpoint(EmulatorLink& link) : link_(link) {}
    std::int16_t Set(const DbuLowLevelBreak& b, TduEmulatorBreakpoint& entry, std::int32_t number) override;
    std::int16_t Clear(const TduEmulatorBreakpoint& entry) override;
    std::int32_t Kind() const override { return kKind; }

private:
    EmulatorLink& link_;
};

// Offers the kernel's low-level breakpoints to the handlers, keeps the list of the pod's
// breakpoints with their numbers (the lowest free one for each new breakpoint), and lists them
// for the breakpoint usage view. The list has a lock of its own: the usage view reads it from
// the GUI thread while the kernel's thread sets and clears.
class TduBreakpointManager {
public:
    void AddHandler(TduEmulatorBasicBreakpoint* handler) { handlers_.push_back(handler); }
    std::uint16_t Set(const DbuLowLevelBreak& b);
    std::uint16_t Clear(const DbuLowLevelBreak& b);
    std::int32_t FindFreeNumber(std::int32_t kind) const;
    void ListUsage(std::vector<DbuLowLevelBreakInUse>& out) const;
    bool HasEntryAt(std::uint64_t address) const;

private:
    mutable std::mutex mutex_;
    std::vector<TduEmulatorBasicBreakpoint*> handlers_;
    std::vector<TduEmulatorBreakpoint> entries_;
};
