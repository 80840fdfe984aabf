#pragma once
#include "core/compiler_core/src/setup/SuSubSystem.h"

// The optimizer's option subsystem: the optimization level and goal ("-z", "-s") and the pass
// switches of the command line. It lets the target tune the optimizer through an accessor
// before the parse and configures the optimizer after it.
class GoSetup : public virtual SuSubSystem {
public:
    void Setup(SuSetup& setup, SuContinuation& continuation) override;
};

// The option subsystem the driver creates third in the chain.
SuSubSystem* GoCreateSetup();
