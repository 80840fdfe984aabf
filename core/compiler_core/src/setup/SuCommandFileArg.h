#pragma once
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/cmdline/ClCommandFileArg.h"

// The compiler's option-file option "-f file": finds the file as written or with the default
// extension ".xcl", reports it as a dependency, and ends the set-up with a command-line error
// when the file does not exist or cannot be read.
class SuCommandFileArg : public ClCommandFileArg {
public:
    SuCommandFileArg() : ClCommandFileArg(nullptr, 'f', "file", "Read command line options from file") {}

    std::unique_ptr<std::istream> Open(const ClArgText& name, GeRcPtr<DiFile>& file) override;

    // The absolute paths of the option files read so far, in the order they were opened.
    const std::vector<std::string>& OpenedFiles() const { return opened_; }

private:
    std::vector<std::string> opened_;
};
