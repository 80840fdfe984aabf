#pragma once

class SuSubSystem;
class SuTargetSetupSystem;
class SuSetup;
class SuTargetSetup;

// The rest of the set-up chain as seen by one subsystem.
class SuContinuation {
public:
    virtual void Run() = 0;
    virtual ~SuContinuation() = default;
};

// Runs one subsystem's Setup with the next link of the chain. The subsystem is not owned.
class SuSetupContinuation : public SuContinuation {
public:
    SuSetupContinuation(SuSubSystem& subsystem, SuSetup& setup, SuContinuation& next)
        : subsystem_(subsystem), setup_(setup), next_(next) {}
    void Run() override;

private:
    SuSubSystem& subsystem_;
    SuSetup& setup_;
    SuContinuation& next_;
};

// The same for the target's subsystem, the last link before the parse.
class SuTargetSetupContinuation : public SuContinuation {
public:
    SuTargetSetupContinuation(SuTargetSetupSystem& subsystem, SuTargetSetup& setup, SuContinuation& next)
        : subsystem_(subsystem), setup_(setup), next_(next) {}
    void Run() override;

private:
    SuTargetSetupSystem& subsystem_;
    SuTargetSetup& setup_;
    SuContinuation& next_;
};
