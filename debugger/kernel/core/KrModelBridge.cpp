/*
 * Connects the debug-information model to the kernel for the length of a session. Binding keeps a
 * copy of the kernel's hooks, wraps them in the service table the model calls, and then sets up
 * the model's parts in order; unbinding takes them down again. The bound flag guards both
 * unbinding and the loading of debug information.
 */
#include "debugger/kernel/core/KrModelBridge.h"

#include "debugger/kernel/core/DxStepAlgorithm.h"
#include "debugger/kernel/expr/DeExprException.h"
#include "debugger/kernel/expr/DuValueTypes.h"
#include "debugger/kernel/expr/SsProxyType.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuZones.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/readers/DuReaderTable.h"

namespace {

KrModelAccess modelAccess;
DuKernelServices services{};
bool bound = false;

void Fill() {
    // The services read `modelAccess` when they are called. Only resolveSymbol is tested for null,
    // so a caller of KrBindModel must supply the other hooks.
    services.Log = [](int severity, const char* text) { modelAccess.log(severity, text); };
    services.Broadcast = [](int code) { modelAccess.broadcast(code); };
    services.TargetStopped = [] { return modelAccess.targetStopped(); };
    services.BeforeTargetWrite = [] { modelAccess.beforeTargetWrite(); };
    services.MemoryChanged = [](bool flag) { modelAccess.memoryChanged(flag); };
    services.ResolveAlias = [](const char*, char*) { return false; };
    // The evaluator's value types; a type it has no value type for (a pointer without a memory
    // attribute) answers none, as an unmapped type does.
    services.ProxyType = [](DbTargetType* type) -> const SsAbstractType* { return type ? SsProxyTypeFor(type) : nullptr; };
    services.SymbolValueType = [](const dbginfo::PaType& type) -> const SsAbstractType* {
        // Goes through TargetType, so a type whose evaluation throws DeExprException answers null
        // here too.
        DbTargetType* target = services.TargetType(type);
        return target ? SsProxyTypeFor(target) : nullptr;
    };
    services.TargetType = [](const dbginfo::PaType& type) -> DbTargetType* {
        try {
            return DuSymbolValueType(type);
        } catch (const DeExprException&) {
            return nullptr;
        }
    };
    // An answer outside the candidates takes none of them.
    services.ResolveSymbol = [](const char* name, const DuSymbol* const* candidates, std::uint32_t count) -> const DuSymbol* {
        // Without a resolver or candidates the name stays unresolved.
        if (!modelAccess.resolveSymbol || !candidates || count == 0) return nullptr;
        const std::int32_t chosen =
            modelAccess.resolveSymbol(name, reinterpret_cast<const void* const*>(candidates), count);
        // With three candidates, 0 to 2 are accepted; 3 or -1 gives null.
        return chosen >= 0 && static_cast<std::uint32_t>(chosen) < count ? candidates[chosen] : nullptr;
    };
    services.TypeDisplayClass = [](const dbginfo::PaType&) { return std::int32_t{0}; };
    services.FormatValue = [](const DuValue&) { return std::string(); };
}

}  // namespace

void KrBindModel(const KrModelAccess& given) {
    modelAccess = given;
    Fill();
    DuBindTargetTables(static_cast<const DuDriverTable*>(given.driverTable),
                       static_cast<const DuProcessorTable*>(given.processorTable), &services);
    // Location arithmetic and the zone names of expressions and macros need the processor's zones.
    LoadZones();
    DuInstallReaderTable();
    InitDebugInfo();
    InitContexts();
    DxInstallStepAnalysis();
    // Set last, so KrLoadDebugInfo refuses until every step above has finished.
    bound = true;
}

void KrUnbindModel() {
    if (!bound) return;
    // Contexts and debug information go while the target tables are still bound; a second call
    // returns at the guard above.
    FreeContexts();
    FreeDebugInfo();
    DuBindTargetTables(nullptr, nullptr, nullptr);
    bound = false;
}

bool KrModelBound() { return bound; }

std::int16_t KrLoadDebugInfo(const std::string& path, std::istream& stream, std::uint8_t readerFlag) {
    if (!bound) return -1;
    return LoadDebugInfo(path, stream, readerFlag);
}
