#pragma once
#include <string>
#include <vector>

#include "core/compiler_core/src/setup/SuSubSystem.h"
#include "ToolUtil/cmdline/ClFlagArg.h"

class GoMain;
class PaSetupAll;

// The front end's option subsystem: registers the front end's options (include directories,
// macros, preprocessor and dependency outputs, language extensions and dialect), makes the
// front end's set-up object for the target to describe itself through, and takes the parsed
// values for the front end.
class PaSubSystem : public virtual SuSubSystem {
public:
    // A flag that refuses to be given: a language the target does not allow.
    class MyClFlagArg : public ClFlagArg {
    public:
        MyClFlagArg(const char* longName, const char* help, std::string refusal)
            : ClFlagArg(longName, 0, help), refusal_(std::move(refusal)) {
            SetHidden(true);
        }

    protected:
        void SetPara(const std::string& text) override;

    private:
        std::string refusal_;
    };

    void Setup(SuSetup& setup, SuContinuation& continuation) override;
};

// The front end's current set-up object, or null.
PaSetupAll* PaCurrentSetup();
// The front end's start: finishes the current set-up object's configuration of the front end
// and deletes it.
void PaCompleteCurrentSetup();
// The include search path: the -I directories, then those of the environment value (split at
// ';', empty pieces skipped).
std::vector<std::string> PaIncludeDirectories(const std::vector<std::string>& fromCommandLine,
                                              const std::string& environmentValue);
// The optimizer that the set-up gave the front end.
GoMain* PaOptimizer();

// The option subsystem the driver creates second in the chain.
SuSubSystem* PaCreateSubSystem();
