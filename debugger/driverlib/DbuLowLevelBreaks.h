#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/kit/DcLocation.h"

class DkUserBreakpointBase;

// One break as the driver sets it: a location and a kind (0 code, 1 data read, 2 data write,
// 4 immediate read, 5 immediate write; the kernel's own breaks carry its kinds 0 to 2).
struct DbuLowLevelBreak {
    DcLocation location;
    std::uint32_t kind = 0;
    std::int32_t extra = 0;  // handed to the driver unchanged
    std::string text;        // who wants it: a breakpoint's text or the kernel's
    std::uint8_t flag = 0;   // handed to the driver unchanged
};

// A driver break in use, as the breakpoint-usage list shows it.
struct DbuLowLevelBreakInUse {
    DcLocation location;
    std::uint32_t kind = 0;
    std::string kindText;
    std::string detail;
};

// The driver object behind the registry: it sets and clears one address of one kind at a time.
class DbuLowLevelBreakTarget {
public:
    virtual ~DbuLowLevelBreakTarget() = default;
    // `word` is the number of consecutive addresses (the registry always passes 1).
    virtual std::uint16_t SetLowLevelBreak(const DbuLowLevelBreak& b, std::uint32_t word) = 0;
    virtual std::uint16_t ClearLowLevelBreak(const DbuLowLevelBreak& b, std::uint32_t word) = 0;
    virtual std::uint16_t GetLowLevelBreaks(std::vector<DbuLowLevelBreakInUse>& out) = 0;
    // Brings the location into the driver's normal form.
    virtual std::uint16_t ResolveLocation(DbuLowLevelBreak&) { return 0; }
    virtual bool IsSameLowLevelBreak(std::uint32_t kind, std::uint32_t other) { return kind == other; }
};

// The driver in use by this library's registry; null detaches it (every call then fails).
void DbuSetLowLevelBreakTarget(DbuLowLevelBreakTarget* target);

// A registration is known by a number the registry hands out (never 0): the kernel receives it
// as the handle of its breakpoint, and the host's handles are 32 bits wide.
using DbuBreakRegistration = std::uint32_t;

// Owns registrations of driver breaks, and decides at a hit whether execution stops.
class DbuLowLevelBreakHandler {
public:
    enum Decision : std::int32_t { kContinue = 0, kSystemBreak = 1, kStop = 2 };

    virtual ~DbuLowLevelBreakHandler() = default;
    virtual std::int32_t OnHit(DbuBreakRegistration record) = 0;

    // Status 0 with the registration; nothing is set unless every address could be.
    static std::uint16_t AddBreakpoint(DbuLowLevelBreakHandler* owner, const DbuLowLevelBreak& b, std::uint32_t count,
                                       DbuBreakRegistration& out);
    static std::uint16_t RemoveBreakpoint(DbuBreakRegistration record);
    // Dispatches one break event of a stop, or an immediate break while the target runs.
    static void FindBreakpointsAt(const DcLocation& location, std::uint32_t kind);
    // Appends the usage lines of the driver breaks the registration covers.
    static void DescribeUses(DbuBreakRegistration record, std::vector<std::string>& lines);
};

// A kernel break: its hit is collected for the kernel, which asks its own owner.
std::uint16_t DbuAddSystemBreak(const DbuLowLevelBreak& b, DbuBreakRegistration& out);
void DbuResetBreakHandlers();
std::int32_t DbuGetBreakDecision();
std::uint32_t DbuGetSystemBreakCount();
void DbuCopySystemBreaks(std::vector<std::uint32_t>& out);
// Deletes the breakpoint through its category, after the dispatch when one is running.
void DbuDeleteUserBreakpoint(DkUserBreakpointBase* breakpoint);

struct DbuBreakUsageEntry {
    std::string line;
    std::vector<std::string> users;
};
std::uint16_t DbuListLowLevelBreakUsage(std::vector<DbuBreakUsageEntry>& out);

// The order the driver keeps its own breaks in: zone, address (signed), kind.
struct DbuBreakLocationLess {
    bool operator()(const DbuLowLevelBreak& a, const DbuLowLevelBreak& b) const;
};
