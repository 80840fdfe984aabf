/*
 * Declares the parts of a tool chain that own debugger settings, the entries that keep settings
 * whose provider is absent, and the tool behind the build action command lines. PmiDebugger fixes
 * what holds for every debugger and leaves the argument, library and linker name queries to its
 * two subclasses here. The unknown entries answer these queries with nothing and merely hold a
 * name, a version and their tool chain. PmiBuildActionTool takes no part in planning either; its
 * work is done through RunBuildAction.
 */
#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/build/PmiTool.h"

class COHRegistryBase;
class COHSettings;
class COHSettingsHolder;
class COHToolSettings;
class PmiToolChain;
class PmtTool;
class PmtToolProxy;

// The settings owner of a debugger or debugger-driver entry of a tool chain.
class PLANENGINE_API PmiDebugger : public PmiSettingsOwner {
public:
    // A debugger compiles no source, and with the next answer it also refuses settings on single
    // files, so its settings exist at configuration level only.
    bool CanCompileFile() override { return false; }
    bool CanOwnFileSettings(PmiFile&, PmiConfiguration&) override { return false; }
    // The configuration's top-level settings of this entry, copied for the target.
    virtual PmiSettings* CopySettings(PmiConfiguration& configuration, PmiConfiguration& target);
    virtual void GetToolArguments(std::list<std::string>& arguments, PmiConfiguration& configuration) = 0;
    // The answer tells whether there is such a file; the name itself comes back through the
    // parameter, which the unknown debugger leaves untouched when it answers false.
    virtual bool DebuggerDllFile(std::wstring& file) = 0;
    virtual int GetLinkerNames(std::vector<std::wstring>& names) = 0;
};

// A debugger entry a descriptor contributes.
class PLANENGINE_API PmiStandardDebugger : public PmiDebugger {
public:
    PmiStandardDebugger(PmtTool& descriptorTool, PmiToolChain& chain, COHRegistryBase* registry);
    // Declared here and not defaulted in the class, because PmtToolProxy is only forward declared:
    // the unique_ptr can delete it only where the full type is known.
    ~PmiStandardDebugger() override;
    std::wstring Name() override;
    std::wstring DisplayName() override;
    bool IsActive(PmGeneralSettingsProvider* provider) override;
    int ArchiveVersion() override;
    PmiSettings* CreateSettings(PmiConfiguration& configuration) override;
    void AdditionalGeneralSettings(std::vector<std::wstring>& names) override;
    void GetToolArguments(std::list<std::string>& arguments, PmiConfiguration& configuration) override;
    bool DebuggerDllFile(std::wstring& file) override;
    int GetLinkerNames(std::vector<std::wstring>& names) override;
    virtual std::wstring GeneralSettingsName();
    virtual PmiSettings* CreateClassicSettings(COHSettings* settings, PmiConfiguration& configuration);

private:
    // Static, so it reaches no members: the entry whose arguments are appended and the settings to
    // take them from must both be handed in.
    static void AppendArguments(PmiDebugger* entry, COHToolSettings& settings, std::list<std::string>& arguments,
                                PmiConfiguration& configuration, COHSettingsHolder& holder);

    // Owned, and destroyed with this entry. The chain below is only referred to and must outlive
    // the entry.
    std::unique_ptr<PmtToolProxy> proxy_;
    PmiToolChain& chain_;
    COHRegistryBase* registry_;
};

