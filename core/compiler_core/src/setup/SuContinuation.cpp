/*
 * Each link passes its subsystem the next link, so the subsystem decides when the chain goes on.
 */
#include "core/compiler_core/src/setup/SuContinuation.h"

#include "core/compiler_core/src/setup/SuSubSystem.h"

void SuSetupContinuation::Run() { subsystem_.Setup(setup_, next_); }

void SuTargetSetupContinuation::Run() { subsystem_.Setup(setup_, next_); }
