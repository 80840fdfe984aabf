#pragma once
#include <string>
#include <vector>

#include "debugger/flashloader/FlashLoaderDescription.h"

// The argument list of a debug session taken apart: what the debugger module keeps for itself
// (set-up macro files, plug-ins, the run-to location, flash loaders, program arguments and the
// attach and image switches) and what goes on to the kernel's back end. Names compare exactly;
// an option that takes a value and stands last is ignored.
class DgSessionArguments {
public:
    void Parse(const std::vector<std::string>& arguments);

    const std::vector<std::string>& SetupMacros() const { return setupMacros_; }
    // Each once, with backslashes for slashes.
    const std::vector<std::string>& Plugins() const { return plugins_; }
    const std::string& RunTo() const { return runTo_; }
    const std::vector<FlashLoaderDescription>& FlashLoaders() const { return flashLoaders_; }
    bool HasProgramArguments() const { return hasProgramArguments_; }
    const std::string& ProgramArguments() const { return programArguments_; }
    bool Attach() const { return attach_; }
    bool MergexImage() const { return mergex_; }
    const std::vector<std::string>& Backend() const { return backend_; }

private:
    void CloseRequest();

    std::vector<std::string> setupMacros_, plugins_, backend_;
    std::string runTo_, programArguments_;
    std::vector<FlashLoaderDescription> flashLoaders_;
    FlashLoaderDescription request_;
    std::string requestRange_;
    bool hasProgramArguments_ = false, attach_ = false, mergex_ = false;
};
