#include "core/compiler_core/src/setup/SuSetup.h"

#include "core/compiler_core/src/path/PaPath.h"
#include "core/compiler_core/src/path/PaRunFiles.h"

void RemoveFileAction::Do() { PaReplaceOutputFile(path_); }

std::string SuConcreteSetup::InputFileSameAs(const std::string& path) {
    std::vector<std::string> inputs = optionFiles_;
    if (!sourceFile_.empty() && sourceFile_ != "-") {
        inputs.push_back(sourceFile_);
        // The front end compiles "name.c" when "name" does not exist.
        if (!PaFileExists(sourceFile_))
            inputs.push_back(PaPathDefaultExtension(sourceFile_, ".c"));
    }
    for (const std::string& input : inputs) {
        if (PaSameFile(path, input))
            return input;
    }
    // The inputs read or named so far (the pre-include file among them).
    return PaRunFiles().InputAt(path).value_or(std::string());
}
