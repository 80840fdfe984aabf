/*
 * Connects the debugger's kernel to a simulated SAM8 core: it runs and steps the core, serves
 * memory, breakpoints and coverage, and stores interrupt orders and the memory map in the session.
 * Configure reads the options first, InitTarget then applies the device description, and Go and
 * Step drive the core. During a run the observer callbacks gather data break hits and one memory
 * violation and ask the core to stop. Finish reports them, and CollectHits lets the break registry
 * decide whether the run ends or goes on. Whoever changes breakpoints, coverage switches or the
 * applied map must call UpdateObserver, or the callbacks stay off.
 */
#include "debugger/simulator/TdSimulator.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <optional>
#include <fstream>
#include <sstream>

#include "debugger/driverlib/DbuDdfHandler.h"
#include "debugger/driverlib/DbuMessages.h"
#include "debugger/driverlib/DbuTraceStore.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKernelFunctions.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkRegister.h"
#include "debugger/simulator/TduLineReader.h"
#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"

namespace {

constexpr std::uint32_t kTraceCapacity = 100000;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 0x7F can have.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The table is indexed by the core number, so its order must follow the CPU_CORE constants. A
// number outside 0 to 4 falls back to "sam8xrc", the core the constructor starts with.
const char* CoreOption(std::int32_t core) {
    static const char* const names[] = {"sam8", "sam8x", "sam8xrc", "sam8xrcri", "sam8xri"};
    return core >= 0 && core < 5 ? names[core] : "sam8xrc";
}

// Resolves a register name to its memory place for the pending sources and the interrupt
// descriptions. A register without a bit mask counts as a whole byte, mask 0xFF. On an unknown
// name the result is false and out is left as it was.
bool LookupRegister(const std::string& name, TdState::PendingSource& out) {
    DkRegisterInfo info;
    if (DkRegister::FindByName(name, info) != 0) return false;
    out.zone = info.memoryLocation.zone;
    out.address = info.memoryLocation.address;
    out.mask = info.hasBitMask ? static_cast<std::uint32_t>(info.bitMask) : 0xFF;
    return true;
}

// The run hooks of a run with a cycle limit: the interrupt handler's hooks, woken as well when
// the counter passes the limit, which then ends the run after that instruction.
class CycleLimitHooks final : public TdRunHooks {
public:
    // The limit itself is still allowed: with a limit of 1000, stopAt_ is 1001, so an instruction
    // that ends on cycle 1000 does not end the run, but one that ends on 1001 or later does. Sync
    // must run here so that wakeAt is valid before the first instruction.
    CycleLimitHooks(TdRunHooks& inner, const TdCore& core, std::uint64_t limit)
        : inner_(inner), core_(core), stopAt_(limit + 1) {
        Sync();
    }
    // The inner hooks are woken only when their own time has come, because this wake may be due to
    // the limit alone. Either side can end the run: the inner hooks by returning true, or the
    // counter by reaching stopAt_.
    bool Wake() override {
        const bool stop = core_.Cycles() >= inner_.wakeAt && inner_.Wake();
        Sync();
        return stop || core_.Cycles() >= stopAt_;
    }
    void OnInterruptReturn() override {
        inner_.OnInterruptReturn();
        Sync();
    }
    void OnAttention() override {
        inner_.OnAttention();
        Sync();
    }

private:
    // The inner hooks may move their wakeAt in any forwarded call, so the minimum is taken again
    // after each one. With an inner wakeAt of 500 and stopAt_ 1001 the next wake is at 500; once
    // the inner one moves to 2000 it is at 1001.
    void Sync() { wakeAt = std::min(inner_.wakeAt, stopAt_); }

    // Both references must outlive this object. Go builds it anew for each pass of its loop,
    // around members of the simulator.
    TdRunHooks& inner_;
    const TdCore& core_;
    std::uint64_t stopAt_;
};

}  // namespace

TdSimulator::TdSimulator()
    : state_(CPU_CORE_SAM8XRC), core_(state_),
      interrupts_(core_, state_, static_cast<std::uint32_t>(std::time(nullptr))) {
    interrupts_.warn = [](const std::string& text) { DbuShowWarning(text); };
    breakpoints_.ConfigureStandard();
    // From here on the registry calls this object to set and clear low-level breaks; the
    // destructor withdraws it again.
    DbuSetLowLevelBreakTarget(this);
}

TdSimulator::~TdSimulator() {
    // trace_ does not own the provider, whose byte reader holds this object's pointer. The trace
    // store is therefore shut down while state_ still exists.
    if (trace_) DbuShutdownTrace();
    DbuSetLowLevelBreakTarget(nullptr);
}

// Parse comes first because all later steps read options_. UpdateObserver comes last because a
// trace provider created here is one of its reasons to attach the observer.
void TdSimulator::Configure(std::int32_t argc, const char* const* argv) {
    const std::string error = options_.Parse(argc, argv);
    if (!error.empty()) DbuFatalError(error);
    if (options_.batch) DbuSetBatchMode();
    if (!options_.ddfPath.empty()) DbuDdfOpen(options_.ddfPath, true);
    // The option only switches the simulation off at start; LoadInterruptSettings can switch it on
    // again from the session's "Enabled" value.
    if (options_.disableInterrupts) interrupts_.DisableSimulation();
    core_.Configure(options_.core);
    state_.SetResetPc(state_.DefaultResetPc());
    // A batch run keeps no trace. Otherwise the trace store owns the provider from now on.
    if (!options_.batch && !trace_) {
        auto trace = std::make_unique<TdTraceDataProvider>(TdState::kCode, kTraceCapacity, [this](const DcLocation& at) {
            // The trace gets 0 for a byte that the read leaves unwritten, as the status of the
            // read is not looked at.
            std::uint8_t byte = 0;
            state_.ReadMemory(at.GetZone().GetId(), at.GetAddress(), 1, &byte, nullptr);
            return byte;
        });
        // The raw pointer is taken before the move, since the unique_ptr is null afterwards. A
        // non-null trace_ also keeps a second Configure from registering another provider.
        trace_ = trace.get();
        DbuRegisterTraceProvider(std::move(trace));
    }
    DbuSetMessageCaption(options_.kindText);
    UpdateObserver();
}

