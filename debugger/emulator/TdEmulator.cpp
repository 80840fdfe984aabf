/*
 * Runs a debug session on an emulator pod: connecting, download, runs and steps, and access to
 * memory, registers, breakpoints and coverage. Calls that exchange data with the pod hold access_
 * and go through link_; Run gives the lock up between polls so that other threads get in.
 * running_, specialRun_ and downloading_ decide whether a memory call is refused, gathered or
 * carried out. PrepareTarget opens the link first, and code written between BeginDownload and
 * EndDownload reaches the pod only at the end. pc_ mirrors the pod's program counter, and the
 * block caches have to be dropped wherever target memory may have changed.
 */
#include "debugger/emulator/TdEmulator.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/driverlib/DbuDdfHandler.h"
#include "debugger/driverlib/DbuMessages.h"
#include "debugger/driverlib/DbuTraceStore.h"
#include "debugger/emulator/PodProtocol.h"
#include "debugger/kit/DbProcFunctions.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkRegister.h"
#include "debugger/kit/DkType.h"
#include "debugger/kit/DkValue.h"
#include "platform/Reporter.h"

namespace {

// The zone numbers that callers pass in location records; DoReadMemory and DoWriteMemory choose
// the pod command by them.
enum Zone : std::uint32_t { kBank0 = 0, kBank1 = 1, kCode = 2, kPage = 3, kXram = 4, kRegisters = 5 };
// The same value as the 0xFFFF with which the link's Step reports failure, so that address cannot
// be told from an error as a step result.
constexpr std::uint16_t kFailed = 0xFFFF;
constexpr std::uint16_t kBusy = 10;
// The program counter follows the 16 working registers: index 16 is its high byte, 17 its low
// byte.
constexpr std::uint16_t kPcIndex = 16;
// Run sleeps this long between polls with the lock released, so it is also roughly the delay
// before a stop request is noticed.
constexpr auto kPollPause = std::chrono::milliseconds(50);

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

// What the special runs need of the debugger: the kernel's disassembler, expressions and
// special function registers, the device description's memory map, the user.
class TdEmulator::FeaturesHost final : public EmulatorFeatures::Host {
public:
    explicit FeaturesHost(TdEmulator& driver) : driver_(driver) {}
    bool StopRequested() override { return driver_.stopRequested_.load(); }
    bool Disassemble(std::uint16_t address, std::string& text, std::uint16_t& next) override {
        const DkKernelFunctions_1* kernel = DkKernelTable();
        if (!kernel || !kernel->DisassembleInstruction) return false;
        const DkLocationRecord at{kCode, 0, address};
        DkLocationRecord after{};
        DbDisassemblyLayout layout;
        char buffer[256] = {};
        if (kernel->DisassembleInstruction(&at, nullptr, &layout, buffer, sizeof buffer, &after) != 0) return false;
        text = buffer;
        next = static_cast<std::uint16_t>(after.address);
        return true;
    }
    bool FindSfr(const std::string& name, EmuLocation& location) override {
        DcLocation at;
        if (!DkRegister::LocationOf(name, at)) return false;
        location = {at.GetZone().GetId(), at.GetAddress()};
        return true;
    }
    // Only the name lookup drops the leading '#'; the expression is compiled as it was given. A
    // register has size 1, anything else the size of its type. An expression without a place in
    // memory, such as a plain sum, is refused.
    bool EvaluateVariable(const std::string& expression, EmuLocation& location, std::uint32_t& size) override {
        // A named special function register is looked up by its name.
        const std::string name = !expression.empty() && expression[0] == '#' ? expression.substr(1) : expression;
        DcLocation at;
        if (DkRegister::LocationOf(name, at)) {
            location = {at.GetZone().GetId(), at.GetAddress()};
            size = 1;
            return true;
        }
        DkExpression compiled;
        if (compiled.Compile(expression, false) != 0) return false;
        DkValue value;
        if (compiled.Evaluate(value, false) != 0 || !value.GetLvalueLocation(at)) return false;
        location = {at.GetZone().GetId(), at.GetAddress()};
        size = static_cast<std::uint32_t>(DkDataType(value.GetType().first).GetSize());
        return true;
    }
    // The range has to fit into a single entry of the device description. With an entry from
    // 0x0000 to 0x7FFF, 16 bytes at 0x7FF0 end at 0x7FFF and fit, while 17 do not. Without a
    // description nothing is refused.
    bool InMemoryMap(const EmuLocation& location, std::uint32_t count) override {
        if (!DbuDdfIsLoaded()) return true;
        const std::string zone = DkZone(location.zone).GetName();
        for (std::int32_t n = 0; n < 100; ++n) {
            DbuDdfMemoryEntry entry;
            if (!DbuDdfGetMemory(n, entry, false)) break;
            if (strcasecmp(entry.zone.c_str(), zone.c_str()) == 0 && location.address >= entry.start &&
                location.address + count - 1 <= entry.end)
                return true;
        }
        return false;
    }
    std::string DeviceFile() override { return DbuDdfIsLoaded() ? DbuDdfGetPath() : std::string(); }
    void Message(const std::string& text) override { DbuShowMessage(text); }
    void Warning(const std::string& text) override { DbuShowWarning(text); }
    void Log(const std::string& text) override { DkLogText(kDkLogMessage, text); }
    bool AskRetryStop() override {
        // In a batch run nobody can answer, so this counts as No.
        if (DbuIsBatchMode()) return false;
        platform::Reporter::Prompt prompt;
        prompt.text =
            "Failed to stop the emulator.\nMaybe the emulator needs to be reset.\n\nTry again ?\n\n(Pressing NO "
            "aborts debug session)";
        prompt.caption = "Communication error message";
        prompt.buttons = platform::Reporter::Buttons::YesNo;
        prompt.icon = platform::Reporter::Icon::Warning;
        return platform::ShowPrompt(prompt) == platform::Reporter::Answer::Yes;
    }
    std::uint8_t ResetVariant() override { return driver_.options_.ResetVariant(); }
    // Gives an empty text when the argument variable cannot be expanded.
    std::string LiveWatchExpressions() override {
        std::string text = "$LIVE_WATCH_EXPRESSIONS$", failed;
        return IfExpandSingleArgVars(text, false, failed) ? text : std::string();
    }

private:
    TdEmulator& driver_;
};

// The order counts: the features are built on the link and the host, and the trace on the
// features. trace_ is a plain pointer beside the owner, because Configure may hand the ownership
// away while this class goes on using the object.
TdEmulator::TdEmulator() : link_([](const std::string& text) { DkLogText(kDkLogMessage, text); }) {
    DbuSetLowLevelBreakTarget(this);
    featuresHost_ = std::make_unique<FeaturesHost>(*this);
    features_ = std::make_unique<EmulatorFeatures>(link_, *featuresHost_);
    ownedTrace_ =
        std::make_unique<TdVadeTrace>(*features_, link_, access_, [this](std::uint16_t address, std::uint8_t& byte) {
            Lock lock(access_);
            return ReadCached(pod::kSpaceCode, address, 1, &byte) == 0;
        });
    trace_ = ownedTrace_.get();
}

// The trace was built on features_ and link_, so a registered one is shut down while both still
// exist. The break target is taken back because it points to this object.
TdEmulator::~TdEmulator() {
    if (traceRegistered_) DbuShutdownTrace();
    DbuSetLowLevelBreakTarget(nullptr);
}

std::int32_t TdEmulator::DriverType(const std::string& text) { return text == "emu" || text == "EMU" || text == "Emu" ? 1 : 0; }

void TdEmulator::Configure(std::int32_t argc, const char* const* argv) {
    const std::string error = options_.Parse(argc, argv);
    if (!error.empty()) DbuFatalError(error);
    if (options_.batch) DbuSetBatchMode();
    // The trace is handed over once. traceRegistered_ keeps a second call from passing on the
    // emptied pointer, and in a batch run the trace stays owned here.
    if (!options_.batch && !traceRegistered_) {
        DbuRegisterTraceProvider(std::move(ownedTrace_));
        traceRegistered_ = true;
    }
    if (!options_.ddfPath.empty()) DbuDdfOpen(options_.ddfPath, true);
    link_.SetClockSource(options_.clockSource);
    link_.SetClockCount(options_.clockCount);
    DbuSetMessageCaption("Emulator");
}

// The handler list gets a plain pointer; hardware_ keeps the object alive.
void TdEmulator::InitTarget() {
    hardware_ = std::make_unique<TdHardwareBreakpoint>(link_);
    breakpoints_.AddHandler(hardware_.get());
}

// Opens the port, identifies the pod, finds out which optional parts it has, then sets the clock
// and fills the setup and coverage spaces before InitPod. Identify has to come before the checks
// because a REVIvez is not probed at all. An error on the way throws to PrepareTarget, which
// closes the port.
void TdEmulator::Connect() {
    // The communication log of a bare name goes to the project's folder, when there is a project.
    std::string projectDir = "$PROJ_DIR$", projectName = "$PROJ_FNAME$", failed;
    if (!IfExpandSingleArgVars(projectDir, false, failed)) projectDir.clear();
    if (!IfExpandSingleArgVars(projectName, false, failed)) projectName.clear();
    link_.Open(options_.portSetup, options_.logName, projectDir, projectName);
    link_.SetOperationText("during connection");
    // Left out when the download is suppressed, since the fill would wipe the program that is
    // expected to be in the pod already.
    if (!options_.suppressDownload) link_.Fill(0x0000, 0, options_.filler, pod::kSpaceCode);
    link_.Identify();
    link_.ReadEmulatorText(100, true);
    if (link_.IsRevivez()) {
        // These three parts are taken as present on a REVIvez.
        link_.ramBreakFound = link_.traceFound = link_.promFound = true;
    } else {
        // Writes 15 bytes, reads a block of 32 back and compares the first 15. Callers try 0xAA
        // and then 0x55, which are each other's complement, so every bit has to hold both a 1 and
        // a 0 and a space that answers with a constant value fails.
        const auto fillAndCheck = [&](std::uint8_t space, std::uint8_t value) {
            std::uint8_t block[32] = {};
            link_.Fill(0, 15, value, space);
            Pause(50);
            link_.ReadBlock32(0, space, block);
            Pause(50);
            return std::all_of(block, block + 15, [&](std::uint8_t b) { return b == value; });
        };
        link_.WriteControl(0x800F, 0x20, 1);
        Pause(50);
        link_.ramBreakFound = fillAndCheck(pod::kSpaceBreakMap, 0xAA) && fillAndCheck(pod::kSpaceBreakMap, 0x55);
        link_.traceFound = fillAndCheck(pod::kSpaceProbe, 0xAA) && fillAndCheck(pod::kSpaceProbe, 0x55);
        if (link_.traceFound) link_.WriteControl(0x0009, 0x04, 1);
        std::uint8_t value = 0;
        // The same test on one control address with 0xAA and 0xD5. The chain ends at the first
        // step that fails, and value is compared only after a read that succeeded.
        link_.promFound = link_.WriteControl(0x0021, 0xAA, 2) == 0 && link_.ReadControl(0x0021, value) == 0 &&
                          value == 0xAA && link_.WriteControl(0x0021, 0xD5, 2) == 0 &&
                          link_.ReadControl(0x0021, value) == 0 && value == 0xD5;
    }
    link_.SetClock(link_.SampleSource(), link_.ClockSource(), link_.ClockCount());
    link_.Fill(0x0000, 0, 0x10, pod::kSpaceSetup);
    link_.Fill(0xFF00, 0x100, 0x20, pod::kSpaceSetup);
    link_.Fill(0x0000, 0, 0, pod::kSpaceCoverage);
    link_.InitPod();
}

// State() bit 0 is set once the port is open, whatever failed afterwards, so the port is released
// before the error goes on to the caller.
std::uint16_t TdEmulator::PrepareTarget() {
    Lock lock(access_);
    try {
        Connect();
    } catch (...) {
        // A link that failed on the way is closed, so that the port is free again.
        if (link_.Port().State() & 1) link_.Port().Close();
        throw;
    }
    if (options_.flashDebugging) {
        // Flash programming needs the REVIvez and the device's flash description; this driver
        // debugs from the pod's code memory.
        if (!link_.IsRevivez())
            DbuWarningF("FLASH debugging is only available on the REVIvez emulator. Normal debugging will be used.");
        else
            DbuWarningF("Flash debugging is not available. Check the definitions of the flash sector size and all the "
                        "flash control registers (FMUSR, FMCON, FMSECL, and FMSECH) in the selected device definition "
                        "file: %s.\nNormal debugging will be used.",
                        DbuDdfIsLoaded() ? DbuDdfGetPath().c_str() : "");
        options_.flashDebugging = false;
    }
    return 0;
}

// From here on WriteMemory gathers code in download_ instead of sending it. Starting with an empty
// buffer drops anything left from an earlier download.
std::uint16_t TdEmulator::BeginDownload() {
    Lock lock(access_);
    if (link_.IsRevivez() && link_.ClockSource() != 4) {
        link_.SetClockSource(4);
        DbuMessageF("Only internal clock available when running REVIvez. Clock selection will be ignored.");
    }
    download_ = DbuDownloadBuffer();
    downloading_ = true;
    return 0;
}

// Sorts and joins the gathered blocks, splits them into pages of sectorSize_ and writes, verifies
// or does both for each. With the download suppressed and verification on, nothing is written and
// the pod's present contents are compared with the image. The caller holds the lock, which is why
// the Do... methods are called directly.
void TdEmulator::DownloadImage() {
    download_.SortAndMerge();
    if (!download_.PreparePages(sectorSize_, options_.filler)) return;
    link_.SetOperationText("during download");
    for (std::size_t n = 0; n < download_.PageCount(); ++n) {
        DkLocationRecord at;
        const std::uint8_t* page = download_.GetPage(n, at);
        if (!page) break;
        const std::vector<std::uint8_t> bytes(page, page + sectorSize_);
        if (!options_.suppressDownload && DoWriteMemory(at.zone, at.address, sectorSize_, bytes.data()) != 0)
            DbuFatalErrorF("Buffered chunk write error");
        if (!options_.verifyDownload) continue;
        std::vector<std::uint8_t> back(sectorSize_);
        // Writing code drops the block cache, so after a write these bytes come from the pod and
        // not from an older copy in the driver.
        if (DoReadMemory(at.zone, at.address, sectorSize_, back.data()) != 0) DbuFatalErrorF("Buffered chunk write error");
        // Differences are logged from the last address down, as the driver base does.
        for (std::uint32_t i = sectorSize_; i-- > 0;) {
            if (back[i] == bytes[i]) continue;
            char line[160];
            std::snprintf(line, sizeof line, "Verify error at address 0x%X. Value should be 0x%X  but is 0x%X.",
                          static_cast<unsigned>(at.address + i), bytes[i], back[i]);
            DkLogText(kDkLogMessage, line);
            // Each differing byte is logged, but the box appears once for this object, however
            // many differ.
            if (!verifyWarned_) {
                verifyWarned_ = true;
                DbuShowWarning("One or more verification errors have been found, see Debug Log window for more information.");
            }
        }
    }
}

// Does nothing without a BeginDownload before it.
std::uint16_t TdEmulator::EndDownload(const DkLocationRecord* entry) {
    Lock lock(access_);
    if (!downloading_) return 0;
    // Cleared before the image is sent: a write error throws, and later writes must not go on
    // being gathered for a download that has ended.
    downloading_ = false;
    DownloadImage();
    link_.WriteControl(0x8014, 0x02, 1);
    link_.WriteControl(0x8014, 0x01, 0);
    // Only an entry point in the code zone is used, and pc_ follows only when the pod accepted the
    // address.
    if (entry && entry->zone == kCode && link_.SetPc(static_cast<std::uint16_t>(entry->address)) == 0)
        pc_ = static_cast<std::uint16_t>(entry->address);
    return 0;
}

// Brings the pod and the driver's own state back together: clock, target, coverage, run mode 0 and
// trace are set anew before the program counter is fetched.
std::uint16_t TdEmulator::Reset() {
    Lock lock(access_);
    link_.SetOperationText("during program reset");
    link_.SetClock(link_.SampleSource(), link_.ClockSource(), link_.ClockCount());
    specialRun_ = false;
    link_.ResetTarget(options_.ResetVariant());
    features_->SetReadPosition(0);
    link_.Fill(0, 0, 0, pod::kSpaceCoverage);
    // A negative address means that no coverage block is held, so the next read fetches one.
    coverageAddress_ = -1;
    link_.SelectRunMode(-1);
    link_.SelectRunMode(0);
    link_.SetRunMode(0);
    trace_->OnReset();
    // The step is what yields the program counter after the reset.
    const std::uint16_t pc = link_.Step();
    if (pc == 0xFFFF) return kFailed;
    pc_ = pc;
    cacheSpace_ = -1;
    return 0;
}

// A non-zero result from the link means that no stop reply has come, which counts as still
// running. A stop reply carries the program counter, so pc_ is valid as soon as this returns
// false.
bool TdEmulator::PollRunning() {
    std::uint16_t word = 0;
    if (link_.ReceiveStopReply(word, false) != 0) return true;
    pc_ = word;
    return false;
}

// Judges a stop at pc_ and has to run after pc_ was updated. The handlers are reset first so that
// the decision belongs to this stop alone. The result is 2 when they decide to stop, kRunOn when a
// breakpoint here was met and they decide to continue, and 0 otherwise. reason receives the number
// of system breaks copied.
std::uint16_t TdEmulator::StopReason(std::uint32_t& reason) {
    DbuResetBreakHandlers();
    const bool hit = breakpoints_.HasEntryAt(pc_);
    if (hit) DbuLowLevelBreakHandler::FindBreakpointsAt(DcLocation(kCode, pc_), 0);
    const std::int32_t decision = DbuGetBreakDecision();
    DbuCopySystemBreaks(systemBreaks_);
    reason = static_cast<std::uint32_t>(systemBreaks_.size());
    if (decision == DbuLowLevelBreakHandler::kStop) return 2;
    return hit && decision == DbuLowLevelBreakHandler::kContinue ? kRunOn : 0;
}

// Trace and timer runs are carried out wholly by the features object, so the polling loop in Run
// is not used for them. The caller's lock is held on entry and again on return.
std::uint16_t TdEmulator::SpecialRun(Lock& lock, bool trace) {
    specialRun_ = true;
    const std::uint16_t status = trace ? features_->TraceRun() : features_->TimerRun();
    stopRequested_ = false;
    // Cleared before the broadcast, because ReadMemory answers kBusy while it is set and whoever
    // handles the update could not read the new contents.
    specialRun_ = false;
    link_.SelectRunMode(0);
    // Released for the broadcast, since a listener that reads memory on another thread needs this
    // lock.
    lock.unlock();
    DkBroadcastTargetUpdate();
    lock.lock();
    return status;
}

// Carries out one run and returns 1 for a stop by the user, 2 for a break, kRunOn for a breakpoint
// that lets execution go on, or another status. The lock must be held on entry; it is released
// during pauses and broadcasts and held again on return.
std::uint16_t TdEmulator::Run(Lock& lock, std::uint32_t& reason) {
    // The program may change memory while it runs, so nothing read earlier may be used afterwards.
    cacheSpace_ = -1;
    features_->ClearTraceCaches();
    // The mode returned by the link decides, which need not be the one selected.
    const std::int16_t mode = link_.SetRunMode(link_.SelectedRunMode());
    switch (mode) {
    case 0:
        link_.SetOperationText("during normal execution");
        link_.SetRunMode(0);
        link_.WriteControl(0x8008, 0xFE, 2);
        link_.WriteControl(0x800F, 0x3C, 2);
        break;
    case 1:
        link_.SetOperationText("during RAM execution");
        features_->PrepareRamBreakRun();
        DbuShowMessage("RAM break run started...");
        break;
    case 2:
        link_.SetOperationText("during LED execution");
        features_->PrepareLedRun();
        break;
    case 4: return SpecialRun(lock, true);
    case 5: return SpecialRun(lock, false);
    case 6:
        link_.SetOperationText("during live Watch execution");
        // Nothing was started when the preparation fails, so the selection goes back to 0 and the
        // caller gets the result of an ordinary stop.
        if (!features_->PrepareLiveWatchRun(liveWatch_)) {
            link_.SelectRunMode(0);
            return 2;
        }
        DbuShowMessage("Live watch run started...");
        break;
    default: break;
    }
    // Mode 6 gets no Go here; polling follows directly on its preparation.
    if (mode != 6) link_.Go();
    running_ = true;
    // Each pass polls with the lock held and sleeps without it. In the pause other threads get
    // their answer: a live watch read goes through, other memory calls see running_ and return
    // kBusy.
    while (!stopRequested_.load()) {
        if (!PollRunning()) break;
        lock.unlock();
        std::this_thread::sleep_for(kPollPause);
        lock.lock();
    }
    link_.SelectRunMode(0);
    // A stop request takes precedence even if the pod reported a stop in the same pass. After the
    // break byte one more poll picks up the program counter; its result is not looked at, and the
    // breakpoint handlers are not asked.
    if (stopRequested_.load()) {
        link_.SendBreakByte();
        PollRunning();
        stopRequested_ = false;
        running_ = false;
        systemBreaks_.clear();
        reason = 0;
        // running_ is already false here, so listeners of the update can read memory once the lock
        // is free.
        if (mode == 6) {
            lock.unlock();
            DkBroadcastTargetUpdate();
            lock.lock();
        }
        return 1;
    }
    running_ = false;
    if (mode != 2) link_.WriteControl(0x800F, 0x3C, 2);
    features_->ReadTraceWritePosition();
    const std::uint16_t stop = StopReason(reason);
    // Reported as a stop even when the breakpoint handlers would let the program go on.
    if (mode == 1) {
        DbuShowMessage("RAM breakpoint reached.");
        return 2;
    }
    return stop;
}

// Repeats Run as long as it returns kRunOn. Run selects mode 0 before it returns that, so the
// following passes do not repeat a special mode.
std::uint16_t TdEmulator::Go(std::uint32_t& reason) {
    Lock lock(access_);
    reason = 0;
    for (;;) {
        const std::uint16_t status = Run(lock, reason);
        // A stop the user asked for ends the run; breakpoints that let execution go on do not.
        if (status == 1) return 0;
        if (status != kRunOn) return status;
    }
}

// The cache is dropped before the step because one instruction can write memory. A decision to run
// on becomes 0, as a step ends after its instruction in any case.
std::uint16_t TdEmulator::Step(std::uint32_t& reason) {
    Lock lock(access_);
    reason = 0;
    cacheSpace_ = -1;
    link_.SetOperationText("during step");
    const std::uint16_t pc = link_.Step();
    if (pc == 0xFFFF) return kFailed;
    pc_ = pc;
    features_->ReadTraceWritePosition();
    const std::uint16_t status = StopReason(reason);
    return status == kRunOn ? 0 : status;
}

// Answers from pc_ without the lock and without asking the pod. During a run the value is out of
// date, hence kBusy.
std::uint16_t TdEmulator::GetPc(DkLocationRecord& pc) {
    if (running_) return kBusy;
    pc = DkLocationRecord{kCode, 0, pc_};
    return 0;
}

// The pod comes first, so pc_ does not take on an address that the pod refused.
std::uint16_t TdEmulator::SetPc(const DkLocationRecord& pc) {
    Lock lock(access_);
    if (link_.SetPc(static_cast<std::uint16_t>(pc.address)) != 0) return kFailed;
    pc_ = static_cast<std::uint16_t>(pc.address);
    return 0;
}

// Reads through a single cached block of 32 bytes that starts at the address asked for, not at a
// multiple of 32. Reading 40 bytes at 0x0100 loads 0x0100 to 0x011F, copies 32, then loads from
// 0x0120 and copies 8. A method that changes memory must set cacheSpace_ to -1, or old bytes are
// returned. The caller makes sure that the range ends by 0x10000.
std::uint16_t TdEmulator::ReadCached(std::uint8_t space, std::uint16_t address, std::uint32_t count, std::uint8_t* data) {
    for (std::uint32_t done = 0; done < count;) {
        const std::uint16_t at = static_cast<std::uint16_t>(address + done);
        if (cacheSpace_ != space || at < cacheAddress_ || at >= cacheAddress_ + 32u) {
            if (link_.ReadBlock32(at, space, cache_) != 0) return kFailed;
            cacheSpace_ = space;
            cacheAddress_ = at;
        }
        const std::uint32_t offset = at - cacheAddress_;
        const std::uint32_t take = std::min<std::uint32_t>(count - done, 32 - offset);
        std::memcpy(data + done, cache_ + offset, take);
        done += take;
    }
    return 0;
}

// The 16 working registers are fetched together when the first of them is needed, and the program
// counter comes from pc_. Index 14 with count 4 gives working registers 14 and 15, then the high
// and low byte of the counter. An index above 17 fails the whole call.
std::uint16_t TdEmulator::ReadRegisters(std::uint64_t index, std::uint32_t count, std::uint8_t* data) {
    std::uint8_t working[16] = {};
    bool loaded = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t r = index + i;
        if (r < 16) {
            if (!loaded && link_.ReadTargetBytes(pod::kReadRegisters, 0, 0xC0, 16, working) != 0) return kFailed;
            loaded = true;
            data[i] = working[r];
        } else if (r == kPcIndex || r == kPcIndex + 1) {
            data[i] = static_cast<std::uint8_t>(r == kPcIndex ? pc_ >> 8 : pc_);
        } else {
            DbuWarningF("Undefined register.");
            return kFailed;
        }
    }
    return 0;
}

