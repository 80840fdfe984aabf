#pragma once
#include <string>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/build/PmiInvocation.h"
#include "ide/projectmanager/engine/build/PmiTool.h"

// The two tools every tool chain carries for the source browser: the browse compiler parses
// each C source of the configuration into its working browse database and writes a ".pbi"
// marker per source, the browse linker collects the markers into the configuration's ".pbd"
// and tells the configuration that its browse information is complete. Internal and
// background tools, active only while the configuration's "browseinfo" setting is "on".
class PLANENGINE_API PmiBrowseTool : public virtual PmiTool {
public:
    bool IsActive(PmGeneralSettingsProvider* provider) override;
    int ArchiveVersion() override { return 0; }
    PmiSettings* CreateSettings(PmiConfiguration& configuration) override;
    bool CanCompileFile() override { return false; }
    void AdditionalGeneralSettings(std::vector<std::wstring>&) override {}
    std::wstring Description() override;
    bool IsInternalTool() override { return true; }
    bool IsBackgroundTool() override { return true; }
};

class PLANENGINE_API PmiBrowseCompiler : public PmiSingleTool, public PmiBrowseTool {
public:
    std::wstring Name() override { return L"BICOMP"; }
    std::wstring DisplayName() override;
    void GetDefaultExtensions(std::vector<std::wstring>& extensions) override;
    const std::vector<std::wstring>* FixedDefaultExtensions() override;
    PmiFile* OutputFor(PmiFile& file, PmiConfiguration& configuration, PmiBuildSupervisor& supervisor) override;
    PmiInvocation* CreateSingleInvocation(PmiFile& file, PmiConfiguration& configuration,
                                          PmiBuildSupervisor& supervisor) override;
};

class PLANENGINE_API PmiBrowseLinker : public PmiMultiTool, public PmiBrowseTool {
public:
    std::wstring Name() override { return L"BMERGEX"; }
    std::wstring DisplayName() override;
    void GetDefaultExtensions(std::vector<std::wstring>& extensions) override;
    const std::vector<std::wstring>* FixedDefaultExtensions() override;
    PmiFile* Output(PmiConfiguration& configuration, PmiBuildSupervisor& supervisor) override;
    PmiInvocation* CreateMultiInvocation(PmiConfiguration& configuration, PmiBuildSupervisor& supervisor) override;
};

// One browse run of one source file.
class PLANENGINE_API BrowseSingleInvocation : public PmiInvocation {
public:
    BrowseSingleInvocation(PmiFile& file, PmiBrowseCompiler& tool, PmiConfiguration& configuration,
                           PmiBuildSupervisor& supervisor);
    // Out of date also while the configuration holds nothing for the output: what this
    // program has not parsed is parsed, whatever the time stamps say.
    bool IsUpToDate(PmiBuildSupervisor& supervisor, bool ignoreMissingInputs) override;
    bool Run(PmiBuildSupervisor& supervisor) override;

private:
    bool WriteBrowseFile(PmiFile& file, PmiBuildSupervisor& supervisor);

    PmiBrowseCompiler& tool_;
};

// The collection of all browse files of the configuration.
class PLANENGINE_API BrowseMultiInvocation : public PmiInvocation {
public:
    BrowseMultiInvocation(PmiBrowseLinker& tool, PmiConfiguration& configuration, PmiBuildSupervisor& supervisor);
    PmiFileList GetIndirectInputs() override;
    bool Run(PmiBuildSupervisor& supervisor) override;

private:
    PmiBrowseLinker& tool_;
    PmiFile* output_;
};
