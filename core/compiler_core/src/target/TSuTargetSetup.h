#pragma once
#include "core/compiler_core/src/setup/SuSubSystem.h"

// The SAM8 link of the set-up chain: gives the compiler its identity, names the target's outputs
// and dialect, registers the target's options (and the words of "ZEDOZE8"), and after the parse
// loads the option values into the target's state, registers the target's messages and
// describes the target to the front end (types, memories, identification and model macros).
class TSuTargetSetup : public virtual SuTargetSetupSystem {
public:
    void Setup(SuTargetSetup& setup, SuContinuation& continuation) override;
};

// The target set-up factory that the process entry hands to the driver.
SuTargetSetupSystem* CreateTargetSetup();

// Announces the C dialect level the target allows (this target: 0, plain C only).
void TaAnnounceCDialect(SuTargetSetup& setup, int level);
