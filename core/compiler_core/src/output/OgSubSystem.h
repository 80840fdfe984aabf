#pragma once
#include <string>

#include "core/compiler_core/src/setup/SuSubSystem.h"

class ClLine;

// The output generator's option subsystem: the options that name and shape the outputs
// (object file, module name and kind, debug and type information, public equates, list
// files). After the parse it fills the output generator's settings, names the object file and
// every list file, registers them for removal before the compilation, and creates the
// process's output generator.
class OgSubSystem : public virtual SuSubSystem {
public:
    void Setup(SuSetup& setup, SuContinuation& continuation) override;
};

// The name of an output file: see PaOutputFileName.
std::string OgOutputFileName(const std::string& value, const std::string& baseName, const std::string& extension);

// Registers an output file of this run for removal at the end of the set-up.
void OgRegisterOutputFile(SuSetup& setup, const std::string& path);

// The "Command line" information line: the words quoted where needed, the words of each
// option file in parentheses after the option that named it.
std::string OgCommandLineText(const ClLine& line);

// The option subsystem the driver creates fifth in the chain, before the target's.
SuSubSystem* OgCreateSubSystem();
