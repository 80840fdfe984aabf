#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/build/PmiInvocation.h"
#include "ide/projectmanager/engine/build/PmiTool.h"

class COHRegistryBase;
class COHSettings;
class PmiStandardToolChain;
class PmtTool;
class PmtToolProxy;

// A tool of a descriptor library as the engine's tool: every question goes through a proxy to
// the descriptor tool; the descriptor's settings kind decides whether command lines and output
// names come from the option library (kinds 0 and 1) or from the descriptor itself (kind 2).
class PLANENGINE_API PmiStandardTool : public virtual PmiTool {
public:
    PmiStandardTool(std::wstring name, PmtTool& descriptorTool, PmiStandardToolChain& chain,
                    COHRegistryBase* registry);
    ~PmiStandardTool() override;

    std::wstring Name() override { return name_; }
    std::wstring DisplayName() override;
    bool IsActive(PmGeneralSettingsProvider* provider) override;
    int ArchiveVersion() override;
    PmiSettings* CreateSettings(PmiConfiguration& configuration) override;
    bool CanCompileFile() override;
    void AdditionalGeneralSettings(std::vector<std::wstring>&) override {}
    std::wstring Description() override;
    bool CanBuild(PmiConfiguration& configuration) override;
    void GetDefaultExtensions(std::vector<std::wstring>& extensions) override;
    const std::vector<std::wstring>* FixedDefaultExtensions() override { return &inputExtensions_; }
    void GetExtraExtensions(std::vector<std::wstring>& extensions, PmiConfiguration&) override;

    virtual PmiSettings* CreateClassicSettings(COHSettings* settings, PmiConfiguration& configuration);
    PmtTool& Descriptor();
    PmiStandardToolChain& Chain() { return chain_; }
    COHRegistryBase* Registry() { return registry_; }

    // The option-library arguments of one file (its input path first); false when the file has
    // no classic settings for this tool. `settingsNode` is where the options are looked up.
    bool ClassicArguments(std::vector<std::wstring>& arguments, PmiFile& file, PmiConfiguration& configuration,
                          bool useMfcGroup);
    // The arguments of a multi-file run: each input's contributions, then the tool's own.
    bool ClassicMultiArguments(std::vector<std::wstring>& arguments, PmiFile* output, const PmiFileList& inputs,
                               PmiConfiguration& configuration);
    // A single tool's output for a file, or a multi tool's output; throws PmiBuildError.
    PmiFile* SingleOutput(PmiFile& file, PmiConfiguration& configuration, bool classicOnly);
    PmiFile* MultiOutput(PmiConfiguration& configuration);

private:
    std::wstring name_;
    PmiStandardToolChain& chain_;
    COHRegistryBase* registry_;
    std::unique_ptr<PmtToolProxy> proxy_;
    std::vector<std::wstring> extraExtensions_;
    // The descriptor's input extensions, asked once: every file of a build is checked against them.
    std::vector<std::wstring> inputExtensions_;
};

// A translator that runs once per input file (the compiler, the assembler).
class PLANENGINE_API PmiStandardSingleTool : public PmiSingleTool, public PmiStandardTool {
public:
    using PmiStandardTool::PmiStandardTool;
    PmiSingleTool* AsSingleTool() override { return this; }
    PmiInvocation* CreateSingleInvocation(PmiFile& file, PmiConfiguration& configuration,
                                          PmiBuildSupervisor& supervisor) override;
    PmiFile* OutputFor(PmiFile& file, PmiConfiguration& configuration, PmiBuildSupervisor& supervisor) override;
};

// A collector that runs once over all its inputs (the linker, the librarian).
class PLANENGINE_API PmiStandardMultiTool : public PmiMultiTool, public PmiStandardTool {
public:
    using PmiStandardTool::PmiStandardTool;
    PmiMultiTool* AsMultiTool() override { return this; }
    PmiInvocation* CreateMultiInvocation(PmiConfiguration& configuration, PmiBuildSupervisor& supervisor) override;
    PmiFile* Output(PmiConfiguration& configuration, PmiBuildSupervisor& supervisor) override;
};

// A compiler that compiles the members of a multi-file-compilation group in one run.
class PLANENGINE_API PmiMfcCompilerTool : public PmiStandardSingleTool {
public:
    using PmiStandardSingleTool::PmiStandardSingleTool;
    void AddInvocations(const PmiFileList& files, const PmiInvocationList& planned, PmiInvocationList& created,
                        PmiConfiguration& configuration, PmiBuildSupervisor& supervisor) override;
    PmiInvocation* CreateSingleInvocation(PmiFile& file, PmiConfiguration& configuration,
                                          PmiBuildSupervisor& supervisor) override;
    PmiFile* OutputFor(PmiFile& file, PmiConfiguration& configuration, PmiBuildSupervisor& supervisor) override;
};

// The descriptor's General pseudo-tool: it owns the general settings and builds nothing.
class PLANENGINE_API PmiStandardGeneralTool : public PmiStandardTool {
public:
    using PmiStandardTool::PmiStandardTool;
    PmiSettings* CreateSettings(PmiConfiguration& configuration) override;
    bool CanBuild(PmiConfiguration&) override { return false; }
    void AddInvocations(const PmiFileList&, const PmiInvocationList&, PmiInvocationList&, PmiConfiguration&,
                        PmiBuildSupervisor&) override
    {
    }
    PmiInvocation* CreateSingleInvocation(PmiFile&, PmiConfiguration&, PmiBuildSupervisor&) override
    {
        return nullptr;
    }
    PmiInvocation* CreateMultiInvocation(PmiConfiguration&, PmiBuildSupervisor&) override { return nullptr; }
};

// One compiler or assembler run over one file.
class PLANENGINE_API StandardSingleInvocation : public PmiInvocation {
public:
    StandardSingleInvocation(PmiFile& file, PmiStandardSingleTool& tool, PmiConfiguration& configuration,
                             PmiBuildSupervisor& supervisor);
    bool Run(PmiBuildSupervisor& supervisor) override;

private:
    PmiStandardSingleTool& tool_;
};

// The link or library run over all the objects.
class PLANENGINE_API StandardMultiInvocation : public PmiInvocation {
public:
    StandardMultiInvocation(PmiStandardMultiTool& tool, PmiConfiguration& configuration,
                            PmiBuildSupervisor& supervisor);
    PmiFileList GetIndirectInputs() override;
    bool Run(PmiBuildSupervisor& supervisor) override;
    PmiFile* OutputNode() { return output_; }

private:
    PmiStandardMultiTool& tool_;
    PmiFile* output_;
};

// One compiler run over the files of a multi-file-compilation group.
class PLANENGINE_API MfcCompilerInvocation : public PmiInvocation {
public:
    MfcCompilerInvocation(PmiFile& file, PmiMfcCompilerTool& tool, PmiConfiguration& configuration,
                          PmiBuildSupervisor& supervisor);
    PmiFile* PrimaryInput() override;
    void AddInputs(const PmiFileList& files) override;
    PmiFileList GetIndirectInputs() override;
    bool Run(PmiBuildSupervisor& supervisor) override;

private:
    PmiMfcCompilerTool& tool_;
    PmiBuildSupervisor& supervisor_;
};

// Expands the variables of every argument for the file; an expansion with line feeds becomes
// several arguments. False, the list unchanged and the failure logged, when one cannot be
// expanded.
PLANENGINE_API bool ExpandArguments(std::vector<std::wstring>& arguments, PmiFile& file,
                                    PmiConfiguration& configuration, PmiBuildSupervisor& supervisor);