// Carries the settings of a debugger that no installed descriptor provides, from reading the
// project to writing it again.
class PLANENGINE_API PmiUnknownDebugger : public PmiDebugger {
public:
    PmiUnknownDebugger(std::wstring name, PmiToolChain& chain, int archiveVersion)
        : name_(std::move(name)), chain_(chain), archiveVersion_(archiveVersion)
    {
    }
    std::wstring Name() override { return name_; }
    // With no descriptor to ask for a display name, the stored name serves for both.
    std::wstring DisplayName() override { return name_; }
    // Gives back the version handed to the constructor instead of a constant, so that the settings
    // keep the version they were read with.
    int ArchiveVersion() override { return archiveVersion_; }
    PmiSettings* CreateSettings(PmiConfiguration& configuration) override;
    void AdditionalGeneralSettings(std::vector<std::wstring>&) override {}
    // Leaves the list as it is, so a caller that collects arguments from several entries keeps
    // what it already has.
    void GetToolArguments(std::list<std::string>&, PmiConfiguration&) override {}
    bool DebuggerDllFile(std::wstring&) override { return false; }
    int GetLinkerNames(std::vector<std::wstring>&) override { return 0; }

private:
    std::wstring name_;
    PmiToolChain& chain_;
    int archiveVersion_;
};

// The same for a tool: inactive, it plans nothing and never runs.
class PLANENGINE_API PmiUnknownTool : public virtual PmiTool {
public:
    // PmiTool is a virtual base, so the most derived class constructs it; a class derived from
    // this one must do that itself.
    PmiUnknownTool(std::wstring name, PmiToolChain& chain, int archiveVersion)
        : name_(std::move(name)), chain_(chain), archiveVersion_(archiveVersion)
    {
    }
    std::wstring Name() override { return name_; }
    std::wstring DisplayName() override { return name_; }
    // False whatever the provider says. The unknown debugger above has no such override and keeps
    // the inherited answer.
    bool IsActive(PmGeneralSettingsProvider*) override { return false; }
    int ArchiveVersion() override { return archiveVersion_; }
    PmiSettings* CreateSettings(PmiConfiguration& configuration) override;
    bool CanCompileFile() override { return false; }
    void AdditionalGeneralSettings(std::vector<std::wstring>&) override {}
    std::wstring Description() override { return {}; }
    void GetDefaultExtensions(std::vector<std::wstring>&) override {}
    // The output list is left alone, so no file of the project gets an invocation from this tool.
    // The two factories below match this with a null pointer.
    void AddInvocations(const PmiFileList&, const PmiInvocationList&, PmiInvocationList&, PmiConfiguration&,
                        PmiBuildSupervisor&) override
    {
    }
    PmiInvocation* CreateSingleInvocation(PmiFile&, PmiConfiguration&, PmiBuildSupervisor&) override
    {
        return nullptr;
    }
    PmiInvocation* CreateMultiInvocation(PmiConfiguration&, PmiBuildSupervisor&) override { return nullptr; }

private:
    std::wstring name_;
    PmiToolChain& chain_;
    int archiveVersion_;
};

// Runs the configuration's pre-build command line before a make and its post-build command
// line after a successful one. It plans no invocations; the build tree calls it.
class PLANENGINE_API PmiBuildActionTool : public PmiTool {
public:
    // A fixed name and, below, a fixed archive version: unlike the unknown entries, this tool
    // takes neither from a project.
    std::wstring Name() override { return L"BUILDACTION"; }
    std::wstring DisplayName() override;
    int ArchiveVersion() override { return 1; }
    PmiSettings* CreateSettings(PmiConfiguration& configuration) override;
    bool CanCompileFile() override { return false; }
    void AdditionalGeneralSettings(std::vector<std::wstring>&) override {}
    std::wstring Description() override { return {}; }
    void GetDefaultExtensions(std::vector<std::wstring>&) override {}
    void AddInvocations(const PmiFileList&, const PmiInvocationList&, PmiInvocationList&, PmiConfiguration&,
                        PmiBuildSupervisor&) override
    {
    }
    PmiInvocation* CreateSingleInvocation(PmiFile&, PmiConfiguration&, PmiBuildSupervisor&) override
    {
        return nullptr;
    }
    // Null like the single form above: the command lines are run directly by RunBuildAction and
    // not through an invocation object.
    PmiInvocation* CreateMultiInvocation(PmiConfiguration&, PmiBuildSupervisor&) override { return nullptr; }
    // 0 the pre-build, 1 the post-build command line; true when it is empty or ran successfully.
    bool RunBuildAction(int which, PmiConfiguration& configuration, PmiBuildSupervisor& supervisor);
};