// Working register n is written at 0xC0 + n. The program counter is accepted only as a pair
// starting at index 16: the bytes 0x12 and 0x34 set 0x1234 and the loop skips the second one. A
// single half is refused as undefined.
std::uint16_t TdEmulator::WriteRegisters(std::uint64_t index, std::uint32_t count, const std::uint8_t* data) {
    link_.SetOperationText("during register write");
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t r = index + i;
        if (r < 16) {
            if (link_.WriteTargetByte(pod::kWriteWorking, 0, static_cast<std::uint8_t>(0xC0 + r), data[i]) != 0) return kFailed;
        } else if (r == kPcIndex && i + 1 < count) {
            // The PC goes to the pod as well: a run starts where the pod has it.
            const std::uint16_t pc = static_cast<std::uint16_t>(data[i] << 8 | data[i + 1]);
            if (link_.SetPc(pc) != 0) return kFailed;
            pc_ = pc;
            ++i;
        } else {
            DbuWarningF("Undefined register.");
            return kFailed;
        }
    }
    return 0;
}

// Turns zone and address into pod commands without checking whether the target runs and without
// locking. Callers have to do both, as ReadMemory does.
std::uint16_t TdEmulator::DoReadMemory(std::uint32_t zone, std::uint64_t address, std::uint32_t count, std::uint8_t* data) {
    // Sends one request per byte, because the pod space and the page can change within the range.
    const auto targetBytes = [&](auto spaceOf, auto pageOf) -> std::uint16_t {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t a = address + i;
            if (link_.ReadTargetBytes(spaceOf(a), pageOf(a), static_cast<std::uint8_t>(a), 1, data + i) != 0) return kFailed;
        }
        return 0;
    };
    const auto page0 = [](std::uint64_t) -> std::uint8_t { return 0; };
    switch (zone) {
    // 16 bytes at 0xF0 end exactly at 0x100 and go in one request; 17 go byte by byte, with the
    // address reduced to its low 8 bits. The limit of 0xFF keeps the count within the one byte the
    // request has for it.
    case kBank0:
        // One request for the whole range where it stays within the register file.
        if ((address & 0xFF) + count <= 0x100 && count <= 0xFF)
            return link_.ReadTargetBytes(pod::kReadRegisters, 0, static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(count), data) == 0 ? 0 : kFailed;
        return targetBytes([](std::uint64_t) -> std::uint8_t { return pod::kReadRegisters; }, page0);
    // Only addresses from 0xE0 up are read from bank 1; 0xDF and below use the same space as bank
    // 0.
    case kBank1:
        return targetBytes([](std::uint64_t a) -> std::uint8_t { return (a & 0xFF) < 0xE0 ? pod::kReadRegisters : pod::kReadBank1; },
                           page0);
    case kCode:
    case kXram:
        link_.SetOperationText("during memory read");
        // An end of exactly 0x10000 is allowed, so the last byte at 0xFFFF can be read. Anything
        // beyond would wrap to 0 in the 16-bit address.
        if (address + count > 0x10000) {
            DbuWarningF(zone == kCode ? "Range error while reading Code memory." : "Range error while reading Xram memory.");
            return kFailed;
        }
        return ReadCached(zone == kCode ? pod::kSpaceCode : pod::kSpaceExternal, static_cast<std::uint16_t>(address), count, data);
    // Bits 8 to 11 are the page and the low byte is the address in it: 0x2C5 is byte 0xC5 of page
    // 2 and is read through kReadPageHigh.
    case kPage:
        return targetBytes([](std::uint64_t a) -> std::uint8_t { return (a & 0xFF) > 0xBF ? pod::kReadPageHigh : pod::kReadRegisters; },
                           [](std::uint64_t a) { return static_cast<std::uint8_t>(a >> 8 & 0x0F); });
    case kRegisters: return ReadRegisters(address, count, data);
    default: return kFailed;
    }
}

