// The kernel library's one entry and the slots of its function table: binding of the processor
// descriptor and the driver, clients and their hooks, notifications and the log, the session
// life cycle, execution requests on the kernel thread, and the target services that go to the
// processor descriptor and the driver. Families not built yet answer the failure status.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "debugger/kernel/core/DxExecution.h"
#include "debugger/kernel/core/DxStepAlgorithm.h"
#include "debugger/kernel/core/KrMessages.h"
#include "debugger/kernel/core/KrModelBridge.h"
#include "debugger/kernel/core/KrSession.h"
#include "debugger/kernel/core/KrSlots.h"
#include "debugger/kernel/expr/DeKernelSession.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/macro/DeBuiltins.h"
#include "debugger/kernel/macro/DeMacroFiles.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuSourceResolver.h"
#include "debugger/kit/DkLog.h"
#include "platform/ModuleExport.h"

namespace {

constexpr std::uint32_t kFailed = kDkFailed;
// A driver status on which a load ends without a message.
constexpr std::uint16_t kDkNoMessage = 0xfffd;
constexpr std::uint32_t kDkLogErrorSeverity = 3;

std::uint32_t Fail() { return kFailed; }

// Declared ahead because Bind hands the table to a library's Init, while the table itself is
// defined further down.
const DkKernelFunctions_1* KernelTable();

// Null while no processor is bound. The lookup is repeated on each call instead of being cached,
// because Bind and EndSession can replace or drop the binding between calls.
const DbProcFunctions_1* Proc() {
    const auto& p = KrState().processor;
    return p ? p->table : nullptr;
}
const DbDriverFunctions_1* Driver() {
    const auto& d = KrState().driver;
    return d ? d->table : nullptr;
}

void PreExecution() { KrPreExecution(); }

// The old library is ended and dropped before the new one is even tried, so a failed load leaves
// the slot empty and does not bring the earlier library back. The caller gets the status of the
// first step that failed, load check or Init.
template <typename Binding>
std::uint32_t Bind(std::unique_ptr<Binding>& slot, const char* path) {
    // A library bound before is ended first: its client goes with it.
    if (slot) {
        // The table belongs to the library that the binding's destructor unloads, so EndSession
        // has to be called before the reset.
        slot->table->EndSession();
        slot.reset();
    }
    auto binding = std::make_unique<Binding>();
    std::uint16_t status = binding->LoadAndCheck(path, DcVersionPolicy::AcceptOlderMajor);
    // Installed before its init runs: the library registers its client from there.
    slot = std::move(binding);
    // Init is reached only when the version check passed. The library may call back into the
    // kernel table from inside it, for example RegisterClient, and Proc() or Driver() already
    // return its table by then.
    if (status == kDkOk) status = DkStatus(slot->table->Init(KernelTable()));
    if (status != kDkOk) slot.reset();  // the binding's destructor unloads the library
    return status;
}

// Client ids are handed out from 0 upwards after this call.
std::uint32_t Init() {
    // The binder's version refusals reach the clients' debug logs too.
    DkSetLogSink([](std::uint32_t severity, const char* text) { KrLog(severity, text); });
    KrState().nextClientId = 0;
    return 0;
}

std::uint32_t LoadProcessor(const char* path) { return Bind(KrState().processor, path); }
std::uint32_t LoadDriver(const char* path) { return Bind(KrState().driver, path); }

// Ids are given in rising order and stay unused after a client leaves, until Init restarts the
// count. Both pointers are required, and a refused call uses up no id.
std::uint32_t RegisterClient(const DkClientFunctions_1* table, std::uint32_t* id) {
    if (!table || !id) return kFailed;
    KrSession& s = KrState();
    const std::uint32_t assigned = s.nextClientId++;
    s.clients[assigned] = table;
    *id = assigned;
    // Called last, so a client that calls back into the kernel from here is already in the client
    // map and has its id.
    table->RegisterMacroFunctions();
    return 0;
}

// Hooks remember the client's table pointer and not its id, so that pointer is the match. A
// cleared hook counts as not installed, and another client can then register for it.
void DropHooksOf(const DkClientFunctions_1* client) {
    KrSession& s = KrState();
    for (KrHook* hook : {&s.aliasResolver, &s.pathExpander, &s.symbolResolver})
        if (hook->client == client) *hook = KrHook{};
}

std::uint32_t UnregisterClient(std::uint32_t id) {
    KrSession& s = KrState();
    auto it = s.clients.find(id);
    if (it == s.clients.end()) return kFailed;
    // The pointer is copied out because the erase below invalidates the iterator, while the
    // clean-up after it still needs the client.
    const DkClientFunctions_1* client = it->second;
    // The client withdraws its macro functions while it is still registered; only then does its
    // entry go.
    client->UnregisterMacroFunctions();
    s.clients.erase(it);
    DxForgetClient(id);
    // A hook of a client that is gone would call into a library that may be unloaded next.
    DropHooksOf(client);
    KrForgetTaskProvider(client);
    KrForgetBreakCategoriesOf(client);
    return 0;
}

// Returns the number of records written, not the number of clients: with three clients and a
// capacity of 2 it fills two records and returns 2. A null array gives 0.
std::uint32_t GetClientIdentities(DkClientIdentity* records, std::uint32_t capacity) {
    std::uint32_t n = 0;
    for (const auto& [id, client] : KrState().clients) {
        if (n >= capacity || !records) break;
        records[n++] = client->GetIdentity();
    }
    return n;
}

// The first registration wins, and later ones are ignored until the hook is unregistered or its
// client leaves. An unknown id leaves the hook not installed, so it stays free for the next
// caller. The handle is passed back to the client on every call of the hook.
void RegisterHook(KrHook& hook, std::uint32_t id, void* handle) {
    if (hook.installed) return;
    auto it = KrState().clients.find(id);
    hook.client = it == KrState().clients.end() ? nullptr : it->second;
    hook.handle = handle;
    hook.installed = hook.client != nullptr;
}

// Copies what fits, always terminated, and returns 1 only when the whole text fitted. With outSize
// 4, "abc" is copied whole and gives 1, while "abcd" is cut to "abc" and gives 0. The zero-size
// check also keeps outSize - 1 from wrapping round.
std::uint8_t CopyOut(const char* text, char* out, std::uint32_t outSize) {
    if (!out || outSize == 0) return 0;
    const std::size_t n = std::min<std::size_t>(std::strlen(text), outSize - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
    return static_cast<std::size_t>(std::strlen(text)) < outSize;
}

// Returns 1 only when the hook expanded the path and the result fitted. Without a hook, or when
// the hook declines, the caller still gets the path as it was given, with 0 as the result. A null
// path leaves the output untouched.
std::uint8_t ExpandPath(const char* path, char* out, std::uint32_t outSize) {
    const KrHook& hook = KrState().pathExpander;
    if (!path) return 0;
    if (hook.installed) {
        // Zeroed, so a hook that reports success without writing anything yields an empty string.
        // The hook sees a limit of 260 bytes, whatever the size of the caller's buffer.
        char buffer[260] = {};
        if (hook.client->ExpandPath(hook.handle, path, buffer, sizeof buffer)) return CopyOut(buffer, out, outSize);
    }
    CopyOut(path, out, outSize);
    return 0;
}

// Same results as ExpandPath, but the hook is also given a base, with a null base passed as an
// empty string. The fallback copies the path alone and does not join it to the base.
std::uint8_t ExpandPathRelative(const char* path, const char* base, char* out, std::uint32_t outSize) {
    const KrHook& hook = KrState().pathExpander;
    if (!path) return 0;
    if (hook.installed) {
        char buffer[260] = {};
        if (hook.client->ExpandPathRelative(hook.handle, path, base ? base : "", buffer, sizeof buffer))
            return CopyOut(buffer, out, outSize);
    }
    CopyOut(path, out, outSize);
    return 0;
}

// What the debug-information model asks of the target and of the kernel: the bound libraries'
// own tables, and the kernel's log, notifications and execution state.
KrModelAccess ModelAccess() {
    KrModelAccess a{};
    // These are plain pointers into the bound libraries, taken once at session start. That is why
    // EndSession unbinds the model before it drops either library.
    a.driverTable = Driver();
    a.processorTable = Proc();
    a.log = [](int severity, const char* text) { KrLog(static_cast<std::uint32_t>(severity), text ? text : ""); };
    a.broadcast = [](int code) { KrBroadcast(static_cast<std::uint32_t>(code)); };
    a.targetStopped = [] { return !DxIsExecuting(); };
    a.beforeTargetWrite = [] { PreExecution(); };
    // Only a false flag causes a flush; a true one is ignored here.
    a.memoryChanged = [](bool flag) {
        if (!flag) KrFlush(false);
    };
    a.resolveSymbol = [](const char* name, const void* const* candidates, std::uint32_t count) -> std::int32_t {
        const KrHook& hook = KrState().symbolResolver;
        // -1 tells the model that no client made a choice.
        if (!hook.installed) return -1;
        // The kernel hands its own symbols out as the handles its clients hold.
        auto* const* symbols = reinterpret_cast<DkSymbolHandle* const*>(const_cast<void* const*>(candidates));
        return hook.client->ResolveSymbol(hook.handle, name ? name : "", count, symbols);
    };
    return a;
}

// A set-up hook of the loaded macro files: one that fails is a warning, the work goes on.
void RunSetupMacro(const char* name) {
    if (DeRunMacroFunction(name, DuContext::Current()) != 0) KrLog(kDkLogWarning, KrMessage(kKrMacroFailed, {name}));
}

// Ends a load: the hold taken at its start is released with a refresh.
std::uint32_t EndLoad(std::uint32_t status) {
    // The status passes through unchanged, so that every exit of LoadApplication after its hold
    // can be written as a return of this call.
    KrRelease(true);
    return status;
}

// A flash-mode hook ends the load when it fails, with its own status.
std::uint16_t RunFlashMacro(const char* name, std::uint32_t severity) {
    const std::uint16_t status = DeRunMacroFunction(name, DuContext::Current());
    if (status != kDkOk) KrLog(severity, KrMessage(kKrMacroFailed, {name}));
    return status;
}

// Options: reset after loading, normal mode (0: flash mode), loader image, reader flag. In
// flash mode the flash hooks stand for the normal ones and a failing hook ends the load.
std::uint32_t LoadApplication(const char* path, const std::uint8_t* options) {
    // Checked before the hold is taken, so this exit has nothing to release.
    if (!Proc() || !Driver() || !path) return kFailed;
    // Null options mean reset, normal mode, no loader image and no reader flag. That load runs
    // execUserPreload, reads the debug information, resets the target, runs execUserReset,
    // broadcasts kDkNotifyLoaded and runs execUserSetup. Options of 0, 0, 1, 0 run
    // execUserFlashInit, read the debug information and broadcast kDkNotifyLoadedFlagged, with no
    // reset and no further hook.
    const std::uint8_t reset = options ? options[0] : 1;
    const bool normal = options ? options[1] != 0 : true;
    const std::uint8_t loaderImage = options ? options[2] : 0;
    const std::uint8_t readerFlag = options ? options[3] : 0;
    const std::string name = path;
    // Logs the failure and releases the hold, so it may be used only after KrHold. Exits that must
    // stay without this message call EndLoad directly.
    const auto fail = [&](std::uint32_t status) {
        KrLog(kDkLogErrorSeverity, KrMessage(loaderImage ? kKrLoaderFailed : kKrLoadFailed, {name}));
        return EndLoad(status);
    };
    KrHold();
    // Opened before the driver is asked to prepare, so a missing file fails the load without
    // touching the target. The same stream is later read for the debug information.
    std::ifstream file(name, std::ios::binary);
    if (!file) return fail(kFailed);
    DeApplicationLoadStarts();
    std::uint16_t status = DkStatus(Driver()->PrepareTarget());
    if (status == kDkNoMessage) return EndLoad(status);
    if (status != kDkOk) return fail(status);
    KrBroadcast(kDkNotifyLoadStarting);
    // In normal mode a failing hook only logs a warning. In flash mode its status becomes the
    // result of the load, and RunFlashMacro has already logged it, so fail is not used.
    if (normal) {
        RunSetupMacro("execUserPreload");
    } else if ((status = RunFlashMacro("execUserFlashInit", kDkLogWarning)) != kDkOk) {
        return EndLoad(status);
    }
    status = static_cast<std::uint16_t>(KrLoadDebugInfo(name, file, readerFlag));
    if (status == kDkNoMessage) return EndLoad(status);
    if (status != kDkOk) return fail(status);
    // The evaluator's caches name the replaced debug information: they go whatever follows.
    DeApplicationLoadDone();
    KrLog(1, KrMessage(kKrLoaded, {name}));
    SetApplicationDirectory(name);
    if (reset) {
        // A failure from here on ends the load with the new debug information already in place and
        // the evaluator's caches dropped; neither is undone.
        status = KrMapDriverStatus(Driver()->Reset());
        if (status == kDkNoMessage) return EndLoad(status);
        if (status != kDkOk) return fail(status);
        KrLog(1, KrMessage(kKrTargetReset));
    }
    if (reset) {
        // The reset hooks run only when the target was really reset. With the reset option at 0,
        // normal mode goes straight to the broadcast and execUserSetup.
        if (normal) {
            DeSetApplicationLoaded(true);
            RunSetupMacro("execUserReset");
        } else if ((status = RunFlashMacro("execUserFlashReset", kDkLogErrorSeverity)) != kDkOk) {
            return EndLoad(status);
        }
    }
    // Sent before execUserSetup and while the hold is still on; EndLoad releases it afterwards.
    KrBroadcast(loaderImage ? kDkNotifyLoadedFlagged : kDkNotifyLoaded);
    if (normal) RunSetupMacro("execUserSetup");
    return EndLoad(0);
}

// Needs both libraries bound. The two are configured before either is started, the processor first
// each time, and the first failure skips the remaining calls. The kernel thread starts last, once
// the model and the evaluator are bound, and its status is the result.
std::uint32_t StartSession(std::int32_t argc, const char* const* argv, const char* text) {
    KrSession& s = KrState();
    // Nothing to start without both libraries.
    if (!Proc() || !Driver()) return kFailed;
    // The text is copied, so the caller's buffer need not outlive the call. The separate flag lets
    // GetSessionText tell an empty text from none at all.
    if (text) {
        s.sessionTextGiven = true;
        s.sessionText = text;
    }
    std::uint16_t status = DkStatus(Proc()->Configure(argc, argv));
    if (status == kDkOk) status = DkStatus(Driver()->Configure(argc, argv));
    if (status == kDkOk) status = DkStatus(Proc()->StartSession());
    if (status == kDkOk) status = DkStatus(Driver()->StartSession());
    if (status != kDkOk) return status;
    KrBindModel(ModelAccess());
    DeBindSession(Proc());
    DeRegisterBuiltins();
    // A copy, because a client called in the loop may register or unregister clients, which would
    // change the map being walked. Clients that registered before the session are asked a second
    // time here, after the built-in functions.
    const auto clients = s.clients;
    for (const auto& [id, client] : clients) client->RegisterMacroFunctions();
    return DxStartKernelThread();
}

// Takes things down in the reverse of the start: thread, evaluator, model, driver, then processor.
// The evaluator and the model hold pointers to the library tables, so they must be unbound before
// the libraries are unloaded. With nothing bound the library steps are skipped.
std::uint32_t EndSession() {
    KrSession& s = KrState();
    // The thread calls into the driver: it is joined before any library goes.
    DxStopKernelThread();
    DeUnbindSession();
    KrUnbindModel();
    if (s.driver) {
        // Called through the table while the library is still loaded; the reset after it unloads
        // the library.
        s.driver->table->EndSession();
        s.driver.reset();
    }
    if (s.processor) {
        s.processor->table->EndSession();
        s.processor.reset();
    }
    return 0;
}

std::uint32_t Broadcast(std::uint32_t code) {
    // The user's exit macro runs before the clients hear that the session is ending, while the
    // evaluator it needs is still bound.
    if (code == kDkNotifySessionEnding) RunSetupMacro("execUserExit");
    KrBroadcast(code);
    return 0;
}

// A failed reset returns the driver's status before the log line, the macro and the broadcast, so
// clients are told only of resets that took place.
std::uint32_t Reset() {
    if (!Driver()) return kFailed;
    PreExecution();
    const std::uint16_t status = DxResetTarget(0, nullptr);
    if (status != kDkOk) return status;
    // The analysis was made for the state before the reset, so it is dropped before execUserReset
    // can run and ask for it.
    DxInvalidateGlobalAnalysis();
    KrLog(1, KrMessage(kKrTargetReset));
    RunSetupMacro("execUserReset");
    KrBroadcast(kDkNotifyReset);
    return 0;
}

// This and the following services forward to the processor library. Without one, counts and
// yes-or-no questions answer 0, and calls that fill a record or a text answer kDkFailed, so a
// caller can tell no result from an empty one.
std::uint32_t GetZoneCount() { return Proc() ? Proc()->GetZoneCount() : 0; }
std::uint32_t GetZoneInfo(std::uint32_t index, DkZoneInfo* info) {
    return Proc() ? Proc()->GetZoneInfo(index, info) : kFailed;
}
std::uint32_t GetRegisterCount() { return Proc() ? Proc()->GetRegisterCount() : 0; }
std::uint32_t GetRegisterInfo(std::uint32_t index, DkRegisterInfo* info) {
    return Proc() ? Proc()->GetRegisterInfo(index, info) : kFailed;
}
std::uint32_t FindRegisterByName(const char* name, DkRegisterInfo* info, std::uint32_t listedOnly) {
    return Proc() ? Proc()->FindRegisterByName(name, info, listedOnly) : kFailed;
}
std::uint32_t FindRegisterByLocation(const DkLocationRecord* location, DkRegisterInfo* info) {
    return Proc() ? Proc()->FindRegisterByLocation(location, info) : kFailed;
}
std::uint32_t IsValidLocation(const DkLocationRecord* l) { return Proc() ? Proc()->IsValidLocation(l) : 0; }
std::uint32_t IsSameLocation(const DkLocationRecord* a, const DkLocationRecord* b) {
    return Proc() ? Proc()->IsSameLocation(a, b) : 0;
}
std::uint32_t IsLocationBefore(const DkLocationRecord* a, const DkLocationRecord* b) {
    return Proc() ? Proc()->IsLocationBefore(a, b) : 0;
}
std::uint32_t FormatLocation(const DkLocationRecord* l, char* text, std::uint32_t size) {
    return Proc() ? Proc()->FormatLocation(l, 0, text, size) : kFailed;
}

// Non-zero takes a hold, zero releases one with a refresh, as the end of a load does.
void HoldNotifications(std::int32_t hold) {
    if (hold) KrHold();
    else KrRelease(true);
}
void FlushNotifications(std::int32_t force) { KrFlush(force != 0); }

// Slot names a member of the processor's table that is itself a function pointer, so each access
// width gets its own function with the exact signature its kernel slot needs. TypedRead for
// ReadMemory16 looks up the bound processor and calls that entry with the arguments unchanged. The
// library is looked up at call time, so the kernel table stays valid when another processor is
// loaded.
template <std::uint32_t (*DbProcFunctions_1::*Slot)(void*, const DkLocationRecord*, std::uint32_t, void*, std::uint32_t,
                                                    std::uint8_t*)>
std::uint32_t TypedRead(void* remapper, const DkLocationRecord* location, std::uint32_t count, void* buffer,
                        std::uint32_t width, std::uint8_t* status) {
    return Proc() ? (Proc()->*Slot)(remapper, location, count, buffer, width, status) : kFailed;
}
template <std::uint32_t (*DbProcFunctions_1::*Slot)(void*, const DkLocationRecord*, std::uint32_t, const void*,
                                                    std::uint32_t, std::uint8_t*)>
std::uint32_t TypedWrite(void* remapper, const DkLocationRecord* location, std::uint32_t count, const void* data,
                         std::uint32_t width, std::uint8_t* status) {
    return Proc() ? (Proc()->*Slot)(remapper, location, count, data, width, status) : kFailed;
}

std::uint32_t DisassembleRange(const DkLocationRecord* location, void* context, const DbDisassemblyLayout* layout,
                               char* text, std::uint32_t size, DkLocationRecord* next) {
    return Proc() ? Proc()->DisassembleRange(location, context, layout, text, size, next) : kFailed;
}
std::uint32_t DisassembleInstruction(const DkLocationRecord* location, void* context, const DbDisassemblyLayout* layout,
                                     char* text, std::uint32_t size, DkLocationRecord* next) {
    return Proc() ? Proc()->DisassembleInstruction(location, context, layout, text, size, next) : kFailed;
}

void Log(std::uint32_t severity, const char* text) { KrLog(severity, text ? text : ""); }

// Libraries and clients keep this address, so the one table is filled in place and never replaced.
DkKernelFunctions_1 table;

void Fill() {
    auto** slots = reinterpret_cast<DkKernelSlot*>(&table);
    // Has to come first, since it overwrites the whole table. The assignments and KrFill calls
    // after it replace the default slot by slot, and where two set the same slot the later one
    // wins.
    for (int i = 0; i < kDkKernelSlotCount; ++i) slots[i] = Fail;
    table.GetVersionMajor = [] { return kDkKernelMajor; };
    table.GetVersionMinor = [] { return kDkKernelMinor; };
    table.Init = Init;
    table.LoadProcessor = LoadProcessor;
    table.LoadDriver = LoadDriver;
    table.StartSession = StartSession;
    table.EndSession = EndSession;
    table.RegisterClient = RegisterClient;
    table.UnregisterClient = UnregisterClient;
    table.GetClientIdentities = GetClientIdentities;
    table.RegisterAliasResolver = [](std::uint32_t id, void* h) { RegisterHook(KrState().aliasResolver, id, h); };
    table.UnregisterAliasResolver = [] { KrState().aliasResolver = KrHook{}; return std::uint32_t{0}; };
    table.RegisterPathExpander = [](std::uint32_t id, void* h) { RegisterHook(KrState().pathExpander, id, h); };
    table.UnregisterPathExpander = [] { KrState().pathExpander = KrHook{}; return std::uint32_t{0}; };
    table.RegisterSymbolResolver = [](std::uint32_t id, void* h) { RegisterHook(KrState().symbolResolver, id, h); };
    table.UnregisterSymbolResolver = [] { KrState().symbolResolver = KrHook{}; return std::uint32_t{0}; };
    table.ExpandPath = ExpandPath;
    table.ExpandPathRelative = ExpandPathRelative;
    table.Broadcast = Broadcast;
    // Arrays handed out for release through this slot must come from malloc or its relatives.
    // Freeing them here keeps allocation and release in the kernel's own C runtime. Null is
    // allowed.
    table.FreeArray = [](void* array) { std::free(array); };
    KrFillExecutionSlots(table);
    KrFillContextSlots(table);
    KrFillStatementSlots(table);
    KrFillImageSlots(table);
    KrFillTaskSlots(table);
    KrFillTargetSlots(table);
    KrFillSymbolSlots(table);
    KrFillExprSlots(table);
    KrFillTypeSlots(table);
    KrFillUleSlots(table);
    KrFillBreakpointSlots(table);
    // Null when no text was ever given. Otherwise the pointer leads into the session's own string
    // and holds only until that text is set again.
    table.GetSessionText = [] { return KrState().sessionTextGiven ? KrState().sessionText.c_str() : nullptr; };
    table.Reset = Reset;
    table.LoadApplication = LoadApplication;
    table.GetZoneCount = GetZoneCount;
    table.GetZoneInfo = GetZoneInfo;
    table.GetRegisterCount = GetRegisterCount;
    table.GetRegisterInfo = GetRegisterInfo;
    table.FindRegisterByName = FindRegisterByName;
    table.FindRegisterByLocation = FindRegisterByLocation;
    table.IsValidLocation = IsValidLocation;
    table.IsSameLocation = IsSameLocation;
    table.IsLocationBefore = IsLocationBefore;
    table.FormatLocation = FormatLocation;
    table.HoldNotifications = HoldNotifications;
    table.FlushNotifications = FlushNotifications;
    table.ReadMemory8 = TypedRead<&DbProcFunctions_1::ReadMemory8>;
    table.ReadMemory16 = TypedRead<&DbProcFunctions_1::ReadMemory16>;
    table.ReadMemory32 = TypedRead<&DbProcFunctions_1::ReadMemory32>;
    table.ReadMemory64 = TypedRead<&DbProcFunctions_1::ReadMemory64>;
    table.WriteMemory8 = TypedWrite<&DbProcFunctions_1::WriteMemory8>;
    table.WriteMemory16 = TypedWrite<&DbProcFunctions_1::WriteMemory16>;
    table.WriteMemory32 = TypedWrite<&DbProcFunctions_1::WriteMemory32>;
    table.WriteMemory64 = TypedWrite<&DbProcFunctions_1::WriteMemory64>;
    table.DisassembleRange = DisassembleRange;
    table.DisassembleInstruction = DisassembleInstruction;
    table.Log = Log;
}

const DkKernelFunctions_1* KernelTable() { return &table; }

}  // namespace

// The first call fills the table and later calls return the same address, so slots are not
// rewritten under clients already using them. LoadProcessor and the other services are reached
// through this table, so it is complete before a library's Init receives it.
ZT_MODULE_ENTRY const DkKernelFunctions_1* KernelApi_3() {
    static bool filled = false;
    if (!filled) {
        Fill();
        filled = true;
    }
    return &table;
}
