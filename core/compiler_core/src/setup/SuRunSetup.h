#pragma once
#include "core/compiler_core/src/setup/SuSubSystem.h"

// Runs the set-up of all option subsystems: registers the set-up's messages, reads the command
// line with its option files, chains the subsystems (message console, front end, optimizer,
// back end, output generator, target) around the one parse, dumps the diagnostic tables when
// asked and deletes the stale outputs of this run. False when the set-up failed; its messages
// have been issued then.
bool SuRunSetup(int argc, char** argv, SuTargetSetupFactory targetFactory, const SuSubSystemFactory* factories,
                int factoryCount);
bool SuSetupCommandLine(int argc, char** argv, SuTargetSetupFactory targetFactory,
                        const SuSubSystemFactory* factories, int factoryCount);

// Whether the last set-up ran to its end.
bool SuSetupSucceeded();