// The counterpart of DoReadMemory, under the same conditions for the caller. A failure part way
// returns kFailed, and what was written before it stays written.
std::uint16_t TdEmulator::DoWriteMemory(std::uint32_t zone, std::uint64_t address, std::uint32_t count,
                                        const std::uint8_t* data) {
    const auto perByte = [&](auto spaceOf, auto pageOf) -> std::uint16_t {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t a = address + i;
            if (link_.WriteTargetByte(spaceOf(a), pageOf(a), static_cast<std::uint8_t>(a), data[i]) != 0) return kFailed;
        }
        return 0;
    };
    const auto page0 = [](std::uint64_t) -> std::uint8_t { return 0; };
    switch (zone) {
    case kBank0:
        // Any range that ends above 0x100 is refused; the two cases differ only in the message.
        if (address + count > 0x100 && address + count <= 0x1200) {
            DbuWarningF("SFR address out side SFR area.");
            return kFailed;
        }
        if (address + count > 0x1200) {
            DbuWarningF("Attempt to read SFR with to large address.");
            return kFailed;
        }
        // The working registers at 0xC0 to 0xCF have a pod command of their own.
        return perByte([](std::uint64_t a) -> std::uint8_t { return a >= 0xC0 && a <= 0xCF ? pod::kWriteWorking : pod::kWriteRegisters; },
                       page0);
    case kBank1:
        // Three ways by address: 0xE0 and up goes to bank 1, 0xC0 to 0xCF to the working
        // registers, and the rest, for example 0xD5, to the common registers.
        return perByte([](std::uint64_t a) -> std::uint8_t {
            return (a & 0xFF) > 0xDF ? pod::kWriteBank1 : (a & 0xFF) >= 0xC0 && (a & 0xFF) <= 0xCF ? pod::kWriteWorking : pod::kWriteRegisters;
        }, page0);
    case kCode:
        // Dropped before the first piece is sent, so that a write failing half way leaves no
        // outdated block behind either.
        cacheSpace_ = -1;
        link_.SetOperationText("during memory write");
        for (std::uint32_t done = 0; done < count;) {
            // Sent in pieces because a request frame is limited to kFrameMax bytes with its
            // header: 600 bytes go out as 250, 250 and 100.
            const std::uint32_t take = std::min<std::uint32_t>(count - done, 250);
            if (link_.WriteBlock(static_cast<std::uint16_t>(address + done), data + done, take) != 0) return kFailed;
            done += take;
        }
        return 0;
    case kPage:
        link_.SetOperationText("during memory write");
        // The zone has 16 pages of 256 bytes, so 0x1000 is its end.
        if (address + count > 0x1000) {
            DbuWarningF("Range error while writing PAGE zone.");
            return kFailed;
        }
        return perByte([](std::uint64_t a) -> std::uint8_t { return (a & 0xFF) > 0xBF ? pod::kWritePageHigh : pod::kWriteRegisters; },
                       [](std::uint64_t a) { return static_cast<std::uint8_t>(a >> 8 & 0x0F); });
    case kXram:
        // The cached block may belong to this space. The bytes are then written one at a time,
        // each as a fill of length 1.
        cacheSpace_ = -1;
        for (std::uint32_t i = 0; i < count; ++i)
            if (link_.Fill(static_cast<std::uint16_t>(address + i), 1, data[i], pod::kSpaceExternal) != 0) return kFailed;
        return 0;
    case kRegisters: return WriteRegisters(address, count, data);
    default: return kFailed;
    }
}