// Prepares the target from the description file once Configure has opened it. The reset PC and the
// bank layout are set before the final state_.Reset, so that the reset already works with them.
void TdSimulator::InitTarget() {
    std::string value;
    // The description file names the core it describes: another core cannot run its program.
    if (DbuDdfIsLoaded() && DbuDdfGetValue("CpuCore", "Core", value)) {
        std::istringstream in(value);
        std::string word;
        in >> word;
        // Only the first word of the entry counts, in any case: "SAM8XRC rev" matches the option
        // "sam8xrc".
        if (Lower(word) != CoreOption(options_.core))
            DbuFatalError("Processor variant does not match 'CpuCore' in DDF file:\n  " + value);
    }
    // The default is set before the file is asked, so a missing or malformed start address leaves
    // it in force.
    state_.SetResetPc(state_.DefaultResetPc());
    if (DbuDdfIsLoaded() && DbuDdfGetValue("ProgramStartAddress", "Start", value)) {
        std::size_t used = 0;
        unsigned long start = 0;
        try {
            start = std::stoul(value, &used, 16);
        } catch (...) {
            used = 0;
        }
        // The whole text must be one hexadecimal number that fits the 16-bit PC. "0x100" is read
        // completely and gives 256, while "100h" stops after 3 of 4 characters and is refused.
        // std::stoul throws on text without digits or on overflow, which sets used to 0 and ends
        // here as well.
        if (used == 0 || used != value.size() || start > 0xFFFF)
            DbuShowWarning("Syntax error for 'ProgramStartAddress' in DDF file:\n  " + value +
                           "\n Using default setting, PC = " + (options_.core == CPU_CORE_SAM8 ? "0x20" : "0x100") +
                           " at Reset.");
        else
            state_.SetResetPc(static_cast<std::uint16_t>(start));
    }
    LoadPendingSources();
    // The ranges must be in the map before ApplyMemoryMap runs, since that call works on what the
    // map holds.
    LoadDdfRanges();
    ApplyMemoryMap();
    dkit::DkZone bank1;
    // Without a BANK1 zone the second bank is taken as 0xE0 to 0xFF, the same default that
    // OnApplicationLoaded uses.
    const bool hasBank1 = dkit::DkZone::Find("BANK1", bank1);
    if (hasBank1)
        state_.SetBank1Range(static_cast<std::uint32_t>(bank1.GetStart()), static_cast<std::uint32_t>(bank1.GetEnd()), true);
    else
        state_.SetBank1Range(0xE0, 0xFF, true);
    // Registers of the see-through area have no second bank; problems are the memory map's to
    // report, the state ignores them.
    std::string error;
    std::uint32_t start = 0, end = 0;
    if (hasBank1 && DbuDdfIsLoaded() && DbuDdfGetValue("Memory", "Bank1SeeThrough", value) && value.size() <= 500 &&
        TdState::ParseSeeThrough(value, static_cast<std::uint32_t>(bank1.GetStart()),
                                 static_cast<std::uint32_t>(bank1.GetEnd()), DbuDdfGetPath(), start, end, error)) {
        // The order matters: the whole bank was switched on above and the see-through part is now
        // cut out of it. With a bank of 0xE0 to 0xFF and an area of 0xF0 to 0xF7, the registers
        // 0xE0 to 0xEF and 0xF8 to 0xFF keep a second bank.
        state_.SetSeeThroughArea(start, end);
        state_.SetBank1Range(start, end, false);
    }
    state_.Reset();
    core_.SetCycles(0);
}

// Reads the [InterruptList] section of the description file into the state. The old sources are
// cleared first, so each early return leaves none behind rather than those of an earlier device.
void TdSimulator::LoadPendingSources() {
    state_.ClearPendingSources();
    if (!DbuDdfIsLoaded()) {
        DbuShowWarning("No device description file is selected. \nThe value of the interrupt pending register, IRQ, "
                       "cannot therefore be correctly displayed.");
        return;
    }
    const std::string path = DbuDdfGetPath();
    std::ifstream in(path);
    std::string line;
    bool found = false;
    // rfind with position 0 tests for a prefix, so text after the closing bracket does not matter.
    // The stream stays just behind the heading, where the loop below goes on.
    while (TduReadNonEmptyLine(in, line))
        if (line.rfind("[InterruptList]", 0) == 0) {
            found = true;
            break;
        }
    if (!found) {
        DbuShowWarning("The '[InterruptList]' section was not found in the selected device description file: " + path +
                       ".\nThe value of the interrupt pending register, IRQ, cannot therefore be correctly displayed.");
        return;
    }
    std::vector<std::string> lines;
    while (TduReadNonEmptyLine(in, line) && line[0] != '[') lines.push_back(line);
    // Each syntax error goes to the message log through the callback; the result only says whether
    // there were any, so the user gets a single warning.
    const bool errors = state_.LoadPendingSources(lines, path, LookupRegister,
                                                  [](const std::string& text) { DbuShowMessage(text); });
    if (errors)
        DbuShowWarning("There were syntax errors when reading the interrupt pending register information from the "
                       "selected device description file: " + path +
                       ". The value of the interrupt pending register, IRQ, cannot therefore be correctly displayed. "
                       "See Debug Log Window for more information.");
}

