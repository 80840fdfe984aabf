/*
 * Keeps the lines of a disassembly window and works out their marks, scroll numbers and saved
 * mode. DecodePendingLines fills lines through a producer the caller supplies; ComputeMarks then
 * matches the current position, the code breakpoints and the coverage data against each line's
 * address range. Listeners are told when these steps change something. Actions on a line go to the
 * kernel, or to the toggles shared with the call stack's frames.
 */
#include "debugger/gui/session/DgDisasmBuffer.h"

#include <algorithm>
#include <cstdio>

#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/gui/session/DgBreakQueries.h"
#include "debugger/gui/session/DgContextHandler.h"
#include "debugger/gui/session/DgSessionLinks.h"
#include "debugger/kit/DbProcFunctions.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkSymbol.h"

namespace {

constexpr const char* kSection = "DisAssemblyWindow";
constexpr std::uint64_t kScrollLimit = 32767;

// The mixed-mode state of the window closed last, for a window that finds no saved state.
bool lastMixedMode = true;

IfPersistentStorage* SessionStorage() { return IfPersistentStorage::GetStorage("Debug"); }

std::string StateKey(unsigned long n) {
    char key[32];
    std::snprintf(key, sizeof key, "State %lu", n);
    return key;
}

// A count that was never stored reads as 0, which means no saved states.
unsigned long NumStates(IfPersistentStorage& storage) {
    unsigned long n = 0;
    return storage.Load(kSection, "NumStates", n) ? n : 0;
}

// The end of the instruction at the location, as the processor decodes it.
std::optional<DcLocation> DecodedEnd(const DcLocation& at) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return std::nullopt;
    const DkLocationRecord record = at.Record();
    DkLocationRecord next{};
    DbDisassemblyLayout layout;
    char text[256];
    // A decode that does not advance counts as failed, so no caller receives an instruction of
    // zero length.
    if (kernel->DisassembleRange(&record, nullptr, &layout, text, sizeof text, &next) != 0 ||
        next.address == record.address)
        return std::nullopt;
    return DcLocation(next.zone, next.address);
}

// Addresses are compared only within one zone, so the searches below check this first.
bool InZoneOf(const DcLocation& a, const DcLocation& b) { return a.GetZone() == b.GetZone(); }

// The location in another zone, when the processor can say.
std::optional<DcLocation> Converted(const DcLocation& at, std::uint32_t zone) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return std::nullopt;
    const DkLocationRecord record = at.Record();
    DkLocationRecord converted{};
    // The processor answers 1 for a location it converted.
    if (kernel->ConvertLocation(&record, zone, &converted) == 0) return std::nullopt;
    return DcLocation(converted.zone, converted.address);
}

}  // namespace

DgDisasmBuffer::DgDisasmBuffer() : coverage_(DkKernel::FindMetaData(kCoverageName)) {}

// A coverage_ of 0 means there is no such data; the enabled state is asked for anew each time
// rather than kept here.
bool DgDisasmBuffer::CoverageEnabled() const { return coverage_ != 0 && DkKernel::IsMetaDataEnabled(coverage_); }

// The lines keep their kExecuted marks until ComputeMarks runs again.
void DgDisasmBuffer::ClearCoverage() {
    DkKernel::ClearMetaData(coverage_);
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->FlushNotifications(1);
}

// Takes the newest saved state off a stack: with NumStates 2 it reads "State 2", deletes it and
// stores 1, so the next window gets "State 1". Without a saved state the module's last mode
// applies.
void DgDisasmBuffer::RestoreWindowState() {
    mixedMode_ = lastMixedMode;
    if (IfPersistentStorage* storage = SessionStorage()) {
        const unsigned long n = NumStates(*storage);
        if (n > 0) {
            const std::string key = StateKey(n);
            unsigned long value = 0;
            const bool read = storage->Load(kSection, key.c_str(), value);
            // The entry goes and the count drops even when the value could not be read, so a bad
            // entry cannot block the ones below it.
            storage->DeleteKey(kSection, key.c_str());
            storage->Store(kSection, "NumStates", n - 1);
            if (read) {
                mixedMode_ = value != 0;
                lastMixedMode = mixedMode_;
            }
        }
    }
    // Source lines go whichever mode was restored; the instruction lines stay.
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(), [](const Line& line) { return line.source; }),
                 lines_.end());
}

