/*
 * Keeps the lines shown in a disassembly window in step with a block cache whose anchor is the
 * window's top line. Scrolling, jumps and zone changes move the cache's anchor first; the line
 * buffer is then emptied and filled again, line by line, from the cache. When the cache drops
 * blocks it calls back into the view, which only marks its lines as undecoded, so the operation
 * that caused the drop has to refill them. Debug events make the view follow the program counter
 * and refresh its marks, and the window hears of the outcome through Notify.
 */
#include "debugger/gui/codeview/DgDisasmAbstractView.h"

#include <algorithm>

#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkRegister.h"
#include "debugger/kit/DkUle.h"

namespace {

enum Event : std::uint32_t {
    kExecutionStarted = 1,
    kCurrentContextChanged = 4,
    kBreakpointsChanged = 9,
    kNotificationsFlushed = 15,
};

// The buffer's flags word of a line the cache could not disassemble, and the 16-bit columns.
constexpr std::uint32_t kUnavailableFlag = 1;
constexpr std::uint16_t kNoColumn = 0xffff;

// The buffer stores columns in 16 bits, so a negative column becomes 0xffff; StartColumn and
// EndColumn turn that back into -1.
std::uint16_t Column(int column) { return column < 0 ? kNoColumn : static_cast<std::uint16_t>(column); }

// The location in the zone, when the processor can convert it.
std::optional<DcLocation> InZone(const DcLocation& at, DkZone zone) {
    if (at.GetZone() == zone) return at;
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return std::nullopt;
    const DkLocationRecord record = at.Record();
    DkLocationRecord converted{};
    // Here 0 means that the conversion failed, whereas GetZoneInfo below reports success with 0.
    if (kernel->ConvertLocation(&record, zone.GetId(), &converted) == 0) return std::nullopt;
    return DcLocation(converted.zone, converted.address);
}

// The processor descriptor sets the first attribute flag for memory zones, not for register zones.
bool IsMemoryZone(DkZone zone) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return false;
    const std::uint32_t count = kernel->GetZoneCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        DkZoneInfo info;
        if (kernel->GetZoneInfo(i, &info) == 0 && info.id == zone.GetId()) return info.firstFlag != 0;
    }
    // An unknown zone counts as no memory zone, which makes GoToExpression refuse it.
    return false;
}

// Without a kernel table or a current context the target counts as not executing, so a retry of
// unavailable blocks is not held back.
bool TargetExecuting() {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    const DkContext context = DkContext::GetCurrentContext();
    return kernel && context.GetHandle() && kernel->ContextQuery(context.GetHandle()) != 0;
}

}  // namespace

DgDisasmAbstractView::DgDisasmAbstractView() : cache_(source_, this) {}

DgDisasmAbstractView::~DgDisasmAbstractView() = default;

int DgDisasmAbstractView::StartColumn(const DgDisasmBuffer::Line& line) {
    return line.producerWords[0] == kNoColumn ? -1 : line.producerWords[0];
}

int DgDisasmAbstractView::EndColumn(const DgDisasmBuffer::Line& line) {
    return line.producerWords[1] == kNoColumn ? -1 : line.producerWords[1];
}

bool DgDisasmAbstractView::Unavailable(const DgDisasmBuffer::Line& line) { return line.flags & kUnavailableFlag; }

void DgDisasmAbstractView::Notify(std::int32_t kind, const DcLocation& location) {
    DgDisasmViewSubject::Notify(DgDisasmViewEvent{kind, location}, this);
}

void DgDisasmAbstractView::DecodePending() {
    std::vector<DgDisasmBuffer::Line>& lines = lines_.Lines();
    lines_.DecodePendingLines([this, &lines](DgDisasmBuffer::Line& line) {
        const auto index = static_cast<std::uint32_t>(&line - lines.data());
        DgDisasmBlockCache::Line decoded;
        if (!cache_.GetLine(index, decoded)) return false;
        line.location = At(decoded.start);
        // A block that reaches the zone's end gets no end address; OnRangeRemoved reads the
        // missing end as "no upper bound".
        line.end = decoded.endsZone ? std::nullopt : std::optional(At(decoded.end));
        line.text = decoded.text;
        line.source = decoded.isSource;
        line.producerWords[0] = Column(decoded.column1);
        line.producerWords[1] = Column(decoded.column2);
        line.flags = decoded.unavailable ? kUnavailableFlag : 0;
        return true;
    });
}

void DgDisasmAbstractView::Reload() {
    lines_.Lines().assign(visibleLines_, DgDisasmBuffer::Line{});
    lines_.SetVisibleLineCount(visibleLines_);
    DecodePending();
}