// Copies the memory entries of the description file into the map. Without a file the loop does not
// run, and the empty list replaces the ranges of an earlier one.
void TdSimulator::LoadDdfRanges() {
    std::vector<TduMemoryRange> ranges;
    for (std::int32_t n = 0; DbuDdfIsLoaded(); ++n) {
        DbuDdfMemoryEntry entry;
        if (!DbuDdfGetMemory(n, entry, false)) break;
        dkit::DkZone zone;
        // An entry for a zone the kernel does not know is passed over, since a range needs the
        // zone's number; later entries are still read.
        if (!dkit::DkZone::Find(entry.zone, zone)) continue;
        // The simulator counts no access costs: a description that gives them is not for it.
        if (entry.costForm != DbuDdfMemoryEntry::NoCosts) {
            DbuShowWarning("Wrong memory definition format used in the selected device description file: " +
                           DbuDdfGetPath() + " \nThe settings will be ignored.");
            break;
        }
        TduMemoryRange range;
        range.zoneName = entry.zone;
        range.zone = static_cast<std::int32_t>(zone.GetId());
        range.start = entry.start;
        range.end = entry.end;
        range.access = entry.access;
        ranges.push_back(range);
    }
    map_.SetDdfRanges(std::move(ranges));
}

// Applying the map can change whether it is active, and an active map needs the access callbacks,
// so the observer is settled again afterwards. The result is that of the map.
int TdSimulator::ApplyMemoryMap() {
    int result = map_.Apply(DbuDdfIsLoaded() ? DbuDdfGetPath() : std::string(),
                            [](const std::string& text) { DbuShowWarning(text); });
    UpdateObserver();
    return result;
}

void TdSimulator::OnApplicationLoaded() {
    // Only the option that takes the map from the debug file needs the program's segments; without
    // it the map set up by InitTarget stays.
    if (!options_.mapFromDebugFile) return;
    // The fixed ranges: the system registers, bank 1 and the vector area of the code.
    std::vector<TduMemoryRange> fixed(3);
    fixed[0].zone = TdState::kBank0;
    fixed[0].start = 0xC0;
    fixed[0].end = 0xFF;
    dkit::DkZone bank1;
    fixed[1].zone = TdState::kBank1;
    fixed[1].start = dkit::DkZone::Find("BANK1", bank1) ? bank1.GetStart() : 0xE0;
    fixed[1].end = dkit::DkZone::Find("BANK1", bank1) ? bank1.GetEnd() : 0xFF;
    fixed[2].zone = TdState::kCode;
    fixed[2].start = 0;
    fixed[2].end = 0xFF;
    // Only the vector area gets an explicit access, read only; the two register ranges keep the
    // one a new TduMemoryRange has.
    fixed[2].access = TduMemoryRange::ReadOnly;
    std::vector<TduMemoryMapSim::Segment> segments;
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) {
        // The handle serves as a cursor: NextSegment moves it on through the pointer, and null
        // ends the list. A failing status ends the walk too, and the segments found so far are
        // still used.
        DkSegmentHandle* segment = kernel->FirstSegment();
        // The list comes from a file: it is walked a bounded number of steps.
        for (int steps = 0; segment && steps < 65536; ++steps) {
            char name[256] = {};
            DkLocationRecord start, end;
            std::uint32_t word = 0;
            if (DkStatus(kernel->NextSegment(&segment, name, sizeof name, &start, &end, &word)) != 0) break;
            segments.push_back({static_cast<std::int32_t>(start.zone), start.address, end.address, word});
        }
    }
    // The ranges must be built before the map is switched to them, and ApplyMemoryMap then puts
    // them in force.
    map_.BuildDebugFileRanges(fixed, segments);
    map_.UseDebugFileMap();
    ApplyMemoryMap();
}

