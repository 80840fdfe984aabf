/*
 * Orders the steps that build and tear down the evaluator's state around a processor and an
 * application load.
 */
#include "debugger/kernel/expr/DeKernelSession.h"

#include "debugger/kernel/expr/DeEvalScope.h"
#include "debugger/kernel/expr/DeMacroSymbols.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/SsProxyType.h"
#include "debugger/kernel/model/DuZones.h"

void DeBindSession(const DbProcFunctions_1* processor) {
    SsBindProxyProcessor(processor);
    // Zone names in memory functions and location expressions are the processor's.
    LoadZones();
    // Literal nodes keep a parsed value only while this flag is set, so it is cleared before the
    // state is made.
    DeSetApplicationLoaded(false);
    DeStartSession();
}

void DeApplicationLoadStarts() { DeSetApplicationLoaded(false); }

void DeApplicationLoadDone() { DeStartSession(); }

void DeUnbindSession() {
    DeClearMacroSymbols();
    DeEndSession();
    DeSetApplicationLoaded(false);
    SsBindProxyProcessor(nullptr);
}