// Pushes the state that RestoreWindowState pops. The value is stored before the count, so the
// count does not name an entry still to be written.
void DgDisasmBuffer::SaveWindowState() {
    IfPersistentStorage* storage = SessionStorage();
    if (!storage) return;
    const unsigned long n = NumStates(*storage);
    storage->Store(kSection, StateKey(n + 1).c_str(), mixedMode_ ? 1ul : 0ul);
    storage->Store(kSection, "NumStates", n + 1);
}

// Position and total are counted in units of factor per address, with linesAbove added to the
// position.
DgDisasmBuffer::Geometry DgDisasmBuffer::ScrollGeometry(const DcLocation& top, std::uint32_t linesAbove,
                                                        std::uint32_t factor) const {
    const DkZone zone = top.GetZone();
    std::uint64_t position = (top.GetAddress() - zone.GetStart()) * factor + linesAbove;
    const std::uint64_t total = (zone.GetEnd() - zone.GetStart() + 1) * factor;
    std::uint64_t page = visible_, maximum = 0;
    if (total <= page) {
        page = 0;
    } else {
        maximum = total - 1;
    }
    // Halving all three together keeps their proportions while they shrink into the 16-bit
    // results. For a zone of 65536 addresses, factor 1, offset 32768 and a page of 40, the maximum
    // goes from 65535 to 32767, the position to 16384 and the page to 20.
    while (maximum > kScrollLimit) {
        maximum /= 2;
        position /= 2;
        page /= 2;
    }
    return {static_cast<std::uint16_t>(position), static_cast<std::uint16_t>(maximum),
            static_cast<std::uint16_t>(page)};
}

std::optional<std::size_t> DgDisasmBuffer::FindLine(const DcLocation& location, bool exact) const {
    if (lines_.empty() || !location.IsValid() || !InZoneOf(location, lines_.front().location)) return std::nullopt;
    const std::size_t searched = std::min<std::size_t>(lines_.size(), visible_);
    if (exact) {
        std::optional<DcLocation> end = DecodedEnd(location);
        // An instruction that cannot be decoded is taken to be one address long.
        if (!end) end = location + 1;
        for (std::size_t i = 0; i < searched; ++i) {
            const Line& line = lines_[i];
            if (line.source || line.location.GetAddress() < location.GetAddress()) continue;
            // The lines are in address order, so the first one at or past the location settles the
            // search.
            if (!(line.location == location)) return std::nullopt;
            if ((line.end && *line.end == *end) || (!line.end && !end)) return i;
            return std::nullopt;
        }
        return std::nullopt;
    }
    for (std::size_t i = 0; i < searched; ++i) {
        const Line& line = lines_[i];
        if (line.source || line.location.GetAddress() > location.GetAddress()) return std::nullopt;
        // A line without an end accepts any location from its start on.
        if (!line.end || line.end->GetAddress() > location.GetAddress()) return i;
    }
    return std::nullopt;
}

// ComputeMarks and DecodePendingLines set this flag and do not reset it, so it stays until cleared
// here.
void DgDisasmBuffer::ClearChanged(std::size_t index) {
    if (Inside(index)) lines_[index].changed = false;
}

void DgDisasmBuffer::RunToLine(std::size_t index) {
    if (Inside(index)) DkGoToLocations({lines_[index].location});
}

void DgDisasmBuffer::SetNextStatementAtLine(std::size_t index) {
    if (!Inside(index)) return;
    // Moves the stop context, not the current one, so selecting a caller's frame does not affect
    // which frame is moved.
    if (DkContext::GetStopContext().SetLocation(lines_[index].location) != 0) {
        DgWarningBeep();
        return;
    }
    DkLogWarning(kNextStatementText);
}

// The new identifier is not recorded in the call stack's map, so DgContextHandler::Delete leaves a
// breakpoint made here in place.
void DgDisasmBuffer::ToggleBreakpointAtLine(std::size_t index, int category) {
    if (Inside(index)) DgToggleBreakpointAt(lines_[index].location, category);
}