// The order is part of the result: the register values of the description overwrite those of the
// plain reset, so they are written after state_.Reset. The counter, the interrupts and the trace
// then start over.
std::uint16_t TdSimulator::Reset() {
    state_.Reset();
    // A register description file with reset values overrides the default reset.
    DbuDdfResetEntry entry;
    for (std::uint16_t n = 0; DbuDdfIsLoaded() && DbuDdfGetSfrReset(n, entry, false); ++n) {
        std::uint8_t bytes[4];
        // A size of 0 is taken as one byte and more than 4 is cut to 4, the length of the buffer.
        const std::uint32_t size = std::min<std::uint32_t>(entry.size ? entry.size : 1, 4);
        // The bytes are stored high byte first: the value 0x1234 with size 2 gives 0x12 for i = 0
        // (shift by 8) and 0x34 for i = 1.
        for (std::uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(entry.value >> (8 * (size - 1 - i)));
        // The high byte of the address selects the bank: 0xB0D5 is register 0xD5 in bank 0 and
        // 0xB1E2 is 0xE2 in bank 1. Any other address goes unchanged to the page zone.
        const std::uint32_t high = entry.address >> 8 & 0xFF;
        const std::uint32_t zone = high == 0xB0 ? TdState::kBank0 : high == 0xB1 ? TdState::kBank1 : TdState::kPage;
        const std::uint64_t address = zone == TdState::kPage ? entry.address : (entry.address & 0xFF);
        state_.WriteMemory(zone, address, size, bytes, nullptr);
    }
    core_.SetCycles(0);
    interrupts_.Reset();
    if (trace_) {
        // Both the trace store and the provider keep their own contents, so both are emptied;
        // otherwise records from before the reset would remain in one of them.
        DbuClearTrace();
        trace_->ClearEntries();
    }
    // Makes the next Go or Step test for a breakpoint at the reset PC before the instruction there
    // runs.
    pcWritten_ = true;
    return 0;
}

std::uint16_t TdSimulator::ReadMemory(const DkLocationRecord& l, std::uint32_t count, std::uint8_t* data,
                                      std::uint8_t* status) {
    // The registers are refused while the core runs; the other zones stay readable.
    // DispatchImmediate clears running_ for a while so that break owners can read registers in the
    // middle of a run.
    if (l.zone == TdState::kRegisters && running_) return kDkTargetRunning;
    return state_.ReadMemory(l.zone, l.address, count, data, status);
}

std::uint16_t TdSimulator::WriteMemory(const DkLocationRecord& l, std::uint32_t count, const std::uint8_t* data,
                                       std::uint8_t* status) {
    if (l.zone == TdState::kRegisters) {
        if (running_) return kDkTargetRunning;
        // The PC takes bytes 16 and 17, and the test finds any overlap with them. Two bytes from
        // 15 reach byte 16 and count as a PC write; six bytes from 10 end at 15 and do not.
        if (l.address <= 17 && l.address + count > 16) pcWritten_ = true;
    }
    return state_.WriteMemory(l.zone, l.address, count, data, status);
}

std::uint16_t TdSimulator::GetPc(DkLocationRecord& pc) {
    if (running_) return kDkTargetRunning;
    pc = DkLocationRecord{TdState::kCode, 0, state_.GetPc()};
    return 0;
}

// Keeps the low 16 bits of the address and notes that the PC came from outside, so that a
// breakpoint at the new place stops the next run before its instruction.
std::uint16_t TdSimulator::SetPc(const DkLocationRecord& pc) {
    if (running_) return kDkTargetRunning;
    state_.SetPc(static_cast<std::uint16_t>(pc.address));
    pcWritten_ = true;
    return 0;
}

// Hands the gathered hits to the break registry and turns its decision into a status: 2 for a
// stop, kRunOn if the run may go on, else 0. reason becomes the number of system breaks the
// registry reports.
std::uint16_t TdSimulator::CollectHits(bool mayRunOn, std::uint32_t& reason) {
    DbuResetBreakHandlers();
    // The registry may call back into the driver (an action reads memory): the run is over.
    const std::vector<Hit> hits = std::move(hits_);
    // A moved-from vector has no defined content, so it is emptied explicitly. The loop below
    // works on the local copy, which a callback into the driver cannot change.
    hits_.clear();
    for (const Hit& hit : hits)
        DbuLowLevelBreakHandler::FindBreakpointsAt(DcLocation(hit.location.zone, hit.location.address), hit.kind);
    const std::int32_t decision = DbuGetBreakDecision();
    DbuCopySystemBreaks(systemBreaks_);
    reason = static_cast<std::uint32_t>(systemBreaks_.size());
    // A stop decision wins over everything. Going on needs at least one hit, so a run that ended
    // for another reason is not resumed just because no handler objected.
    if (decision == DbuLowLevelBreakHandler::kStop) return 2;
    return mayRunOn && !hits.empty() && decision == DbuLowLevelBreakHandler::kContinue ? kRunOn : 0;
}

std::uint16_t TdSimulator::Finish(TdCore::Result result, bool moved, std::uint32_t& reason) {
    // Cleared before any report, because the message and break handlers may read registers, which
    // are refused while running_ is set.
    running_ = false;
    if (result == TdCore::Result::Illegal)
        DbuUserErrorF(2, "ILLEGAL opcode found at adress 0x%lX.\n", static_cast<unsigned long>(state_.GetPc()));
    if (!violation_.empty()) {
        const std::string text = violation_;
        // While violation_ holds text, OnAccess and OnFetch check nothing more; emptying it arms
        // the checks for the next run.
        violation_.clear();
        DbuUserError(2, text);
    }
    // A stop that ends a run before it has moved came while the host handled the last stop: the
    // target is where that stop left it, and the break there was reported then.
    if (result == TdCore::Result::Break || (moved && breakpoints_.FetchBreakAt(TdState::kCode, state_.GetPc())))
        hits_.push_back(Hit{DkLocationRecord{TdState::kCode, 0, state_.GetPc()}, 0});
    // Only a run that no one asked to stop goes on past breakpoints that let it.
    const bool mayRunOn = result == TdCore::Result::Break || (result == TdCore::Result::Stopped && !stopAsked_);
    return CollectHits(mayRunOn, reason);
}

// Runs until something ends the run for good. Breakpoints whose handlers let execution go on make
// Finish return kRunOn, and the loop then starts the core again.
std::uint16_t TdSimulator::Go(std::uint32_t& reason) {
    reason = 0;
    stopAsked_ = false;
    interrupts_.TakeOrders();
    // After a normal stop at a breakpoint pcWritten_ is false, so the next Go executes the
    // instruction there instead of stopping at it again. Only a PC set by a reset, a write, SetPc
    // or a download is tested first.
    bool startAtBreak = pcWritten_ && breakpoints_.FetchBreakAt(TdState::kCode, state_.GetPc());
    pcWritten_ = false;
    // A run past its cycle limit ends as a stop: status 0 would have the kernel run it again.
    const auto limitPassed = [this] { return cycleLimit_ != 0 && core_.Cycles() > cycleLimit_; };
    for (;;) {
        // Tested on every pass, so a run that starts beyond the limit, or is resumed beyond it,
        // executes nothing more.
        if (limitPassed()) return kStopped;
        hits_.clear();
        running_ = true;
        const Position start = Here();
        std::optional<CycleLimitHooks> limited;
        // A limit of 0 means none, and the interrupt hooks are then used directly without the
        // wrapper.
        if (cycleLimit_ != 0) limited.emplace(interrupts_, core_, cycleLimit_);
        TdRunHooks* hooks = limited ? static_cast<TdRunHooks*>(&*limited) : &interrupts_;
        // A break at a PC set from outside stops before its instruction runs.
        const TdCore::Result result =
            startAtBreak ? TdCore::Result::Break : core_.Run(UINT64_MAX, breakpoints_.FetchFlags(), hooks);
        startAtBreak = false;
        // A stop request left over from this pass would otherwise end the next run as soon as it
        // starts.
        core_.ClearStop();
        const std::uint16_t status = Finish(result, Here() != start, reason);
        // Only status 0 is turned into kStopped by the limit; a breakpoint stop in the same pass
        // keeps its status 2.
        if (status != kRunOn) return status == 0 && limitPassed() ? kStopped : status;
        // The host may ask for a stop while the break handlers are at work, after the core has
        // already returned. Without this test the request would be lost in the next pass.
        if (stopAsked_) return 0;
    }
}

// Runs the core with a limit of 1. As in Go, a PC set from outside is first tested for a
// breakpoint, and a stop there returns before anything has run.
std::uint16_t TdSimulator::Step(std::uint32_t& reason) {
    reason = 0;
    hits_.clear();
    stopAsked_ = false;
    interrupts_.TakeOrders();
    if (pcWritten_) {
        pcWritten_ = false;
        if (breakpoints_.FetchBreakAt(TdState::kCode, state_.GetPc())) {
            const std::uint16_t status = Finish(TdCore::Result::Break, false, reason);
            // A breakpoint that lets execution go on does not hold the step back.
            if (status != kRunOn) return status;
        }
    }
    running_ = true;
    const Position start = Here();
    // No fetch flags are passed: a breakpoint at the place the step arrives at is found by Finish,
    // provided the position has changed.
    const TdCore::Result result = core_.Run(1, nullptr, &interrupts_);
    core_.ClearStop();
    const std::uint16_t status =
        Finish(result == TdCore::Result::Limit ? TdCore::Result::Ok : result, Here() != start, reason);
    // A step does not loop, so a breakpoint that would let a run go on simply ends it with status
    // 0.
    return status == kRunOn ? 0 : status;
}

// Registers the kernel's break as a system break and returns the registry's handle. The
// simulator's own break tables are filled in SetLowLevelBreak, not here. A null text becomes an
// empty one, since a std::string cannot be made from null.
std::uint16_t TdSimulator::SetBreak(const DkBreakRecord& record, std::uint32_t& handle) {
    DbuLowLevelBreak b;
    b.location = DcLocation(record.location.zone, record.location.address);
    b.kind = record.kind;
    b.text = record.text ? record.text : "";
    b.flag = static_cast<std::uint8_t>(record.flag);
    return DbuAddSystemBreak(b, handle);
}

std::uint16_t TdSimulator::ClearBreak(std::uint32_t handle) { return DbuLowLevelBreakHandler::RemoveBreakpoint(handle); }

namespace {

DkLocationRecord Record(const DbuLowLevelBreak& b) {
    return DkLocationRecord{b.location.GetZone().GetId(), 0, b.location.GetAddress()};
}

constexpr std::uint32_t kRegisterZone = 5;

}  // namespace

std::uint16_t TdSimulator::SetLowLevelBreak(const DbuLowLevelBreak& b, std::uint32_t word) {
    const DkLocationRecord location = Record(b);
    DkRegisterInfo info;
    const DkKernelFunctions_1* kernel = DkKernelTable();
    // The CPU's own registers (PC, the flags, the working registers) live in the register
    // zone, where the simulator has no breaks; registers mapped into memory take them.
    if (kernel && kernel->FindRegisterByLocation && DkStatus(kernel->FindRegisterByLocation(&location, &info)) == 0 &&
        info.memoryLocation.zone == kRegisterZone) {
        // The address in the register zone picks the message: 16 is the program counter and 18 the
        // flags. The refusal comes before the break tables are touched, so nothing has to be
        // undone.
        const std::uint64_t at = info.memoryLocation.address;
        DbuWarningF("%s", at == 16 ? "Breakpoint on program counter not supported."
                          : at == 18 ? "Breakpoint on flags prim register not supported."
                                     : "Breakpoint on working register not supported.");
        return 0xffff;
    }
    const std::uint16_t status = breakpoints_.Add(location, b.kind, word);
    // Only a break the tables accepted is listed as in use. The observer is settled again because
    // the first read or write break needs the access callbacks.
    if (status == 0) inUse_.insert(b);
    UpdateObserver();
    return status;
}

// Moves a break on a memory-mapped register to that register's memory address. CPU registers and
// places that are no register stay as they are, and the result is 0 in each case; SetLowLevelBreak
// is where CPU registers are refused.
std::uint16_t TdSimulator::ResolveLocation(DbuLowLevelBreak& b) {
    const DkLocationRecord location = Record(b);
    DkRegisterInfo info;
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (kernel && kernel->FindRegisterByLocation && DkStatus(kernel->FindRegisterByLocation(&location, &info)) == 0 &&
        info.memoryLocation.zone != kRegisterZone)
        b.location = DcLocation(info.memoryLocation.zone, info.memoryLocation.address);
    return 0;
}

std::uint16_t TdSimulator::ClearLowLevelBreak(const DbuLowLevelBreak& b, std::uint32_t word) {
    // Erasing through the iterator removes a single entry, where erasing by value would take all
    // equal ones.
    if (auto it = inUse_.find(b); it != inUse_.end()) inUse_.erase(it);
    const std::uint16_t status = breakpoints_.Remove(Record(b), b.kind, word);
    UpdateObserver();
    return status;
}

// Appends to out without emptying it. A kind outside the five named ones is listed as "<unknown>".
std::uint16_t TdSimulator::GetLowLevelBreaks(std::vector<DbuLowLevelBreakInUse>& out) {
    for (const DbuLowLevelBreak& b : inUse_) {
        const char* text = b.kind == 0   ? "Fetch"
                           : b.kind == 1 ? "Read"
                           : b.kind == 2 ? "Write"
                           : b.kind == 4 ? "ReadImm"
                           : b.kind == 5 ? "WriteImm"
                                         : "<unknown>";
        out.push_back(DbuLowLevelBreakInUse{b.location, b.kind, text, std::string()});
    }
    return 0;
}

std::uint16_t TdSimulator::BeginDownload(const char*) {
    downloading_ = true;
    return 0;
}

// Only an entry point in the code zone sets the PC; with a null entry or another zone it stays
// where it is.
std::uint16_t TdSimulator::EndDownload(const DkLocationRecord* entry) {
    downloading_ = false;
    if (entry && entry->zone == TdState::kCode) {
        state_.SetPc(static_cast<std::uint16_t>(entry->address));
        pcWritten_ = true;
    }
    return 0;
}


// ---- the observer: what runs per access while checks are on --------------------------------

void TdSimulator::UpdateObserver() {
    // Fetch breaks do not count here, because the core gets them as flags in Run and needs no
    // observer for them.
    const bool dataBreaks = breakpoints_.HasAddresses(TduSimBreakpoints::kReadStore) ||
                            breakpoints_.HasAddresses(TduSimBreakpoints::kWriteStore);
    const bool needed = dataBreaks || map_.IsActive() || covermap_.IsEnabled() || dataCoverage_.IsEnabled() ||
                        stackCoverage_.IsEnabled() || trace_;
    // A null observer spares the core these callbacks. A session with a trace keeps the observer
    // attached for good, since trace_ is not reset once Configure has set it.
    core_.SetObserver(needed ? this : nullptr);
}

void TdSimulator::OnAccess(std::uint32_t zone, std::uint32_t address, bool write) {
    // Coverage is marked before breaks and map are looked at, so an access that leads to a stop is
    // still counted.
    if (write) dataCoverage_.MarkWritten(zone, address, 1);
    else dataCoverage_.MarkRead(zone, address, 1);
    // Immediate breaks are dispatched on the spot and do not stop the core by themselves. The
    // others are queued in hits_, which CollectHits evaluates after the run has ended.
    breakpoints_.ForEachKindAt(write ? TduSimBreakpoints::kWriteStore : TduSimBreakpoints::kReadStore, zone, address,
                               [&](std::uint32_t kind, bool immediate) {
                                   if (immediate) {
                                       DispatchImmediate(zone, address, kind);
                                   } else {
                                       hits_.push_back(Hit{DkLocationRecord{zone, 0, address}, kind});
                                       core_.RequestStop();
                                   }
                               });
    // At most one violation is kept per run; once it is set, further accesses are not checked
    // until Finish has reported it. With action 0 violation_ stays empty, so each bad access is
    // logged and the run goes on.
    if (map_.IsActive() && violation_.empty()) {
        const std::string text = map_.Check(static_cast<std::int32_t>(zone), address, 1, write, state_.GetPc());
        if (!text.empty()) {
            if (map_.ViolationAction() == 0) {
                DbuShowMessage(text);
            } else {
                violation_ = text;
                core_.RequestStop();
            }
        }
    }
}

// Marks the byte in the stack coverage only; breakpoints and the map are not consulted here.
void TdSimulator::OnPush(std::uint32_t zone, std::uint32_t address) { stackCoverage_.MarkWritten(zone, address, 1); }

void TdSimulator::DispatchImmediate(std::uint32_t zone, std::uint32_t address, std::uint32_t kind) {
    // The owners may read the target meanwhile, as at a stop.
    running_ = false;
    DbuLowLevelBreakHandler::FindBreakpointsAt(DcLocation(zone, address), kind);
    // The core is still inside Run, so the flag must be set again before control returns to it.
    running_ = true;
}

void TdSimulator::OnFetch(std::uint32_t address, std::uint32_t length) {
    covermap_.MarkExecuted(address, length);
    if (trace_) DbuAddTraceRecord(address);
    if (map_.IsActive() && violation_.empty()) {
        // The whole instruction is checked, not just its first byte: 3 bytes at 0x0FFE reach up to
        // 0x1000. The address also serves as the PC in the check.
        const std::string text = map_.Check(TdState::kCode, address, length, false, address);
        if (!text.empty()) {
            if (map_.ViolationAction() == 0) {
                DbuShowMessage(text);
            } else {
                violation_ = text;
                core_.RequestStop();
            }
        }
    }
}

// ---- metadata ---------------------------------------------------------------------------

std::uint32_t TdSimulator::FindMetaData(const char* name) const {
    // The numbers given here are the ids the other metadata methods expect. 0 means an unknown or
    // null name, and those methods treat it as an invalid id.
    if (!name) return 0;
    if (std::strcmp(name, "norvik_code_coverage") == 0) return 1;
    if (std::strcmp(name, "norvik_data_coverage") == 0) return 2;
    if (std::strcmp(name, "norvik_stack_coverage") == 0) return 3;
    return 0;
}

std::uint16_t TdSimulator::EnableMetaData(std::uint32_t id, bool on) {
    if (id == 1) on ? covermap_.Enable() : covermap_.Disable();
    else if (id == 2) on ? dataCoverage_.Enable() : dataCoverage_.Disable();
    else if (id == 3) on ? stackCoverage_.Enable() : stackCoverage_.Disable();
    else return 0xffff;
    // Coverage is filled by the observer callbacks, so a switch without this call might record
    // nothing. An unknown id has already returned 0xffff.
    UpdateObserver();
    return 0;
}

bool TdSimulator::IsMetaDataEnabled(std::uint32_t id) const {
    return id == 1 ? covermap_.IsEnabled() : id == 2 ? dataCoverage_.IsEnabled()
                                                     : id == 3 ? stackCoverage_.IsEnabled() : false;
}

std::uint16_t TdSimulator::ClearMetaData(std::uint32_t id) {
    return id == 1 ? covermap_.Clear() : id == 2 ? dataCoverage_.Clear() : id == 3 ? stackCoverage_.Clear() : 0xffff;
}

std::uint16_t TdSimulator::ReadMetaData(std::uint32_t id, const DkLocationRecord& l, std::uint32_t count,
                                        std::uint8_t* out) {
    if (id == 1) {
        // Code coverage has no zones: the zone of the location is ignored and each byte of out
        // becomes 1 or 0.
        for (std::uint32_t i = 0; i < count; ++i) out[i] = covermap_.IsExecuted(l.address + i) ? 1 : 0;
        return 0;
    }
    if (id == 2) return dataCoverage_.Read(l.zone, l.address, count, out);
    if (id == 3) return stackCoverage_.Read(l.zone, l.address, count, out);
    return 0xffff;
}

std::uint16_t TdSimulator::SaveMetaData(std::uint32_t id, const std::string& path) {
    // Stack coverage has no session file, so id 3 fails with 0xffff like an unknown id, here and
    // in LoadMetaData.
    return id == 1 ? covermap_.SaveSession(path) : id == 2 ? dataCoverage_.SaveSession(path) : 0xffff;
}

std::uint16_t TdSimulator::LoadMetaData(std::uint32_t id, const std::string& path) {
    return id == 1 ? covermap_.LoadSession(path) : id == 2 ? dataCoverage_.LoadSession(path) : 0xffff;
}

// ---- macro functions --------------------------------------------------------------------

std::int32_t TdSimulator::DriverType(const std::string& text) {
    // Only these three spellings are accepted; "sIm", for example, gives 0.
    return text == "sim" || text == "SIM" || text == "Sim" ? 1 : 0;
}

// Gathers what TdMaskInterrupt::Create needs to read a description. Without a description file
// interruptLine stays unset.
TdInterruptContext TdSimulator::InterruptContext() const {
    TdInterruptContext context;
    if (DbuDdfIsLoaded())
        context.interruptLine = [](std::uint16_t n, std::string& line) { return DbuDdfGetInterrupt(n, line); };
    context.ddfPath = DbuDdfGetPath();
    context.sfrPath = DbuDdfGetSfrFilePath();
    context.lookupRegister = LookupRegister;
    return context;
}

std::int32_t TdSimulator::OrderInterrupt(const std::string& description, std::uint64_t first, std::uint64_t repeat,
                                         std::uint32_t variance, bool infiniteHold, std::uint64_t hold,
                                         std::uint32_t probability) {
    std::string error;
    auto interrupt = TdMaskInterrupt::Create(description, state_, InterruptContext(), error);
    // The error text decides, not the pointer. On failure the macro gets -1, which CancelInterrupt
    // refuses as an id.
    if (!error.empty()) {
        DbuShowWarning("Macro __orderInterrupt not possible to execute due to following reason: \n\n" + error);
        return -1;
    }
    TdInterruptSettings s;
    // The next activation starts out equal to the first one, since the order has not fired yet.
    s.firstActivation = s.nextActivation = first;
    s.repeatInterval = repeat;
    s.variance = variance;
    s.infiniteHold = infiniteHold;
    s.holdTime = hold;
    s.probability = probability;
    return interrupts_.OrderInterrupt(std::move(interrupt), s);
}

namespace {

constexpr const char* kInterruptSection = "Interrupts";
constexpr const char* kMemoryMapSection = "MemoryMap";
// Orders read from a session file at most; a larger count is damage, not a list.
constexpr unsigned long kMaxStoredOrders = 4096;

// The session stores 64-bit times as two 32-bit halves: 0x100000005 is saved as 1 and 5, and Join
// gives 0x100000005 again. Join widens the high half before the shift, as shifting a 32-bit value
// by 32 is undefined.
std::uint32_t High(std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); }
std::uint32_t Low(std::uint64_t v) { return static_cast<std::uint32_t>(v); }
std::uint64_t Join(std::uint32_t high, std::uint32_t low) { return std::uint64_t{high} << 32 | low; }

}  // namespace

