// The simulator library's one entry and its driver table: every slot is a thin frame around one
// call into the driver object, which keeps the pending-status rule and turns every exception
// into a status word, so that nothing thrown here reaches the kernel.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "debugger/driverlib/DbuBreakMacros.h"
#include "debugger/driverlib/DbuBreakpointStore.h"
#include "debugger/driverlib/DbuDdfHandler.h"
#include "debugger/driverlib/DbuDownloadBuffer.h"
#include "debugger/driverlib/DbuMessages.h"
#include "debugger/driverlib/DbuModuleCheck.h"
#include "debugger/kit/DbDriverFunctions.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/kit/DkValue.h"
#include "debugger/simulator/TdSimGuiModule.h"
#include "debugger/simulator/TdSimulator.h"
#include "platform/ModuleExport.h"

namespace {

constexpr std::uint32_t kFailed = 0xffff;
constexpr std::uint32_t kMajor = 2, kMinor = 2;

std::unique_ptr<TdSimulator> driver;

// The kernel's word that an application was loaded reaches the simulator after the load, when
// the debug file's segments are known. The session's settings (interrupt orders, memory map,
// breakpoints) come when the host says the session has started and go back when it ends.
class LoadWatcher : public DkNotifySubscriber {
public:
    void OnNotify(std::uint32_t code) override {
        if (!driver) return;
        if (code == kDkNotifyLoaded || code == kDkNotifyLoadedFlagged) driver->OnApplicationLoaded();
        if (code == kDkNotifySessionStarted) LoadSettings();
        if (code == kDkNotifySessionEnding) SaveSettings();
    }

private:
    static void LoadSettings() {
        try {
            driver->LoadInterruptSettings();
            driver->LoadMemoryMapSettings();
            DbuLoadBreakpoints();
        } catch (...) {
            // Reported by the message layer; a setting that cannot be read is only lost.
        }
    }
    // The session ends whatever the storage says: a failure to keep settings loses only them.
    static void SaveSettings() {
        try {
            driver->SaveInterruptSettings();
            driver->SaveMemoryMapSettings();
            DbuSaveBreakpoints();
        } catch (...) {
        }
    }
};
std::unique_ptr<LoadWatcher> loadWatcher;

// How a slot maps a reported error: the run-control and memory slots tell the kernel to re-read
// the target for code 3; the session and breakpoint slots treat it as an error.
enum class Family { Run, Session };

std::uint32_t TakePending(bool& pending) {
    std::int16_t status = 0;
    pending = DbuTakeStatus(status, true);
    return static_cast<std::uint16_t>(status);
}

std::uint32_t SetAndTake(bool fatal) {
    DbuSetPendingStatus(fatal);
    bool pending = false;
    return TakePending(pending);
}

template <typename F>
std::uint32_t Guarded(const char* tag, Family family, bool checkPending, F&& body) {
    if (checkPending) {
        bool pending = false;
        const std::uint32_t status = TakePending(pending);
        if (pending) return status;
    }
    try {
        if (!driver) return kFailed;
        return body();
    } catch (const DbuErrorException& e) {
        const std::int32_t code = e.Code();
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

// The driver's macro functions: the kit registers them with the kernel when a session starts.
std::uint16_t Result(DkValue* result, std::int64_t value) { return result->SetSigned(value); }

std::uint16_t DriverTypeMacro(std::int32_t, DkValue* a, DkValue* result) {
    return Result(result, TdSimulator::DriverType(a[0].ToString()));
}
std::uint16_t CancelAllInterruptsMacro(std::int32_t, DkValue*, DkValue* result) {
    driver->CancelAllInterrupts();
    return Result(result, 0);
}
std::uint16_t CancelInterruptMacro(std::int32_t, DkValue* a, DkValue* result) {
    std::uint16_t status = 0;
    Result(result, driver->CancelInterrupt(static_cast<std::int32_t>(a[0].GetIntegerOrThrow()), status));
    return status;
}
std::uint16_t EnableInterruptsMacro(std::int32_t, DkValue*, DkValue* result) {
    driver->EnableInterrupts();
    return Result(result, 0);
}
std::uint16_t DisableInterruptsMacro(std::int32_t, DkValue*, DkValue* result) {
    driver->DisableInterrupts();
    return Result(result, 0);
}
std::uint16_t PopInterruptStackMacro(std::int32_t, DkValue*, DkValue* result) {
    driver->PopInterruptExecutingStack();
    return Result(result, 0);
}
std::uint16_t OrderInterruptMacro(std::int32_t, DkValue* a, DkValue* result) {
    const std::string description = a[0].ToString();
    const auto number = [&](int i) { return static_cast<std::uint64_t>(a[i].GetIntegerOrThrow()); };
    return Result(result, driver->OrderInterrupt(description, number(1), number(2), static_cast<std::uint32_t>(number(3)),
                                                 number(4) == 1, number(5), static_cast<std::uint32_t>(number(6))));
}

// Every function runs only while the driver object exists: the kit unregisters them at its end.
template <std::uint16_t (*Function)(std::int32_t, DkValue*, DkValue*)>
std::uint16_t WithDriver(std::int32_t count, DkValue* arguments, DkValue* result) {
    return driver ? Function(count, arguments, result) : std::uint16_t{0xffff};
}

constexpr DkMacroFunction kOwnMacroFunctions[] = {
    {"__driverType", "(string)", 1, WithDriver<DriverTypeMacro>},
    {"__cancelAllInterrupts", "()", 0, WithDriver<CancelAllInterruptsMacro>},
    {"__cancelInterrupt", "(int)", 1, WithDriver<CancelInterruptMacro>},
    {"__enableInterrupts", "()", 0, WithDriver<EnableInterruptsMacro>},
    {"__disableInterrupts", "()", 0, WithDriver<DisableInterruptsMacro>},
    {"__popSimulatorInterruptExecutingStack", "()", 0, WithDriver<PopInterruptStackMacro>},
    {"__orderInterrupt", "(string, int, int, int, int, int, int)", 7, WithDriver<OrderInterruptMacro>},
};

// The driver's own functions, then the breakpoint library's, then the end marker.
const DkMacroFunction* MacroFunctions() {
    static std::vector<DkMacroFunction> table = [] {
        std::vector<DkMacroFunction> all(std::begin(kOwnMacroFunctions), std::end(kOwnMacroFunctions));
        all.insert(all.end(), std::begin(kDbuBreakMacroFunctions), std::end(kDbuBreakMacroFunctions));
        all.push_back(DkMacroFunction{nullptr, nullptr, 0, nullptr});
        return all;
    }();
    return table.data();
}

std::uint32_t Init(const DkKernelFunctions_1* kernel) {
    DkSetClientIdentity("NORVIK PROBIX Simulator Driver for Samsung SAM8", "2");
    const std::uint16_t status = DkInitWithTable(kernel);
    if (status != 0) return status;
    DbuClearPendingStatus();
    DbuSetLogFunction(DkLog);
    DbuSetDeferMessages(true);
    DbuSetDeferWarnings(true);
    driver = std::make_unique<TdSimulator>();
    loadWatcher = std::make_unique<LoadWatcher>();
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
    dkit::DkZone::LoadZones();
    return Guarded("SD2", Family::Session, true, [&]() -> std::uint32_t {
        driver->InitTarget();
        // Code and data breakpoints take ranges, log and immediate ones one address.
        DbuRegisterBreakpointCategory(kDbuCodeBreakpoints, 1);
        DbuRegisterBreakpointCategory(kDbuLogBreakpoints, 0);
        DbuRegisterBreakpointCategory(kDbuDataBreakpoints, 1);
        DbuRegisterBreakpointCategory(kDbuImmBreakpoints, 0);
        DkSetMacroFunctions(MacroFunctions());
        // The simulator reads memory only while the target is stopped: no Live Watch.
        DbuSetLiveReadSupported(false);
        DbuSetDeferMessages(false);
        DbuSetDeferWarnings(false);
        if (DbuFlushDeferredMessages())
            DbuShowWarning("There were warnings during initialization, see Debug Log window for more information");
        return 0;
    });
}

std::uint32_t EndSession() {
    bool pending = false;
    const std::uint32_t status = TakePending(pending);
    loadWatcher.reset();
    // The breakpoints go before the driver object they are set in, and with this library.
    DbuUnregisterAllBreakpointCategories();
    DbuResetApplicationLoaded();
    driver.reset();
    DkUnregisterClient();
    return pending ? status : 0;
}

std::uint32_t IsValidBreakKind(std::int32_t kind) { return kind >= 0 && kind <= 2 ? 1 : 0; }

std::uint32_t SetBreak(const DkBreakRecord* record, std::uint32_t* handle) {
    return Guarded("#E8", Family::Session, true, [&]() -> std::uint32_t {
        if (!record || !handle) return kFailed;
        return driver->SetBreak(*record, *handle);
    });
}

std::uint32_t ClearBreak(std::uint32_t handle) {
    return Guarded("#E9", Family::Session, true, [&] { return std::uint32_t{driver->ClearBreak(handle)}; });
}

std::uint32_t ReadMemory(const DkLocationRecord* l, std::uint32_t count, std::uint8_t* data, std::uint8_t* status) {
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
        if (!l || !data) return kFailed;
        return driver->WriteMemory(*l, count, data, status);
    });
}

std::uint32_t GetCycleCounter(std::uint64_t* cycles) {
    if (cycles) *cycles = driver ? driver->Cycles() : 0;
    return 0;
}

std::uint32_t GetClockFrequency(std::uint64_t* hertz) {
    if (hertz) *hertz = TdSimulator::kClockFrequency;
    return 0;
}

std::uint32_t PrepareTarget() {
    return Guarded("#E1", Family::Run, true, [] { return std::uint32_t{0}; });
}

std::uint32_t BeginDownload(const char* file) {
    DbuFlushDeferredMessages();
    DbuSetDeferMessages(true);
    DbuSetDeferWarnings(true);
    return Guarded("#M3", Family::Run, false, [&] { return std::uint32_t{driver->BeginDownload(file)}; });
}

std::uint32_t CheckModule(const char* module) {
    return Guarded("#M5", Family::Run, false, [&]() -> std::uint32_t {
        const DkKernelFunctions_1* kernel = DkKernelTable();
        if (!kernel) return kFailed;
        return DbuCheckModule(DbuModuleQueries{kernel->ModuleQuery, kernel->MapName}, module,
                              driver->Options().coreName);
    });
}

std::uint32_t EndDownload(const DkLocationRecord* entry) {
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
    // A caller asking for more than were collected gets only those.
    for (std::uint32_t i = 0; i < count && i < hits.size(); ++i) handles[i] = hits[i];
    return 0;
}

// From a host thread while Go runs: only the run loop's stop flag is touched.
std::uint32_t Stop() {
    return Guarded("#E7", Family::Run, true, [] {
        driver->Stop();
        return std::uint32_t{0};
    });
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

std::uint32_t Command(const char* name, std::uint32_t word, std::uint8_t* result) {
    if (!name) return kFailed;
    // The batch debugger's cycle limit (0: none), which it could only poll for from outside.
    if (std::strcmp(name, "CycleLimit") == 0 && driver) {
        driver->SetCycleLimit(word);
        return 0;
    }
    if (std::strcmp(name, "ShowCC") != 0) return kFailed;
    // The kernel may pass no result byte.
    if (result) *result = driver && driver->ShowCycleCounter() ? 1 : 0;
    return 0;
}

std::uint32_t FindMetaData(const char* name) { return driver ? driver->FindMetaData(name) : 0; }
std::uint32_t ClearMetaData(std::uint32_t id) { return driver ? driver->ClearMetaData(id) : kFailed; }
std::uint32_t EnableMetaData(std::uint32_t id, std::uint32_t on) {
    return driver ? driver->EnableMetaData(id, on != 0) : kFailed;
}
std::uint32_t IsMetaDataEnabled(std::uint32_t id) { return driver && driver->IsMetaDataEnabled(id) ? 1 : 0; }
std::uint32_t ReadMetaData(std::uint32_t id, const DkLocationRecord* l, std::uint32_t count, std::uint8_t* out) {
    if (!driver || !l || !out) return kFailed;
    return driver->ReadMetaData(id, *l, count, out);
}
std::uint32_t HasMetaData(std::uint32_t id) { return id == 1 || id == 2 ? 1 : 0; }
// Headless: the session file's path comes from the caller instead of a file dialog.
std::uint32_t SaveMetaData(std::uint32_t id, const char* path) {
    if (!driver || !path) return kFailed;
    return driver->SaveMetaData(id, path);
}
std::uint32_t LoadMetaData(std::uint32_t id, const char* path) {
    if (!driver || !path) return kFailed;
    return driver->LoadMetaData(id, path);
}

std::uint32_t Reserved() {
    bool pending = false;
    const std::uint32_t status = TakePending(pending);
    return pending ? status : kFailed;
}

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
    table.LoadMetaData = LoadMetaData;
}

}  // namespace

// The GUI half of the library talks to the driver object directly.
TdSimulator* TdCurrentSimulator() { return driver.get(); }

ZT_MODULE_ENTRY const DbDriverFunctions_1* DriverApi_3() {
    static bool filled = false;
    if (!filled) {
        Fill();
        filled = true;
    }
    return &table;
}