void DgDisasmBuffer::ToggleEnabledAtLine(std::size_t index) {
    if (Inside(index)) DgToggleEnabledAt(lines_[index].location);
}

namespace {

// Whether a location lies in the line: from its start up to (not including) its end.
bool InLine(const DgDisasmBuffer::Line& line, const DcLocation& at) {
    // Source lines contain no location. A line from 100 to 104 contains 103 but not 104, and a
    // line without an end contains only its start address.
    if (line.source || !InZoneOf(at, line.location) || at.GetAddress() < line.location.GetAddress()) return false;
    return line.end ? at.GetAddress() < line.end->GetAddress() : at.GetAddress() == line.location.GetAddress();
}

}  // namespace

bool DgDisasmBuffer::BreakpointTextAtLine(std::size_t index, std::string& text) const {
    text.clear();
    if (!Inside(index)) return false;
    for (DkUserBreakpointHandle* breakpoint : DgBreakQueries::OfKind(DgBreakQueries::kCodeType)) {
        const std::vector<DcLocation> at = DgBreakQueries::Locations(breakpoint);
        // A breakpoint in the middle of an instruction counts too, and one with several locations
        // in the line adds its text once.
        if (std::none_of(at.begin(), at.end(), [&](const DcLocation& l) { return InLine(lines_[index], l); })) continue;
        if (!text.empty()) text += '\n';
        text += DgBreakQueries::Text(breakpoint, true);
    }
    return !text.empty();
}

std::vector<std::string> DgDisasmBuffer::CategoryNames() {
    std::vector<std::string> names;
    for (DkBreakCategoryHandle* category : DgBreakQueries::CategoriesOfType(DgBreakQueries::kCodeType))
        names.push_back(DgBreakQueries::CategoryName(category));
    return names;
}

std::vector<std::string> DgDisasmBuffer::ZoneNames() {
    std::vector<std::string> names;
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return names;
    const std::uint32_t count = kernel->GetZoneCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        DkZoneInfo info;
        // Zones that fail the test are skipped, so a position in the result is not the kernel's
        // zone index.
        if (kernel->GetZoneInfo(i, &info) == 0 && info.firstFlag && info.selectable) names.push_back(info.name);
    }
    return names;
}

// The mode only chooses between the two stop marks, so listeners hear nothing when no line carries
// one.
void DgDisasmBuffer::SetInstructionMode(bool on) {
    if (on == instructionMode_) return;
    instructionMode_ = on;
    if (ComputeMarks()) NotifyListeners();
}

void DgDisasmBuffer::RefreshMarks() {
    if (ComputeMarks()) NotifyListeners();
}

// Offers the producer each line from the first undecoded one on. The first failure drops that line
// and everything behind it, so no undecoded gap remains; an empty producer drops them all.
void DgDisasmBuffer::DecodePendingLines(const Producer& produce) {
    bool decoded = false;
    const auto first = std::find_if(lines_.begin(), lines_.end(), [](const Line& line) { return !line.decoded; });
    for (auto it = first; it != lines_.end(); ++it) {
        if (!produce || !produce(*it)) {
            lines_.erase(it, lines_.end());
            break;
        }
        it->decoded = it->changed = true;
        decoded = true;
    }
    // ComputeMarks has to stand first: with decoded in front, a true value would skip the call and
    // leave the new lines without marks.
    if (ComputeMarks() || decoded) NotifyListeners();
}

void DgDisasmBuffer::NotifyListeners() {
    // Iterates over a copy, so a listener may add or remove itself during the call; the change
    // counts from the next round.
    for (Listener* listener : std::vector<Listener*>(listeners_)) listener->BufferChanged(*this);
}