// Distinguishes three situations: a live watch run on a REVIvez, where the values come from the
// running target; any other run, which gives kBusy; and a halted target, which is read normally.
std::uint16_t TdEmulator::ReadMemory(const DkLocationRecord& l, std::uint32_t count, std::uint8_t* data,
                                     std::uint8_t* status) {
    Lock lock(access_);
    if (running_ && link_.SelectedRunMode() == 6 && link_.IsRevivez()) {
        // The watched registers are read while the target runs.
        const std::int16_t read = link_.ReadSpecialRegisters(liveWatch_, EmuLocation{l.zone, l.address},
                                                             static_cast<std::uint8_t>(count), data);
        if (read != 0) return kBusy;
        if (status) std::fill_n(status, count, 0);
        return 0;
    }
    // One exception is made during a run: while the features object reads out its results, code
    // may be read.
    if ((running_ || specialRun_) && !(features_->ReadOutInProgress() && l.zone == kCode)) return kBusy;
    const std::uint16_t result = DoReadMemory(l.zone, l.address, count, data);
    // The whole range gets one mark, 0 for read and 1 for failed, even when some of the bytes did
    // arrive.
    if (status) std::fill_n(status, count, result == 0 ? 0 : 1);
    return result;
}

// Refused during a run. During a download, code is only gathered, and success here does not mean
// that the pod has it; write errors show up in EndDownload.
std::uint16_t TdEmulator::WriteMemory(const DkLocationRecord& l, std::uint32_t count, const std::uint8_t* data,
                                      std::uint8_t* status) {
    Lock lock(access_);
    if (running_) return kBusy;
    if (status) std::fill_n(status, count, 0);
    // The application's code is gathered and written sector by sector when the download ends.
    if (downloading_ && l.zone == kCode) {
        if (!options_.suppressDownload || options_.verifyDownload) download_.AddBlock(l, count, data);
        return 0;
    }
    // With the download suppressed, the parts of the image outside the code zone are skipped too
    // and reported as written.
    if (downloading_ && options_.suppressDownload) return 0;
    return DoWriteMemory(l.zone, l.address, count, data);
}

