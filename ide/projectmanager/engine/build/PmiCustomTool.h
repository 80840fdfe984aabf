#pragma once
#include <string>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/build/PmiInvocation.h"
#include "ide/projectmanager/engine/build/PmiTool.h"

class PmiCustomSettings;

// Runs the user's own command line for files, as custom settings on groups and files say: the
// extensions it takes, the command, the files it makes and the further files it reads. The
// nearest node whose settings name the file's extension decides.
class PLANENGINE_API PmiCustomTool : public PmiSingleTool {
public:
    std::wstring Name() override { return L"CUSTOM"; }
    std::wstring DisplayName() override;
    int ArchiveVersion() override { return 3; }
    PmiSettings* CreateSettings(PmiConfiguration& configuration) override;
    bool CanCompileFile() override { return true; }
    bool CanOwnFileSettings(PmiFile&, PmiConfiguration&) override { return true; }
    void AdditionalGeneralSettings(std::vector<std::wstring>&) override {}
    std::wstring Description() override;
    bool Accepts(PmiFile& file, PmiConfiguration& configuration, PmiBuildSupervisor& supervisor) override;
    void GetDefaultExtensions(std::vector<std::wstring>&) override {}
    PmiInvocation* CreateSingleInvocation(PmiFile& file, PmiConfiguration& configuration,
                                          PmiBuildSupervisor& supervisor) override;
    PmiFile* OutputFor(PmiFile& file, PmiConfiguration& configuration, PmiBuildSupervisor& supervisor) override;

    // The custom settings that apply to the file, or null.
    PmiCustomSettings* ApplyingSettings(PmiFile& file, PmiConfiguration& configuration,
                                        PmiBuildSupervisor& supervisor);
};

// One run of the custom command for one file.
class PLANENGINE_API CustomInvocation : public PmiInvocation {
public:
    CustomInvocation(PmiFile& file, PmiCustomTool& tool, PmiConfiguration& configuration,
                     PmiBuildSupervisor& supervisor);
    bool Run(PmiBuildSupervisor& supervisor) override;

private:
    bool RunCommand(PmiFile& file, PmiBuildSupervisor& supervisor);

    PmiCustomTool& tool_;
};
