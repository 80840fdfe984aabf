#pragma once
#include <string>
#include <vector>

#include "ide/framework/gui/IfComponentRegistry.h"

// How a test watches the fake debugger module: the test publishes a probe under
// kFakeDebuggerProbeName; the fake reports each call to it (what it was called with) and asks it
// for its answers. The probe lives in the test, so what it recorded outlives the module.
class FakeDebuggerProbe : public IfUnknown {
public:
    // "start", "SetUp" (kernel, processor, driver, the pass-through entries, file, tool chain),
    // "Debug" (file), "EndSession", "ShutDown", "stop" (the module's shut-down).
    virtual void Record(const std::string& call, const std::vector<std::string>& arguments) = 0;
    virtual bool SetUpAnswer() = 0;
    virtual bool DebugAnswer() = 0;
    virtual bool SessionActive() = 0;

protected:
    ~FakeDebuggerProbe() = default;
};

inline constexpr const char* kFakeDebuggerProbeName = "FakeDebuggerProbe";
