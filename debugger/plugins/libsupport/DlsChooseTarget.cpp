/*
 * Prefers the breakpoint in __DebugBreak and falls back to TargetSupport when Init fails; the
 * caller owns the object returned.
 */
#include "debugger/plugins/libsupport/DlsDebugBreak.h"
#include "debugger/plugins/libsupport/DlsTarget.h"
#include "debugger/plugins/libsupport/TargetSupport.h"

DlsTarget* DlsChooseTarget(DlsGeneric& host, std::unique_ptr<DlsRequestReader> reader,
                           std::unique_ptr<DlsDebugFuncs> (*funcs)(DlsGeneric& host)) {
    auto debugBreak = std::make_unique<DlsDebugBreakSupport>(std::move(reader), funcs);
    if (debugBreak->Init(host)) return debugBreak.release();
    // Takes down what the failed Init built before the fallback starts on the same host.
    debugBreak->Shutdown();
    auto* labels = new TargetSupport;
    labels->Init(host);
    return labels;
}
