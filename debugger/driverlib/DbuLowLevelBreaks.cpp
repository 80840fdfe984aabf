/*
 * Keeps a process-wide registry of break registrations and shares driver breaks between those that
 * overlap. Adding or removing a registration touches only the addresses that no other registration
 * of the same kind covers. At a stop, FindBreakpointsAt asks the owner of each matching
 * registration and keeps the strongest answer as the decision, which stays readable until
 * DbuResetBreakHandlers prepares for the next stop. Breakpoints that owners delete while being
 * asked are queued and deleted after the dispatch. The usage functions match the driver's own list
 * of breaks against the registrations.
 */
#include "debugger/driverlib/DbuLowLevelBreaks.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "debugger/driverlib/BfUserBreakCategoryProvider.h"
#include "debugger/driverlib/DbuBreakpoints.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkUserBreakCategoryProvider.h"
#include "debugger/kit/DkUserBreakpointBase.h"

namespace {

// The registry's own failure codes; other nonzero statuses come unchanged from the target.
constexpr std::uint16_t kFailed = 0xffff;
constexpr std::uint16_t kPartlyCleared = 0xfffe;

std::uint32_t Zone(const DcLocation& l) { return l.GetZone().GetId(); }
std::int64_t Address(const DcLocation& l) { return static_cast<std::int64_t>(l.GetAddress()); }

// One registration: `count` consecutive addresses from the resolved location on. The owner is a
// plain pointer that is called at a hit, so it must live as long as the registration.
struct Record {
    DbuLowLevelBreak b;
    std::uint32_t count = 1;
    DbuLowLevelBreakHandler* owner = nullptr;

    bool Covers(const DcLocation& l) const {
        if (Zone(l) != Zone(b.location)) return false;
        const std::int64_t first = Address(b.location), at = Address(l);
        // The range is half open: start 0x100 with count 4 covers 0x100 to 0x103. Testing the
        // order first keeps the unsigned difference from wrapping for lower addresses.
        return at >= first && static_cast<std::uint64_t>(at - first) < count;
    }
};

// Collects the kernel's breaks of one stop, for the kernel to ask their owners.
class DbuSystemBreakHandler : public DbuLowLevelBreakHandler {
public:
    std::int32_t OnHit(DbuBreakRegistration record) override {
        handles.push_back(record);
        return kSystemBreak;
    }
    std::vector<std::uint32_t> handles;
};

struct Registry {
    DbuLowLevelBreakTarget* target = nullptr;
    // By registration number, which is the creation order.
    std::map<DbuBreakRegistration, Record> records;
    // Starts at 1 because 0 serves as "no exception" when AddBreakpoint calls Covered.
    DbuBreakRegistration next = 1;
    // `pending` holds hits still to be asked, `dispatched` those already asked during this stop.
    std::set<DbuBreakRegistration> pending, dispatched;
    std::vector<DkUserBreakpointBase*> deferred;
    std::int32_t decision = 0;
    // True only while an owner's OnHit runs; DbuDeleteUserBreakpoint then queues instead of
    // deleting.
    bool dispatching = false;
    DbuSystemBreakHandler system;

    // Whether a registration other than `except` of the kind covers the location.
    bool Covered(const DcLocation& l, std::uint32_t kind, DbuBreakRegistration except) const {
        for (const auto& [id, r] : records)
            if (id != except && r.b.kind == kind && r.Covers(l)) return true;
        return false;
    }
};

Registry& R() {
    static Registry registry;
    return registry;
}

bool LocationAccepted(const DcLocation& l) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    // Without a kernel check every location is accepted.
    if (!kernel || !kernel->IsValidLocation) return true;
    const DkLocationRecord record = l.Record();
    return kernel->IsValidLocation(&record) != 0;
}

std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string UsageLine(const DbuLowLevelBreakInUse& b) {
    char where[128] = {};
    const DkKernelFunctions_1* kernel = DkKernelTable();
    const DkLocationRecord record = b.location.Record();
    // Falls back to the plain hexadecimal address when the kernel can't format the location.
    if (!kernel || !kernel->FormatLocation || DkStatus(kernel->FormatLocation(&record, where, sizeof where)) != 0)
        std::snprintf(where, sizeof where, "0x%llX", static_cast<unsigned long long>(b.location.GetAddress()));
    where[sizeof where - 1] = 0;
    return Padded(where, 20) + " [" + Padded(b.kindText, 16) + "] " + b.detail;
}

