#pragma once
#include "core/compiler_core/src/setup/SuSubSystem.h"

// The compiler's spine between the process entry and the exit code.

// The guarded entry: installs the allocation-failure handler, creates the console, runs the
// driver inside a handler for every exception and then makes the report that a handler
// recorded as due. Exit codes: 0 success, 1 counted warnings, 2 errors or a failed set-up,
// 3 internal error, out of memory or an unexpected exception.
int SuMain(int argc, char** argv, SuTargetSetupFactory targetFactory);

using SuDeferredReporter = void (*)();

// The unguarded run: IDE switch, set-up, compilation, summary and end handles.
int SuDriver(int argc, char** argv, SuTargetSetupFactory targetFactory, SuDeferredReporter& reporter);

// One compilation of the translation unit by the front end and, through the back-end entry
// hook, the back end. Always 0: the console's summary decides the result.
int SuCompile();

// The back-end entry hook through which SuCompile runs the back end over the translated unit.
using SuBackEndEntry = void (*)();
void SuSetBackEndEntry(SuBackEndEntry entry);

// Makes every failed allocation by new throw MsConsole::BadAlloc.
void SuInstallNewHandler();
void SuReportUnexpectedException();
void SuReportOutOfMemory();