void DgDisasmBuffer::RemoveListener(Listener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// Gathers the position and the breakpoints once, then rebuilds each line's marks from nothing.
// True when at least one line's marks differ from before.
bool DgDisasmBuffer::ComputeMarks() {
    if (lines_.empty()) return false;
    const DkKernelFunctions_1* kernel = DkKernelTable();
    std::optional<DcLocation> current;
    bool atStop = false;
    const DkContext context = DkContext::GetCurrentContext();
    // While the target executes there is no current position to mark.
    if (kernel && context.GetHandle() && kernel->ContextQuery(context.GetHandle()) == 0) {
        DcLocation at;
        // Converted into the zone of the lines, because InLine rejects a location from another
        // zone.
        if (context.GetLocation(at) == 0) current = Converted(at, lines_.front().location.GetZone().GetId());
        // Tells the stop itself from another frame the user selected, which gets kCurrent instead
        // of a stop mark.
        atStop = context == DkContext::GetStopContext();
    }
    struct Located {
        DkUserBreakpointHandle* breakpoint;
        DcLocation at;
    };
    std::vector<Located> breakpoints;
    // A breakpoint with three locations adds three entries, so it can mark several lines.
    for (DkUserBreakpointHandle* breakpoint : DgBreakQueries::OfKind(DgBreakQueries::kCodeType))
        for (const DcLocation& at : DgBreakQueries::Locations(breakpoint)) breakpoints.push_back({breakpoint, at});
    const bool coverage = showCoverage_ && CoverageEnabled();
    bool changed = false;
    for (Line& line : lines_) {
        int marks = 0;
        if (current && InLine(line, *current))
            marks = atStop ? (instructionMode_ ? kStopInstruction : kStopSource) : kCurrent;
        line.categories.clear();
        for (const Located& b : breakpoints) {
            if (!InLine(line, b.at)) continue;
            const bool enabled = DgBreakQueries::IsEnabled(b.breakpoint);
            bool& entry = line.categories[DgBreakQueries::CategoryName(DgBreakQueries::Category(b.breakpoint))];
            entry = entry || enabled;
            // A line with both kinds of breakpoint carries both bits.
            marks |= enabled ? kEnabledBreakpoint : kDisabledBreakpoint;
        }
        if (coverage && !line.source) {
            // One value read at the line's start decides for the whole instruction.
            std::uint8_t executed = 0;
            if (DkKernel::ReadMetaData(coverage_, line.location.Record(), 1, &executed) == 0 && executed)
                marks |= kExecuted;
        }
        if (marks != line.marks) {
            line.marks = marks;
            line.changed = true;
            changed = true;
        }
    }
    return changed;
}

// Looks for an address in the range where an instruction is known to begin: the current position
// first, then the first function after the start, and the start itself last. With functions at 100
// and 106 and a range of 100 to 110 the answer is 106; with only the one at 100 it is 100.
bool DgDisasmBuffer::ResynchronizationPoint(const DcLocation& start, const std::optional<DcLocation>& end,
                                            DcLocation& out) {
    // The position is looked up once and reused while resyncCached_ is set; a failed lookup is
    // remembered too, as an empty value.
    if (!resyncCached_) {
        resyncCached_ = true;
        resyncCurrent_.reset();
        DcLocation at;
        if (DkContext::GetCurrentContext().GetLocation(at) == 0)
            resyncCurrent_ = Converted(at, start.GetZone().GetId());
    }
    // The start itself counts and the end does not; without an end there is no upper limit.
    if (resyncCurrent_ && InZoneOf(*resyncCurrent_, start) &&
        (*resyncCurrent_ == start || (resyncCurrent_->GetAddress() > start.GetAddress() &&
                                      (!end || resyncCurrent_->GetAddress() < end->GetAddress())))) {
        out = *resyncCurrent_;
        return true;
    }
    const auto hasFunction = [](const DcLocation& at) {
        std::vector<DkSymbol> symbols;
        DkSymbol::FindAtLocation(symbols, at);
        return std::any_of(symbols.begin(), symbols.end(),
                           [](const DkSymbol& s) { return s.AsFunctionSymbol().GetHandle() != nullptr; });
    };
    const bool startHasOne = hasFunction(start);
    // Asks for symbols address by address; without an end it goes on until a function is found or
    // the location becomes invalid.
    for (DcLocation at = start + 1; at.IsValid() && (!end || !(at == *end)); at = at + 1)
        if (hasFunction(at)) {
            out = at;
            return true;
        }
    // When false is returned, out has not been written.
    if (startHasOne) out = start;
    return startHasOne;
}
