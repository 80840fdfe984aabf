/*
 * Runs the life of a client library against the kernel, from loading and registering to exit and
 * unloading, and passes requests on through the kernel's table. One state object holds the table,
 * the client handle and the plugins; while the table pointer is null, forwarding calls answer a
 * failure without touching the kernel. Shutdown takes two steps in a fixed order: DkExit ends the
 * session while the kernel is still loaded, then DkUnloadKernel drops the table and the library.
 */
#include "debugger/kit/DkKit.h"

#include <algorithm>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkClientTable.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKitState.h"

namespace {

// The option bytes a load without options uses: reset after loading, normal mode.
constexpr std::uint8_t kDefaultLoadOptions[4] = {1, 1, 0, 0};

// Fetches the table anew for each request, so a call made before DkInit or after DkUnloadKernel
// yields kDkFailed. The callable gets a reference and need not test for null.
template <typename Call>
std::uint16_t Forward(Call call) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel ? DkStatus(call(*kernel)) : kDkFailed;
}

// Made before, and so destroyed after, every other object of static storage in this library:
// modules keep subscribers in their own globals and statics, made in any order, and each
// unsubscribes from this state when it goes, also when the process ends without a DkExit.
__attribute__((init_priority(101))) DkKitState state;

}  // namespace

DkKitState& DkState() { return state; }

const DkKernelFunctions_1* DkKernelTable() { return DkState().kernelTable; }

// The copy must be complete before FreeArray releases the block. A null text returns before the
// table is used; any other text requires a loaded kernel.
std::string DkTakeKernelText(char* text) {
    if (!text) return std::string();
    std::string copy(text);
    DkKernelTable()->FreeArray(text);
    return copy;
}

std::uint32_t DkClientHandle() { return DkState().clientHandle; }

void DkSetClientIdentity(const char* name, const char* version) {
    DkState().identity = DkClientIdentity{name ? name : "", version ? version : ""};
}

DkClientIdentity DkGetClientIdentity() { return DkState().identity; }

std::uint16_t DkInit(const char* path) {
    DkKitState& kit = DkState();
    std::uint16_t status = kit.kernel.LoadAndCheck(path, DcVersionPolicy::Exact);
    if (status == kDkOk) {
        // Set before Init and RegisterClient run, so code called during either one already reaches
        // the kernel through DkKernelTable.
        kit.kernelTable = kit.kernel.table;
        status = DkStatus(kit.kernelTable->Init());
    }
    if (status == kDkOk) status = DkStatus(kit.kernelTable->RegisterClient(DkClientTable::Get(), &kit.clientHandle));
    if (status == kDkOk) return kDkOk;
    // Both pointers lead into the library, so they are cleared before it is unloaded. Whatever
    // step failed, the caller sees kDkFailed.
    kit.kernelTable = nullptr;
    kit.kernel.table = nullptr;
    kit.kernel.Unload();
    return kDkFailed;
}

// For a kernel that is already there: loads nothing, checks no version and does not call Init.
// `kernel` must not be null and must outlive its use by the kit.
std::uint16_t DkInitWithTable(const DkKernelFunctions_1* kernel) {
    DkKitState& kit = DkState();
    kit.kernel.table = kernel;
    kit.kernelTable = kernel;
    return DkStatus(kernel->RegisterClient(DkClientTable::Get(), &kit.clientHandle));
}

std::uint16_t DkUnregisterClient() {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel ? DkStatus(kernel->UnregisterClient(DkClientHandle())) : kDkFailed;
}

std::uint16_t DkLoadProcessor(const char* path) {
    return Forward([&](const DkKernelFunctions_1& k) { return k.LoadProcessor(path); });
}

std::uint16_t DkLoadDriver(const char* path) {
    return Forward([&](const DkKernelFunctions_1& k) { return k.LoadDriver(path); });
}

std::uint16_t DkStartSession(std::int32_t argc, const char* const* argv, const char* sessionText) {
    return Forward([&](const DkKernelFunctions_1& k) { return k.StartSession(argc, argv, sessionText); });
}

std::uint16_t DkSessionStarted() {
    DkZone::LoadZones();
    return kDkOk;
}

std::uint16_t DkBroadcastSessionStarted() {
    return Forward([](const DkKernelFunctions_1& k) { return k.Broadcast(kDkNotifySessionStarted); });
}

std::uint16_t DkLoadApplication(const char* path, const std::uint8_t* options) {
    std::uint8_t bytes[4];
    const std::uint8_t* from = options ? options : kDefaultLoadOptions;
    // Reads exactly four bytes, so a caller's options must have at least that many.
    std::copy(from, from + 4, bytes);
    return Forward([&](const DkKernelFunctions_1& k) { return k.LoadApplication(path, bytes); });
}

