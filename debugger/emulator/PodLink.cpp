// The emulator library's one entry and its driver table: every slot is a thin frame around one
// call into the driver object, which keeps the pending-status rule and turns every exception
// into a status word, so that nothing thrown here reaches the kernel.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "debugger/driverlib/DbuBreakMacros.h"
#include "debugger/driverlib/DbuBreakpointStore.h"
#include "debugger/driverlib/DbuDdfHandler.h"
#include "debugger/driverlib/DbuMessages.h"
#include "debugger/driverlib/DbuModuleCheck.h"
#include "debugger/emulator/TdEmulator.h"
#include "debugger/emulator/TriggerBreakpoints.h"
#include "debugger/kit/DbDriverFunctions.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/kit/DkValue.h"
#include "platform/ModuleExport.h"

namespace {

// A 16-bit status of all ones held in 32 bits. TakePending narrows its status to the same width,
// so a pending -1 also comes out as 0xffff.
constexpr std::uint32_t kFailed = 0xffff;
constexpr std::uint32_t kMajor = 2, kMinor = 2;

// Null until Init succeeds and again after EndSession. Slots reach it through Guarded or test it
// themselves.
std::unique_ptr<TdEmulator> driver;

// The emulator set-ups and the user breakpoints follow the session's settings: loaded when the
// host says the session has started, stored when it ends. A setting that cannot be read or
// kept is only lost; the session goes on.
class SetupWatcher final : public DkNotifySubscriber {
public:
    // Subscribing in the constructor body, where the object already has its final type, means that
    // a notification arriving at once reaches the OnNotify below.
    SetupWatcher() : DkNotifySubscriber(kDkSubscribeLater) { Subscribe(); }
    ~SetupWatcher() override { Unsubscribe(); }
    void OnNotify(std::uint32_t code) override {
        if (!driver) return;
        try {
            if (code == kDkNotifySessionStarted) {
                driver->LoadSetups();
                DbuLoadBreakpoints();
            }
            if (code == kDkNotifySessionEnding) {
                driver->StoreSetups();
                DbuSaveBreakpoints();
            }
        } catch (...) {
        }
    }
};
// Created after the driver and reset before it in EndSession, so the subscription never outlives
// the object that OnNotify uses.
std::unique_ptr<SetupWatcher> setupWatcher;

// Decides only how Guarded treats error code 3: Run slots broadcast a target update and fail,
// while Session slots post a non-fatal status and return that.
enum class Family { Run, Session };

// Returns the library's pending status, with `pending` telling whether there was one. The cast
// through 16 bits prevents sign extension: -1 becomes 0xffff, not 0xffffffff.
std::uint32_t TakePending(bool& pending) {
    std::int16_t status = 0;
    pending = DbuTakeStatus(status, true);
    return static_cast<std::uint16_t>(status);
}

// Posts a status and takes it back at once, so the caller returns the library's own word for that
// severity. The flag is dropped because a status has just been set.
std::uint32_t SetAndTake(bool fatal) {
    DbuSetPendingStatus(fatal);
    bool pending = false;
    return TakePending(pending);
}

// Runs a slot's body under the common rules. With `checkPending`, a status left by earlier work is
// returned first and the body does not run; the download slots pass false and run regardless.
// `tag` appears only in the message for an unknown exception, where it identifies the slot.
template <typename F>
std::uint32_t Guarded(const char* tag, Family family, bool checkPending, F&& body) {
    if (checkPending) {
        bool pending = false;
        const std::uint32_t status = TakePending(pending);
        if (pending) return status;
    }
    try {
        // Bodies may dereference `driver` without a test of their own because of this check.
        if (!driver) return kFailed;
        return body();
    } catch (const DbuErrorException& e) {
        const std::int32_t code = e.Code();
        // Code 1 is posted as fatal and code 0 as non-fatal. Code 3 depends on the family, and any
        // other code, say 2, falls through to a plain 0xffff with nothing posted here.
        if (code == 0 || code == 1) return SetAndTake(code == 1);
        if (code == 3) {
            if (family == Family::Session) return SetAndTake(false);
            DkBroadcastTargetUpdate();
        }
        return kFailed;
    } catch (...) {
        DbuShowFatalError(std::string("Unknown exception in driver (") + tag + ")");
        return SetAndTake(false);
    }
}

// Calls a static function of the driver class, so it needs no driver object. The table entry
// declares one string argument, which is a[0].
std::uint16_t DriverTypeMacro(std::int32_t, DkValue* a, DkValue* result) {
    return result->SetSigned(TdEmulator::DriverType(a[0].ToString()));
}

// The driver's own function, then the breakpoint library's, then the end marker.
const DkMacroFunction* MacroFunctions() {
    // Built once, on the first call, and never changed afterwards, so the pointer handed to the
    // kernel stays valid.
    static std::vector<DkMacroFunction> table = [] {
        std::vector<DkMacroFunction> all = {{"__driverType", "(string)", 1, DriverTypeMacro}};
        all.insert(all.end(), std::begin(kDbuBreakMacroFunctions), std::end(kDbuBreakMacroFunctions));
        all.push_back(DkMacroFunction{nullptr, nullptr, 0, nullptr});
        return all;
    }();
    return table.data();
}

std::uint32_t Init(const DkKernelFunctions_1* kernel) {
    DkSetClientIdentity("NORVIK PROBIX Emulator Driver for Samsung SAM8", "2");
    const std::uint16_t status = DkInitWithTable(kernel);
    // Leaving here keeps `driver` null, so the slots that go through Guarded fail instead of
    // reaching a half-initialised client.
    if (status != 0) return status;
    DbuClearPendingStatus();
    DbuSetLogFunction(DkLog);
    // Deferral starts before the driver is constructed, so messages from its constructor and from
    // Configure are held until StartSession flushes them.
    DbuSetDeferMessages(true);
    DbuSetDeferWarnings(true);
    driver = std::make_unique<TdEmulator>();
    setupWatcher = std::make_unique<SetupWatcher>();
    DbuDdfSetUseSfrInclude(false);
    return 0;
}

std::uint32_t Configure(std::int32_t argc, const char* const* argv) {
    return Guarded("SD1", Family::Session, true, [&]() -> std::uint32_t {
        driver->Configure(argc, argv);
        return 0;
    });
}

std::uint32_t StartSession() {
    // Stands outside Guarded, so the zones are loaded even when a pending status then keeps the
    // body from running.
    dkit::DkZone::LoadZones();
    return Guarded("SD2", Family::Session, true, [&]() -> std::uint32_t {
        // Comes first because a throw here skips the rest: no breakpoint category or macro is
        // registered for a target that did not initialise.
        driver->InitTarget();
        DbuRegisterBreakpointCategory(kDbuCodeBreakpoints, 1);
        DbuRegisterBreakpointCategory(kDbuLogBreakpoints, 0);
        TriggerBpCategory::CreateStart();
        TriggerBpCategory::CreateStop();
        DkSetMacroFunctions(MacroFunctions());
        // Deferral ends before the flush, so the summary warning below is not itself deferred. It
        // is shown only if the flush reports something.
        DbuSetDeferMessages(false);
        DbuSetDeferWarnings(false);
        if (DbuFlushDeferredMessages())
            DbuShowWarning("There were warnings during initialization, see Debug Log window for more information");
        return 0;
    });
}

// Does not use Guarded, because the teardown has to run even when a status is pending. That status
// is taken first and returned at the end, so an earlier failure is still reported.
std::uint32_t EndSession() {
    bool pending = false;
    const std::uint32_t status = TakePending(pending);
    DbuUnregisterAllBreakpointCategories();
    TriggerBpCategory::DestroyAll();
    DbuResetApplicationLoaded();
    setupWatcher.reset();
    // The watcher is already gone here, so no session notification can reach the driver while it
    // closes down. OnSessionEnd needs the object alive and therefore precedes the reset.
    if (driver) driver->OnSessionEnd();
    driver.reset();
    DkUnregisterClient();
    return pending ? status : 0;
}

// Code breaks only: the pod's hardware breakpoints stop on fetches.
std::uint32_t IsValidBreakKind(std::int32_t kind) { return kind == 0 ? 1 : 0; }

std::uint32_t SetBreak(const DkBreakRecord* record, std::uint32_t* handle) {
    return Guarded("#E8", Family::Session, true, [&]() -> std::uint32_t {
        if (!record || !handle) return kFailed;
        return driver->SetBreak(*record, *handle);
    });
}

std::uint32_t ClearBreak(std::uint32_t handle) {
    // The braces allow only a widening conversion. If ClearBreak returned a signed type, this
    // would stop compiling instead of sign-extending a status.
    return Guarded("#E9", Family::Session, true, [&] { return std::uint32_t{driver->ClearBreak(handle)}; });
}

std::uint32_t ReadMemory(const DkLocationRecord* l, std::uint32_t count, std::uint8_t* data, std::uint8_t* status) {
    // An empty read succeeds before Guarded is entered, so it neither needs a driver nor consumes
    // a pending status, which stays for the next call.
    if (count == 0) return 0;
    return Guarded("#M1", Family::Run, true, [&]() -> std::uint32_t {
        if (!l || !data) return kFailed;
        return driver->ReadMemory(*l, count, data, status);
    });
}

std::uint32_t WriteMemory(const DkLocationRecord* l, std::uint32_t count, const std::uint8_t* data,
                          std::uint8_t* status) {
    if (count == 0) return 0;
    return Guarded("#M2", Family::Run, true, [&]() -> std::uint32_t {
        // Only the location and the data are required here; `status` is passed on as it is, even
        // when null.
        if (!l || !data) return kFailed;
        return driver->WriteMemory(*l, count, data, status);
    });
}

// The pod keeps no cycle count the driver could read.
std::uint32_t GetCycleCounter(std::uint64_t* cycles) {
    // The output is cleared although the call fails, so a caller that ignores the status still
    // reads a defined value.
    if (cycles) *cycles = 0;
    return kFailed;
}

std::uint32_t GetClockFrequency(std::uint64_t* hertz) {
    if (hertz) *hertz = 0;
    return kFailed;
}

std::uint32_t PrepareTarget() {
    return Guarded("#E1", Family::Run, true, [] { return std::uint32_t{driver->PrepareTarget()}; });
}

std::uint32_t BeginDownload(const char*) {
    // Flushing before deferral is turned on empties the queue, so the summary in EndDownload
    // counts only what the download itself produced.
    DbuFlushDeferredMessages();
    DbuSetDeferMessages(true);
    DbuSetDeferWarnings(true);
    return Guarded("#M3", Family::Run, false, [&] { return std::uint32_t{driver->BeginDownload()}; });
}

std::uint32_t CheckModule(const char* module) {
    return Guarded("#M5", Family::Run, false, [&]() -> std::uint32_t {
        const DkKernelFunctions_1* kernel = DkKernelTable();
        if (!kernel) return kFailed;
        // Indexed by the core option, 0 to 4: core 0 gives "sam8", core 3 gives "sam8xri", and a
        // value outside the range, such as -1 or 5, falls back to "sam8x". The bound in the test
        // below must match the number of entries.
        static constexpr const char* kChecked[] = {"sam8", "sam8x", "sam8x", "sam8xri", "sam8xri"};
        const std::int32_t core = driver->Options().core;
        return DbuCheckModule(DbuModuleQueries{kernel->ModuleQuery, kernel->MapName}, module,
                              core >= 0 && core < 5 ? kChecked[core] : "sam8x");
    });
}

std::uint32_t EndDownload(const DkLocationRecord* entry) {
    // The status is kept while deferral is still on, so messages from the driver's EndDownload
    // join the same flush. Deferral is then switched off whether or not that call succeeded.
    const std::uint32_t status =
        Guarded("#M4", Family::Run, false, [&] { return std::uint32_t{driver->EndDownload(entry)}; });
    DbuSetDeferMessages(false);
    DbuSetDeferWarnings(false);
    if (DbuFlushDeferredMessages())
        DbuShowWarning("There were warnings during download, see Debug Log window for more information");
    return status;
}

std::uint32_t Reset() {
    return Guarded("#E2", Family::Run, true, [] { return std::uint32_t{driver->Reset()}; });
}

std::uint32_t Go(std::uint32_t* reason) {
    return Guarded("#E6", Family::Run, true, [&]() -> std::uint32_t {
        // A local receives the reason, so the host may pass a null pointer. If the driver throws,
        // `*reason` is left unwritten.
        std::uint32_t r = 0;
        const std::uint16_t status = driver->Go(r);
        if (reason) *reason = r;
        return status;
    });
}

std::uint32_t Step(std::uint32_t* reason) {
    return Guarded("#E5", Family::Run, true, [&]() -> std::uint32_t {
        std::uint32_t r = 0;
        const std::uint16_t status = driver->Step(r);
        if (reason) *reason = r;
        return status;
    });
}

std::uint32_t GetSystemBreaks(std::uint32_t count, std::uint32_t* handles) {
    if (!driver || !handles) return 0;
    const auto& hits = driver->SystemBreaks();
    // Copies the smaller of the two counts: with room for 4 handles and 2 hits, entries 2 and 3
    // keep their old contents.
    for (std::uint32_t i = 0; i < count && i < hits.size(); ++i) handles[i] = hits[i];
    return 0;
}

// From a host thread while Go runs: only the run loop's stop flag is touched.
std::uint32_t Stop() {
    // Guarded is avoided here because it would take the pending status on this thread, away from
    // the call that is still running.
    if (driver) driver->Stop();
    return 0;
}

std::uint32_t GetPc(DkLocationRecord* pc) {
    return Guarded("#E3", Family::Run, true, [&]() -> std::uint32_t {
        if (!pc) return kFailed;
        return driver->GetPc(*pc);
    });
}

std::uint32_t SetPc(const DkLocationRecord* pc) {
    return Guarded("#E4", Family::Run, true, [&]() -> std::uint32_t {
        if (!pc) return kFailed;
        return driver->SetPc(*pc);
    });
}

// The pod shows no cycle counter.
std::uint32_t Command(const char* name, std::uint32_t, std::uint8_t* result) {
    if (!name || std::strcmp(name, "ShowCC") != 0) return kFailed;
    if (result) *result = 0;
    return 0;
}

// Code coverage from the pod's coverage map.
std::uint32_t FindMetaData(const char* name) { return driver && name ? driver->FindMetaData(name) : 0; }
std::uint32_t ClearMetaData(std::uint32_t id) {
    return Guarded("#C1", Family::Run, true, [&] { return driver->ClearMetaData(id); });
}
std::uint32_t EnableMetaData(std::uint32_t id, std::uint32_t on) {
    return Guarded("#C2", Family::Run, true, [&] { return driver->EnableMetaData(id, on != 0); });
}
std::uint32_t IsMetaDataEnabled(std::uint32_t id) { return driver && driver->IsMetaDataEnabled(id) ? 1 : 0; }
std::uint32_t ReadMetaData(std::uint32_t id, const DkLocationRecord* location, std::uint32_t count,
                           std::uint8_t* buffer) {
    return Guarded("#C3", Family::Run, true, [&]() -> std::uint32_t {
        if (!location || !buffer) return kFailed;
        return driver->ReadMetaData(id, *location, count, buffer);
    });
}
std::uint32_t HasMetaData(std::uint32_t) { return 0; }
std::uint32_t SaveMetaData(std::uint32_t, const char*) { return kFailed; }

// Fails like an unsupported call, but still hands over a pending status first.
std::uint32_t Reserved() {
    bool pending = false;
    const std::uint32_t status = TakePending(pending);
    return pending ? status : kFailed;
}

// Has static storage because the kernel receives its address from DriverApi_3 and calls through it
// later.
DbDriverFunctions_1 table;

void Fill() {
    table.GetApiMajorVersion = [] { return kMajor; };
    table.GetApiMinorVersion = [] { return kMinor; };
    table.Init = Init;
    table.Configure = Configure;
    table.StartSession = StartSession;
    table.EndSession = EndSession;
    table.IsValidBreakKind = IsValidBreakKind;
    table.SetBreak = SetBreak;
    table.ClearBreak = ClearBreak;
    table.ReadMemory = ReadMemory;
    table.WriteMemory = WriteMemory;
    table.GetCycleCounter = GetCycleCounter;
    table.GetClockFrequency = GetClockFrequency;
    table.PrepareTarget = PrepareTarget;
    table.BeginDownload = BeginDownload;
    table.CheckModule = CheckModule;
    table.EndDownload = EndDownload;
    table.Reset = Reset;
    table.Go = Go;
    table.Step = Step;
    table.GetSystemBreaks = GetSystemBreaks;
    table.Stop = Stop;
    table.GetPc = GetPc;
    table.SetPc = SetPc;
    table.Command = Command;
    table.FindMetaData = FindMetaData;
    table.ClearMetaData = ClearMetaData;
    table.EnableMetaData = EnableMetaData;
    table.IsMetaDataEnabled = IsMetaDataEnabled;
    table.ReadMetaData = ReadMetaData;
    table.Reserved30 = Reserved;
    table.Reserved31 = Reserved;
    table.HasMetaData = HasMetaData;
    table.SaveMetaData = SaveMetaData;
    // Loading shares the function for saving: the signatures agree and both simply fail.
    table.LoadMetaData = SaveMetaData;
}

}  // namespace

// The pointer is borrowed: it is null outside a session's lifetime and must not be kept across
// EndSession, which destroys the object.
TdEmulator* TdCurrentEmulator() { return driver.get(); }

ZT_MODULE_ENTRY const DbDriverFunctions_1* DriverApi_3() {
    // The table is filled on the first call only; later calls return the same address with the
    // slots untouched.
    static bool filled = false;
    if (!filled) {
        Fill();
        filled = true;
    }
    return &table;
}