// Copies the record into the driver library's form, with an empty text where the record has none,
// and adds it to the system breaks. This object is registered as the low-level target, so
// SetLowLevelBreak is the way back to the pod.
std::uint16_t TdEmulator::SetBreak(const DkBreakRecord& record, std::uint32_t& handle) {
    DbuLowLevelBreak b;
    b.location = DcLocation(record.location.zone, record.location.address);
    b.kind = record.kind;
    b.text = record.text ? record.text : "";
    b.flag = static_cast<std::uint8_t>(record.flag);
    return DbuAddSystemBreak(b, handle);
}

std::uint16_t TdEmulator::ClearBreak(std::uint32_t handle) { return DbuLowLevelBreakHandler::RemoveBreakpoint(handle); }

// Breakpoints cannot be changed during a run; the check comes before the lock, so the refusal does
// not wait for a poll to finish.
std::uint16_t TdEmulator::SetLowLevelBreak(const DbuLowLevelBreak& b, std::uint32_t) {
    if (running_) return kFailed;
    Lock lock(access_);
    return breakpoints_.Set(b);
}

std::uint16_t TdEmulator::ClearLowLevelBreak(const DbuLowLevelBreak& b, std::uint32_t) {
    if (running_) return kFailed;
    Lock lock(access_);
    return breakpoints_.Clear(b);
}

