#pragma once
#include "core/compiler_core/src/setup/SuSubSystem.h"

// The message console's option subsystem: registers the console's own messages and the
// options that decide which diagnostics are shown and how, and applies them to the console
// after the parse. It closes the console at the end of its set-up.
class MsSubSystem : public virtual SuSubSystem {
public:
    void Setup(SuSetup& setup, SuContinuation& continuation) override;
};

// The option subsystem the driver creates first in the chain.
SuSubSystem* MsCreateSubSystem();
