#pragma once

class SuSetup;
class SuTargetSetup;
class SuContinuation;

// Base of every option subsystem. `Setup` registers the subsystem's options around the
// set-up's parser, runs the rest of the chain (which parses the command line) and then takes
// its values into its component.
class SuSubSystem {
public:
    virtual void Setup(SuSetup& setup, SuContinuation& continuation) = 0;
    virtual ~SuSubSystem() = default;
};

// Base of the target's option subsystem, which reads more of the set-up than the others.
class SuTargetSetupSystem {
public:
    virtual void Setup(SuTargetSetup& setup, SuContinuation& continuation) = 0;
    virtual ~SuTargetSetupSystem() = default;
};

using SuSubSystemFactory = SuSubSystem* (*)();
using SuTargetSetupFactory = SuTargetSetupSystem* (*)();
