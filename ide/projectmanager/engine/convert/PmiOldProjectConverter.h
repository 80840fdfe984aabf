#pragma once
#include <string>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/project/PmiProject.h"

class PmiToolChainManager;

// Converts a project of the earlier IDE generation's binary format into a new project, saved as
// a project file and a debugger settings file at the new path. The earlier tool chain's
// settings descriptors come from the converter library that the file's descriptor name selects
// (projconv for applications, projconvlib for libraries), loaded from the installation's bin
// folder only; its option registry decodes the settings in the file.
class PLANENGINE_API PmiOldProjectConverter {
public:
    PmiOldProjectConverter(const std::wstring& oldPath, const std::wstring& newPath, PmiToolChainManager* toolChains);

    // True when the file has this format's header; a file with the signature or the marker of
    // another format is reported (21089, 21090) through the reporter.
    bool Check(const PmReporter& reporter);
    // Writes the converted project; true on success. A failure of the reading leaves the reason
    // in the build log and in Failure(); a fault while the settings are brought up to date is
    // raised as CGiMessageException.
    bool Convert();
    const std::string& Failure() const { return failure_; }

    // Whether the file begins with this format's signature.
    static bool HasSignature(const std::wstring& path);
    // The converter that serves a descriptor file name, as the table of shipped converters has
    // it ("projconv", "projconvlib"); empty for any other name.
    static std::string ConverterFor(const std::string& descriptorPath);
    // The folder the converters are loaded from; the installation's bin folder unless set.
    void SetConverterFolder(const std::string& folder) { converterFolder_ = folder; }

private:
    std::wstring oldPath_;
    std::wstring newPath_;
    PmiToolChainManager* toolChains_;
    bool recognised_ = false;
    std::string converterFolder_;
    std::string failure_;
};
