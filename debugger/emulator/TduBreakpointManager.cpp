/*
 * Turns low-level breakpoints into entries of the pod's breakpoint table and remembers what was
 * placed. The manager picks a number, offers the breakpoint to its handlers in the order they were
 * added, and lists it only once one has accepted it. Clearing goes the other way: the entry is
 * looked up, the pod is told, and only then is the entry removed. The list's lock is not held
 * during handler calls, so readers of the list need not wait for the pod.
 */
#include "debugger/emulator/TduBreakpointManager.h"

#include <algorithm>

#include "debugger/emulator/EmulatorLink.h"
#include "debugger/emulator/PodProtocol.h"

namespace {

constexpr std::uint32_t kFetch = 0, kTrigger = 100;
constexpr std::int32_t kNumberLimit = 0xFFFF;

// Any access but fetch is taken as a trigger here, so callers must have ruled out read and write
// first.
std::uint8_t PodKind(std::uint32_t access, std::int32_t role) {
    if (access == kFetch) return pod::kBreakCode;
    return role == 0 ? pod::kBreakTriggerStart : pod::kBreakTriggerStop;
}

}  // namespace

std::int16_t TdHardwareBreakpoint::Set(const DbuLowLevelBreak& b, TduEmulatorBreakpoint& entry, std::int32_t number) {
    const bool trigger = b.kind == kTrigger && (b.extra == 0 || b.extra == 1);
    if (b.kind != kFetch && !trigger) return -1;
    if (number < 0) return -1;
    const std::uint16_t address = static_cast<std::uint16_t>(b.location.GetAddress());
    // The pod is asked before the entry is filled in, so a refusal leaves the entry untouched.
    // Clear later rebuilds the same pod kind from the stored access and role.
    if (link_.SetBreakpointEntry(address, PodKind(b.kind, b.extra), pod::kBreakSet) != 0) return -1;
    entry.location = b.location;
    entry.access = b.kind;
    entry.triggerRole = trigger ? b.extra : 0;
    entry.name = b.text;
    entry.kind = kKind;
    entry.number = number;
    entry.triggerText = !trigger ? "" : b.extra == 0 ? "TriggerStart" : "TriggerStop";
    return 0;
}

std::int16_t TdHardwareBreakpoint::Clear(const TduEmulatorBreakpoint& entry) {
    if (entry.kind != kKind) return -1;
    const std::uint16_t address = static_cast<std::uint16_t>(entry.location.GetAddress());
    return link_.SetBreakpointEntry(address, PodKind(entry.access, entry.triggerRole), pod::kBreakClear) == 0 ? 0 : -1;
}

// Takes no lock itself: Set calls it with mutex_ held, and locking that non-recursive mutex again
// would deadlock. With 0, 1 and 3 in use for the kind it gives 2; with all of 0 to 65535 in use it
// gives -1, which the hardware handler refuses.
std::int32_t TduBreakpointManager::FindFreeNumber(std::int32_t kind) const {
    for (std::int32_t candidate = 0; candidate <= kNumberLimit; ++candidate)
        if (std::none_of(entries_.begin(), entries_.end(), [&](const TduEmulatorBreakpoint& e) {
                return e.number == candidate && e.kind == kind;
            }))
            return candidate;
    return -1;
}

std::uint16_t TduBreakpointManager::Set(const DbuLowLevelBreak& b) {
    std::int16_t result = -1;
    for (TduEmulatorBasicBreakpoint* handler : handlers_) {
        TduEmulatorBreakpoint entry;
        std::int32_t number;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            number = FindFreeNumber(handler->Kind());
        }
        result = handler->Set(b, entry, number);
        if (result == 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            entries_.push_back(entry);
            return 0;
        }
    }
    // A refusal of -1 becomes 0xFFFF, which is also the answer when there are no handlers.
    return static_cast<std::uint16_t>(result);
}

std::uint16_t TduBreakpointManager::Clear(const DbuLowLevelBreak& b) {
    TduEmulatorBreakpoint entry;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const TduEmulatorBreakpoint& e) {
            return e.location.GetAddress() == b.location.GetAddress() &&
                   e.location.GetZone().GetId() == b.location.GetZone().GetId() && e.access == b.kind;
        });
        if (found == entries_.end()) return 0xFFFF;
        // Copied, because the list may change once the lock is released.
        entry = *found;
    }
    for (TduEmulatorBasicBreakpoint* handler : handlers_)
        if (handler->Clear(entry) == 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            // Searched again by number and kind, since the earlier iterator may no longer be
            // valid. If the pod refuses, the entry stays listed.
            entries_.erase(std::find_if(entries_.begin(), entries_.end(), [&](const TduEmulatorBreakpoint& e) {
                return e.number == entry.number && e.kind == entry.kind;
            }));
            return 0;
        }
    return 0xFFFF;
}

bool TduBreakpointManager::HasEntryAt(std::uint64_t address) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const TduEmulatorBreakpoint& e) { return e.location.GetAddress() == address; });
}

void TduBreakpointManager::ListUsage(std::vector<DbuLowLevelBreakInUse>& out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Appends to the caller's list. Trigger entries show their role text, so access 100 with role
    // 1 is listed as "TriggerStop".
    for (const TduEmulatorBreakpoint& e : entries_) {
        const std::string access = e.access == 0   ? "Fetch"
                                   : e.access == 1 ? "Read"
                                   : e.access == 2 ? "Write"
                                   : e.triggerText.empty() ? "<unknown>"
                                                           : e.triggerText;
        out.push_back(DbuLowLevelBreakInUse{e.location, e.access, access, e.name});
    }
}