bool TdSimulator::SaveMemoryMapSettings() const {
    IfPersistentStorage* storage = IfPersistentStorage::GetStorage("Debug");
    if (!storage) return false;
    // The section is deleted first, so that keys of a longer earlier list do not survive beside
    // the new ones.
    storage->DeleteSection(kMemoryMapSection);
    return map_.SaveSettings([&](const std::string& key, const std::string& value) {
        storage->Store(kMemoryMapSection, key.c_str(), value);
    });
}

bool TdSimulator::LoadMemoryMapSettings() {
    IfPersistentStorage* storage = IfPersistentStorage::GetStorage("Debug");
    if (!storage) return false;
    // The map chooses the keys and asks for each through the first lambda, which passes on whether
    // the storage has it; problems with the values come back as warnings.
    return map_.LoadSettings(
        [&](const std::string& key, std::string& value) { return storage->Load(kMemoryMapSection, key.c_str(), value); },
        [](const std::string& text) { DbuShowWarning(text); });
}

bool TdSimulator::SaveInterruptSettings() const {
    IfPersistentStorage* storage = IfPersistentStorage::GetStorage("Debug");
    if (!storage) return false;
    storage->DeleteSection(kInterruptSection);
    // Written even if there are no orders. The function then returns false and leaves no "Count",
    // so LoadInterruptSettings still restores the switch and stops there.
    storage->Store(kInterruptSection, "Enabled", interrupts_.IsSimulationEnabled() ? 1ul : 0ul);
    const auto orders = interrupts_.StoredOrders();
    if (orders.empty()) return false;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        const TdInterruptSettings& s = orders[i].settings;
        IfPerOStream out(*storage, kInterruptSection, ("Irq" + std::to_string(i)).c_str());
        // The order of the fields is the storage format and must match the chain of reads in
        // LoadInterruptSettings. The next activation is not saved.
        out << High(s.firstActivation) << Low(s.firstActivation) << High(s.repeatInterval) << Low(s.repeatInterval)
            << s.infiniteHold << High(s.holdTime) << Low(s.holdTime) << s.probability << s.variance << s.enabled
            << orders[i].description;
    }
    storage->Store(kInterruptSection, "Count", static_cast<unsigned long>(orders.size()));
    return true;
}