// Growing keeps the decoded lines and fetches only the added ones; shrinking cuts the tail and
// needs no decoding. Both counts are at least 1, so the unsigned (fullLines_ - 1) / 2 in GoTo
// cannot wrap.
void DgDisasmAbstractView::SetLineCounts(std::uint32_t visible, std::uint32_t full) {
    visibleLines_ = std::max<std::uint32_t>(visible, 1);
    fullLines_ = std::max<std::uint32_t>(full, 1);
    lines_.SetVisibleLineCount(visibleLines_);
    std::vector<DgDisasmBuffer::Line>& lines = lines_.Lines();
    if (lines.size() == visibleLines_) return;
    cache_.SetPageLines(visibleLines_);
    if (lines.size() < visibleLines_) {
        lines.resize(visibleLines_);
        DecodePending();
    } else {
        lines.resize(visibleLines_);
    }
}

// The removed range is [from, to), open-ended without `to`. With the buffer starting at 0x100, a
// removal of 0x80 to 0x100 leaves the lines alone, because the first address is not below `to`.
// Any overlap marks all lines, as their places relative to the anchor may have shifted.
void DgDisasmAbstractView::OnRangeRemoved(std::uint64_t from, std::optional<std::uint64_t> to) {
    const std::vector<DgDisasmBuffer::Line>& lines = lines_.Lines();
    if (lines.empty() || !lines.front().decoded) return;
    const std::uint64_t first = lines.front().location.GetAddress();
    const auto& lastEnd = lines.back().end;
    const bool before = to && first >= *to;
    const bool after = lastEnd && from >= lastEnd->GetAddress();
    if (before || after) return;
    // The lines are decoded again from the cache once the operation that dropped them is done.
    for (DgDisasmBuffer::Line& line : lines_.Lines()) line.decoded = false;
}

bool DgDisasmAbstractView::Scroll(int direction, std::uint32_t count) {
    std::uint32_t moved = 0;
    if (direction == 0)
        moved = cache_.ScrollUp(count);
    else if (direction == 1)
        moved = cache_.ScrollDown(count);
    else
        return false;
    // Already at the zone's edge: the lines are still right, so nothing is decoded again.
    if (moved == 0) return false;
    Reload();
    return true;
}

void DgDisasmAbstractView::UseZone(DkZone zone) {
    if (zone == source_.Zone() && positioned_) return;
    source_.SetZone(zone);
}

// The position in the zone being left is stored before the name is looked up. The new zone then
// opens at its remembered position, else at the program counter if that converts into the zone,
// else at the zone's start.
void DgDisasmAbstractView::SetZone(const std::string& name) {
    if (positioned_) {
        bool synchronised = false;
        const std::uint64_t at = cache_.AnchorLocation(synchronised);
        zonePositions_[source_.Zone().GetId()] = {at, synchronised};
    }
    DkZone zone;
    if (!DkZone::Find(name, zone)) return;
    std::uint64_t address = zone.GetStart();
    bool synchronised = false;
    if (const auto remembered = zonePositions_.find(zone.GetId()); remembered != zonePositions_.end()) {
        std::tie(address, synchronised) = remembered->second;
    } else {
        DcLocation pc;
        if (DkContext::GetCurrentContext().GetLocation(pc) == 0)
            if (const auto converted = InZone(pc, zone)) address = converted->GetAddress();
    }
    // Cached blocks carry bare addresses without a zone, so they must go before the source
    // switches, or they would be taken for the new zone's code.
    if (!(zone == source_.Zone()) || !positioned_) cache_.Clear();
    source_.SetZone(zone);
    cache_.GoTo(address, synchronised);
    positioned_ = true;
    Notify(DgDisasmViewEvent::kZoneChanged);
    Reload();
}

void DgDisasmAbstractView::Rebuild() {
    cache_.Rebuild();
    Reload();
}

void DgDisasmAbstractView::SetMixedMode(bool on) {
    lines_.SetMixedMode(on);
    cache_.SetMixed(on);
    Reload();
}

bool DgDisasmAbstractView::RetryUnavailable() {
    if (!cache_.RetryUnavailable(TargetExecuting())) return false;
    Reload();
    return true;
}

// `trusted` says that the address is known to begin an instruction. A target already in the buffer
// is reached by scrolling as little as needed; any other is fetched through the cache and, unless
// wanted at the top, placed near the middle. An invalid location stands for the start of its zone.
void DgDisasmAbstractView::GoTo(const DcLocation& target, bool trusted, bool atTop) {
    DcLocation location = target;
    if (!location.IsValid()) location = DcLocation(location.GetZone(), location.GetZone().GetStart());
    const bool zoneChanged = !(location.GetZone() == source_.Zone()) || !positioned_;
    if (zoneChanged) {
        cache_.Clear();
        source_.SetZone(location.GetZone());
        positioned_ = true;
    }
    const std::vector<DgDisasmBuffer::Line>& lines = lines_.Lines();
    bool shown = false;
    if (!zoneChanged && lines_.FindLine(location, trusted)) {
        std::optional<std::size_t> first, last;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!lines[i].source && lines[i].location.GetAddress() == location.GetAddress()) {
                if (!first) first = i;
                last = i;
            }
        if (first) {
            shown = true;
            if (atTop) {
                if (*first >= 1) Scroll(1, static_cast<std::uint32_t>(*first));
            } else if (*last + 2 > fullLines_) {
                const std::int64_t shift =
                    static_cast<std::int64_t>(*last) - static_cast<std::int64_t>((fullLines_ - 1) / 2);
                if (shift >= 1) Scroll(1, static_cast<std::uint32_t>(std::min<std::int64_t>(shift, *first)));
            }
            DecodePending();
        }
    }
    if (!shown) {
        cache_.GoTo(location.GetAddress(), trusted);
        // The cache now has the target as its top line; moving up 9 of 20 full lines centres it.
        // Near the zone's start the cache moves less and the target sits higher.
        if (!atTop) cache_.ScrollUp((fullLines_ - 1) / 2);
        Reload();
    }
    if (zoneChanged) Notify(DgDisasmViewEvent::kZoneChanged);
}