// This library's breakpoints know their category also after the kernel has dropped them.
DkUserBreakCategoryProvider* CategoryOf(DkUserBreakpointBase* breakpoint) {
    if (auto* own = dynamic_cast<Dbu::CommonBreakpoint*>(breakpoint)) return own->Category();
    return breakpoint->GetCategoryProvider();
}

void DeleteThroughCategory(DkUserBreakpointBase* breakpoint) {
    // A breakpoint without a category is left alone.
    if (DkUserBreakCategoryProvider* provider = CategoryOf(breakpoint)) provider->DeleteBreakpoint(breakpoint);
}

}  // namespace

void DbuSetLowLevelBreakTarget(DbuLowLevelBreakTarget* target) { R().target = target; }

std::uint16_t DbuLowLevelBreakHandler::AddBreakpoint(DbuLowLevelBreakHandler* owner, const DbuLowLevelBreak& b,
                                                     std::uint32_t count, DbuBreakRegistration& out) {
    Registry& r = R();
    if (!r.target || count == 0 || !LocationAccepted(b.location)) return kFailed;
    // The target may rewrite the location, so it works on a copy and the caller's break stays as
    // it was.
    DbuLowLevelBreak copy = b;
    if (const std::uint16_t status = r.target->ResolveLocation(copy); status != 0) return status;
    std::vector<DbuLowLevelBreak> set;
    for (std::uint32_t i = 0; i < count; ++i) {
        DbuLowLevelBreak at = copy;
        at.location = DcLocation(Zone(copy.location), copy.location.GetAddress() + i);
        // Another registration already has the driver break here. If one covers 0x100 to 0x103,
        // adding four addresses at 0x102 sets only 0x104 and 0x105.
        if (r.Covered(at.location, at.kind, 0)) continue;
        if (const std::uint16_t status = r.target->SetLowLevelBreak(at, 1); status != 0) {
            // Undoes just what this call set; the skipped addresses belong to other registrations.
            for (const DbuLowLevelBreak& undo : set) r.target->ClearLowLevelBreak(undo, 1);
            return status;
        }
        set.push_back(at);
    }
    // The number is taken after the last possible failure, so on failure `out` keeps its old
    // value.
    out = r.next++;
    r.records[out] = Record{copy, count, owner};
    return 0;
}

std::uint16_t DbuAddSystemBreak(const DbuLowLevelBreak& b, DbuBreakRegistration& out) {
    return DbuLowLevelBreakHandler::AddBreakpoint(&R().system, b, 1, out);
}

std::uint16_t DbuLowLevelBreakHandler::RemoveBreakpoint(DbuBreakRegistration record) {
    Registry& r = R();
    auto it = r.records.find(record);
    if (it == r.records.end() || !r.target) return kFailed;
    const Record& rec = it->second;
    std::vector<DbuLowLevelBreak> cleared;
    for (std::uint32_t i = 0; i < rec.count; ++i) {
        DbuLowLevelBreak at = rec.b;
        at.location = DcLocation(Zone(rec.b.location), rec.b.location.GetAddress() + i);
        // An address that another registration of the kind still needs stays set in the driver.
        if (r.Covered(at.location, at.kind, record)) continue;
        if (const std::uint16_t status = r.target->ClearLowLevelBreak(at, 1); status != 0) {
            // The registration stays, so its breaks go back: a later removal finds them all.
            for (const DbuLowLevelBreak& undo : cleared) r.target->SetLowLevelBreak(undo, 1);
            // The target's own status is returned if the first clear failed, 0xfffe if some had
            // already succeeded.
            return cleared.empty() ? status : kPartlyCleared;
        }
        cleared.push_back(at);
    }
    // Removal can happen inside OnHit, so a hit still waiting is dropped along with its
    // registration.
    r.pending.erase(record);
    r.records.erase(it);
    return 0;
}