bool TdSimulator::LoadInterruptSettings() {
    IfPersistentStorage* storage = IfPersistentStorage::GetStorage("Debug");
    if (!storage) return false;
    unsigned long value = 0;
    // A session without the "Enabled" value leaves the simulation switched as it is.
    if (storage->Load(kInterruptSection, "Enabled", value)) value ? interrupts_.EnableSimulation() : interrupts_.DisableSimulation();
    unsigned long count = 0;
    if (!storage->Load(kInterruptSection, "Count", count)) return false;
    if (count > kMaxStoredOrders) {
        DbuShowWarning("The session file holds " + std::to_string(count) + " interrupt orders; the first " +
                       std::to_string(kMaxStoredOrders) + " are read.");
        count = kMaxStoredOrders;
    }
    for (unsigned long i = 0; i < count; ++i) {
        TdInterruptSettings s;
        std::uint32_t firstHigh = 0, firstLow = 0, repeatHigh = 0, repeatLow = 0, holdHigh = 0, holdLow = 0;
        std::string description;
        IfPerIStream in(*storage, kInterruptSection, ("Irq" + std::to_string(i)).c_str());
        in >> firstHigh >> firstLow >> repeatHigh >> repeatLow >> s.infiniteHold >> holdHigh >> holdLow >>
            s.probability >> s.variance >> s.enabled >> description;
        // As the next activation is not stored, a restored order begins its schedule again at the
        // first one.
        s.firstActivation = s.nextActivation = Join(firstHigh, firstLow);
        s.repeatInterval = Join(repeatHigh, repeatLow);
        s.holdTime = Join(holdHigh, holdLow);
        std::string error;
        auto interrupt = TdMaskInterrupt::Create(description, state_, InterruptContext(), error);
        if (!error.empty()) {
            DbuShowWarning(error + "\n\nThe interrupt can not be added to the system.");
            // An order whose description no longer fits the device is dropped with a warning, and
            // the remaining ones are still read.
            continue;
        }
        interrupts_.AddInterrupt(std::move(interrupt), s, 0);
    }
    return true;
}

// Returns 0 and status 0 if the order was cancelled, else 1 and 0xffff. Waiting orders are taken
// over first, as in Go and Step, so that the search covers them as well.
std::int32_t TdSimulator::CancelInterrupt(std::int32_t id, std::uint16_t& status) {
    interrupts_.TakeOrders();
    if (id != -1 && interrupts_.CancelInterrupt(id) == 0) {
        status = 0;
        return 0;
    }
    status = 0xffff;
    return 1;
}