void DgDisasmAbstractView::EnableCovermap(bool on) {
    if (HasCovermap()) DkKernel::EnableMetaData(DkKernel::FindMetaData(DgDisasmBuffer::kCoverageName), on);
    Rebuild();
}

void DgDisasmAbstractView::ShowCovermap(bool on) {
    lines_.SetShowCoverage(on);
    Rebuild();
}

void DgDisasmAbstractView::ScrollToFraction(std::uint16_t position, std::uint16_t maximum) {
    const std::uint64_t start = source_.ZoneStart(), end = source_.ZoneLast();
    std::uint64_t address = start;
    if (maximum != 0) address = start + (end - start) * position / maximum;
    // Passed as untrusted because a thumb position can fall in the middle of an instruction.
    GoTo(At(std::clamp(address, start, end)), false, true);
}

// The program counter is converted into the shown zone where possible; otherwise GoTo switches to
// the counter's own zone. Unavailable blocks are retried first, so that the jump works on fresh
// blocks.
void DgDisasmAbstractView::GoToPc() {
    DcLocation pc;
    if (DkContext::GetCurrentContext().GetLocation(pc) != 0) return;
    if (positioned_)
        if (const auto converted = InZone(pc, source_.Zone())) pc = *converted;
    RetryUnavailable();
    GoTo(pc, true, false);
    Notify(DgDisasmViewEvent::kMovedToPc);
}

// Only the expression's first location counts. If it names a register, the memory location
// recorded for that register replaces it, and the result must be a valid address in a memory zone;
// otherwise the view stays as it is and false is returned.
bool DgDisasmAbstractView::GoToExpression(const std::string& text) {
    const std::vector<DcLocation> locations = DkUle::FromText(text, false).GetLocations(true);
    if (locations.empty()) return false;
    DcLocation location = locations.front();
    DkRegisterInfo reg;
    if (DkRegister::FindByLocation(location, reg) == 0)
        location = DcLocation(reg.memoryLocation.zone, reg.memoryLocation.address);
    if (positioned_)
        if (const auto converted = InZone(location, source_.Zone())) location = *converted;
    if (!IsMemoryZone(location.GetZone()) || !location.IsValid()) return false;
    GoTo(location, false, false);
    Notify(DgDisasmViewEvent::kMovedToLocation, location);
    return true;
}

DgDisasmBuffer::Geometry DgDisasmAbstractView::GetScrollInfo() {
    std::uint64_t location = 0;
    std::uint32_t before = 0, blockLines = 0;
    cache_.AnchorInfo(location, before, blockLines);
    return lines_.ScrollGeometry(At(location), before, 1);
}

void DgDisasmAbstractView::HandleEvent(const DgDebugEvent& event) {
    switch (event.code) {
    case kCurrentContextChanged: {
        DcLocation pc;
        bool changed = false;
        if (DkContext::GetCurrentContext().GetLocation(pc) == 0 && (!lastPc_ || !(*lastPc_ == pc))) {
            lastPc_ = pc;
            changed = true;
        }
        // A start of execution sets this flag, so a stop at the same address as before, as with a
        // breakpoint in a loop, still brings the view back to the program counter.
        if (followPcPending_) {
            followPcPending_ = false;
            GoToPc();
        } else if (changed) {
            GoToPc();
        }
        break;
    }
    case kExecutionStarted: followPcPending_ = true; [[fallthrough]];
    case kBreakpointsChanged: {
        // The marks are compared before and after the refresh, so the window is notified only if
        // one really changed.
        const std::vector<int> before = [&] {
            std::vector<int> marks;
            for (const auto& line : lines_.Lines()) marks.push_back(line.marks);
            return marks;
        }();
        lines_.RefreshMarks();
        std::vector<int> after;
        for (const auto& line : lines_.Lines()) after.push_back(line.marks);
        if (before != after) Notify(DgDisasmViewEvent::kLinesChanged);
        break;
    }
    case kNotificationsFlushed: Rebuild(); break;
    default: break;
    }
}
