#pragma once
#include "core/compiler_core/src/setup/SuSubSystem.h"

// The back end's option subsystem. It registers no option: it hands the target a settings
// object for the back end the target builds, and afterwards connects that back end with the
// output generator.
class BeSetup : public virtual SuSubSystem {
public:
    void Setup(SuSetup& setup, SuContinuation& continuation) override;
};

// The option subsystem the driver creates fourth in the chain.
SuSubSystem* BeCreateSetup();