std::uint16_t TdEmulator::GetLowLevelBreaks(std::vector<DbuLowLevelBreakInUse>& out) {
    breakpoints_.ListUsage(out);
    return 0;
}

void TdEmulator::LoadSetups() {
    if (IfPersistentStorage* storage = IfPersistentStorage::GetStorage("Debug")) features_->LoadSetups(*storage);
}

void TdEmulator::StoreSetups() {
    if (IfPersistentStorage* storage = IfPersistentStorage::GetStorage("Debug")) features_->StoreSetups(*storage);
}

// 0 means not offered. Code coverage has id 1 and is not offered on a REVIvez; the access count
// has id 2.
std::uint32_t TdEmulator::FindMetaData(const std::string& name) const {
    if (name == "norvik_code_coverage") return link_.IsRevivez() ? 0 : 1;
    if (name == "sam8_code_access_count") return 2;
    return 0;
}

// Only coverage has a switch. Id 2 is accepted without changing anything, and other ids give
// 0xFFFFFFFF.
std::uint32_t TdEmulator::EnableMetaData(std::uint32_t id, bool on) {
    if (id == 1) {
        coverage_ = on;
        return 0;
    }
    return id == 2 ? 0 : 0xFFFFFFFFu;
}

// The two kinds exclude each other: the access count is on exactly when coverage is off and the
// pod is not a REVIvez.
bool TdEmulator::IsMetaDataEnabled(std::uint32_t id) const {
    if (id == 1) return coverage_;
    return id == 2 && !link_.IsRevivez() && !coverage_;
}