void DbuLowLevelBreakHandler::FindBreakpointsAt(const DcLocation& location, std::uint32_t kind) {
    Registry& r = R();
    // Hits are gathered before any owner is asked, because OnHit may add or remove registrations
    // and would disturb a walk over the map.
    for (const auto& [id, rec] : r.records)
        if (rec.b.kind == kind && rec.Covers(location)) r.pending.insert(id);
    r.deferred.clear();
    const bool immediate = kind == 4 || kind == 5;
    while (!r.pending.empty()) {
        const DbuBreakRegistration id = *r.pending.begin();
        r.pending.erase(r.pending.begin());
        auto it = r.records.find(id);
        if (it == r.records.end()) continue;
        DbuLowLevelBreakHandler* owner = it->second.owner;
        // Within one stop a registration is asked once, even if several events match it. Immediate
        // kinds skip this test and are asked at every hit.
        if (!immediate && !r.dispatched.insert(id).second) continue;
        r.dispatching = true;
        const std::int32_t answer = owner->OnHit(id);
        r.dispatching = false;
        // The highest answer wins: kContinue (0) after kStop (2) leaves 2. Answers to immediate
        // breaks don't count towards the decision.
        if (!immediate) r.decision = std::max(r.decision, answer);
    }
    bool asked = false;
    while (!r.deferred.empty()) {
        DkUserBreakpointBase* breakpoint = r.deferred.front();
        // Taken off the list before deletion, so the entry is gone if the deletion calls back into
        // the registry.
        r.deferred.erase(r.deferred.begin());
        // Asked before the deletion, after which the pointer may no longer be valid. The flag
        // leads to a single broadcast for the whole batch.
        if (CategoryOf(breakpoint)) asked = true;
        DeleteThroughCategory(breakpoint);
    }
    if (asked) DkBroadcastBreakpointChange();
}

void DbuResetBreakHandlers() {
    Registry& r = R();
    // Needed between stops: otherwise the old decision would persist and registrations already
    // asked would be skipped. The registrations themselves stay.
    r.decision = 0;
    r.system.handles.clear();
    r.dispatched.clear();
}

std::int32_t DbuGetBreakDecision() { return R().decision; }
std::uint32_t DbuGetSystemBreakCount() { return static_cast<std::uint32_t>(R().system.handles.size()); }
void DbuCopySystemBreaks(std::vector<std::uint32_t>& out) { out = R().system.handles; }

void DbuDeleteUserBreakpoint(DkUserBreakpointBase* breakpoint) {
    Registry& r = R();
    if (r.dispatching) {
        // Several owners may ask for the same deletion during one dispatch; it is queued once.
        if (std::find(r.deferred.begin(), r.deferred.end(), breakpoint) == r.deferred.end())
            r.deferred.push_back(breakpoint);
        return;
    }
    DeleteThroughCategory(breakpoint);
    DkBroadcastBreakpointChange();
}

void DbuLowLevelBreakHandler::DescribeUses(DbuBreakRegistration record, std::vector<std::string>& lines) {
    Registry& r = R();
    auto it = r.records.find(record);
    std::vector<DbuLowLevelBreakInUse> inUse;
    // An unknown registration, a detached target or a failed query leaves `lines` unchanged.
    if (it == r.records.end() || !r.target || r.target->GetLowLevelBreaks(inUse) != 0) return;
    for (const DbuLowLevelBreakInUse& b : inUse)
        if (it->second.Covers(b.location) && r.target->IsSameLowLevelBreak(b.kind, it->second.b.kind))
            lines.push_back(UsageLine(b));
}

std::uint16_t DbuListLowLevelBreakUsage(std::vector<DbuBreakUsageEntry>& out) {
    Registry& r = R();
    std::vector<DbuLowLevelBreakInUse> inUse;
    if (!r.target || r.target->GetLowLevelBreaks(inUse) != 0) return kFailed;
    for (const DbuLowLevelBreakInUse& b : inUse) {
        DbuBreakUsageEntry entry{UsageLine(b), {}};
        // A driver break that no registration covers is still listed, with no users.
        for (const auto& [id, rec] : r.records)
            if (rec.Covers(b.location) && r.target->IsSameLowLevelBreak(b.kind, rec.b.kind)) entry.users.push_back(rec.b.text);
        out.push_back(std::move(entry));
    }
    return 0;
}

bool DbuBreakLocationLess::operator()(const DbuLowLevelBreak& a, const DbuLowLevelBreak& b) const {
    if (Zone(a.location) != Zone(b.location)) return Zone(a.location) < Zone(b.location);
    // Addresses compare as signed 64-bit values, so one with the top bit set sorts before zero.
    if (Address(a.location) != Address(b.location)) return Address(a.location) < Address(b.location);
    return a.kind < b.kind;
}