// The order matters to listeners: the first notice comes while the session is still untouched by
// the second. The result is that of the second broadcast alone.
std::uint16_t DkBroadcastSessionEnding() {
    Forward([](const DkKernelFunctions_1& k) { return k.Broadcast(kDkNotifySessionAboutToEnd); });
    return Forward([](const DkKernelFunctions_1& k) { return k.Broadcast(kDkNotifySessionEnding); });
}

std::uint16_t DkBroadcastTargetUpdate() {
    return Forward([](const DkKernelFunctions_1& k) { return k.Broadcast(kDkNotifyTargetUpdate); });
}

std::uint32_t DkGetClientIdentities(std::vector<DkClientIdentity>& identities, std::uint32_t maximum) {
    identities.clear();
    if (!DkKernelTable()) return 0;
    std::vector<DkClientIdentity> records(maximum);
    const std::uint32_t count = DkKernelTable()->GetClientIdentities(records.data(), maximum);
    // The kernel may report more clients than fit. With a maximum of 4 and a count of 6, four
    // records are kept; with a count of 2, two.
    identities.assign(records.begin(), records.begin() + std::min(count, maximum));
    return static_cast<std::uint32_t>(identities.size());
}

std::uint16_t DkLoadPlugin(const char* path) {
    // Owned locally until Init has succeeded, so an early return destroys the plugin and the map
    // holds none that failed.
    auto plugin = std::make_unique<DkPlugin>();
    std::uint16_t status = plugin->LoadAndCheck(path, DcVersionPolicy::AcceptOlderMajor);
    if (status == kDkOk && !DkKernelTable()) status = kDkFailed;
    if (status == kDkOk) status = DkStatus(static_cast<std::uint32_t>(plugin->table->Init(DkKernelTable())));
    if (status != kDkOk) return status;
    DkState().plugins[path] = std::move(plugin);
    return kDkOk;
}

std::uint16_t DkUnloadPlugin(const char* path) {
    auto& plugins = DkState().plugins;
    auto it = plugins.find(path ? path : "");
    if (it == plugins.end()) return kDkFailed;
    // Has to precede the erase, which destroys the object that holds the table.
    it->second->table->Exit();
    plugins.erase(it);
    return kDkOk;
}

bool DkIsPluginLoaded(const std::string& path) { return DkState().plugins.count(path) != 0; }

// Without a kernel there is nothing to do, and that counts as success. Plugins leave before
// EndSession so that their Exit can still use a running session. The table pointer stays set until
// DkUnloadKernel.
std::uint16_t DkExit() {
    DkKitState& kit = DkState();
    if (!kit.kernelTable) return kDkOk;
    // Waits at most five seconds; shutdown goes on even if the target has not stopped.
    DkStopSynchronous(5);
    kit.kernelTable->Broadcast(kDkNotifyKitExit);
    DkZone::ClearZones();
    for (auto& [path, plugin] : kit.plugins) plugin->table->Exit();
    kit.plugins.clear();
    kit.kernelTable->EndSession();
    return kDkOk;
}

std::uint16_t DkUnloadKernel() {
    DkKitState& kit = DkState();
    // EndSession has joined the kernel's threads: no stopper left behind can be called now.
    kit.abandonedStoppers.clear();
    kit.kernelTable = nullptr;
    kit.kernel.table = nullptr;
    kit.kernel.Unload();
    return kDkOk;
}

// Answers 0 without a kernel, which a caller cannot tell from a 0 given by the kernel itself.
std::uint32_t DkKernel::FindMetaData(const char* name) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel ? kernel->FindMetaData(name) : 0;
}

std::uint16_t DkKernel::ClearMetaData(std::uint32_t id) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    // The metadata calls that return a status give 0xffff when no kernel is loaded, where Forward
    // gives kDkFailed.
    return kernel ? DkStatus(kernel->ClearMetaData(id)) : 0xffff;
}

std::uint16_t DkKernel::EnableMetaData(std::uint32_t id, bool on) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel ? DkStatus(kernel->EnableMetaData(id, on ? 1 : 0)) : 0xffff;
}

bool DkKernel::IsMetaDataEnabled(std::uint32_t id) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    // False can mean disabled or no kernel; the null test comes first and keeps the call from
    // being made.
    return kernel && kernel->IsMetaDataEnabled(id) != 0;
}

bool DkKernel::HasMetaData(std::uint32_t id) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel && kernel->HasMetaData(id) != 0;
}

std::uint16_t DkKernel::SaveMetaData(std::uint32_t id, const char* path) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel ? DkStatus(kernel->SaveMetaData(id, path)) : 0xffff;
}

std::uint16_t DkKernel::LoadMetaData(std::uint32_t id, const char* path) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel ? DkStatus(kernel->LoadMetaData(id, path)) : 0xffff;
}

std::uint16_t DkKernel::ReadMetaData(std::uint32_t id, const DkLocationRecord& location, std::uint32_t length,
                                     std::uint8_t* values) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel ? DkStatus(kernel->ReadMetaData(id, &location, length, values)) : 0xffff;
}