// Both ids share one pod space, so clearing either clears both. The 64 KB are filled in two halves
// of 0x8000 bytes, and the held block is forgotten first.
std::uint32_t TdEmulator::ClearMetaData(std::uint32_t id) {
    if (id != 1 && id != 2) return kFailed;
    Lock lock(access_);
    coverageAddress_ = -1;
    if (link_.Fill(0x0000, 0x8000, 0, pod::kSpaceCoverage) != 0 ||
        link_.Fill(0x8000, 0x8000, 0, pod::kSpaceCoverage) != 0)
        return kFailed;
    return 0;
}

// Walks the range through a block of 32 bytes, as ReadCached does for memory. A coverage read
// drops the held block first and so gets its data from the pod.
std::uint32_t TdEmulator::ReadMetaData(std::uint32_t id, const DkLocationRecord& location, std::uint32_t count,
                                       std::uint8_t* buffer) {
    if (id != 1 && id != 2) return kFailed;
    Lock lock(access_);
    if (running_) return kBusy;
    if (id == 1) coverageAddress_ = -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint16_t at = static_cast<std::uint16_t>(location.address + i);
        if (coverageAddress_ < 0 || at < coverageAddress_ || at >= coverageAddress_ + 32) {
            if (link_.ReadBlock32(at, pod::kSpaceCoverage, coverageCache_) != 0) return kFailed;
            coverageAddress_ = at;
        }
        const std::uint8_t byte = coverageCache_[at - coverageAddress_];
        // A pod byte of 5 is returned as 5 for the access count and as 1 for coverage; with
        // coverage switched off, id 1 gives 0 throughout.
        buffer[i] = id == 2 ? byte : (coverage_ && byte != 0 ? 1 : 0);
    }
    return 0;
}

// Closing sends what is still buffered, unless the link has failed, so the lock is taken here too.
void TdEmulator::OnSessionEnd() {
    Lock lock(access_);
    if (link_.Port().State() & 1) link_.Port().Close();
}

// Lets work from outside, such as a menu command, use the pod without getting in between the
// driver's own requests. A driver error does not leave this method: codes 0 and 1 are kept as the
// pending status, true for 1. Exceptions of other types pass through.
void TdEmulator::WithPod(const std::function<void()>& work) {
    Lock lock(access_);
    try {
        work();
    } catch (const DbuErrorException& e) {
        if (e.Code() == 0 || e.Code() == 1) DbuSetPendingStatus(e.Code() == 1);
    }
}
