#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/build/PmiTool.h"

class COHRegistryBase;
class PmGeneralSettingsProvider;
class PmiArgVarExpander;
class PmiDebugger;
class PmtToolChainPart;

// The debugger plug-in a description file ("*.ztplugin") of the installation offers.
struct PLANENGINE_API PmiPluginDescription {
    std::wstring file;
    std::wstring name;
    std::wstring description;
    std::wstring library;
    std::wstring originator;
    std::wstring version;
    bool loadByDefault = false;
    bool load = false;
};

// The tools and debugger entries of one tool family, with what works on the tool list alone:
// choosing the tool for a file, planning invocations, the user's extension overrides (".xov"),
// the path files ("*.ztpath") and the plug-in descriptions.
class PLANENGINE_API PmiToolChain {
public:
    PmiToolChain();
    virtual ~PmiToolChain();
    PmiToolChain(const PmiToolChain&) = delete;
    PmiToolChain& operator=(const PmiToolChain&) = delete;

    virtual std::wstring Name() = 0;
    virtual std::wstring DisplayName() = 0;
    // The owner's archive version; -1 when the chain has no tool or debugger of that name.
    virtual int GetArchiveVersion(const std::wstring& name);
    virtual int GetTools(std::vector<PmiTool*>& tools) = 0;
    virtual PmiTool* FindTool(const std::wstring& name) = 0;
    virtual int GetDebuggers(std::vector<PmiDebugger*>& debuggers) = 0;
    virtual PmiDebugger* FindDebugger(const std::wstring& name) = 0;
    virtual PmiDebugger* GetActiveDebugger() = 0;
    virtual std::vector<PmiPluginDescription> GetDebuggerPlugins();
    // A placeholder for settings that no installed descriptor owns.
    virtual PmiSettingsOwner* AddUnknownOwner(const std::wstring& name, int archiveVersion, bool debugger) = 0;
    virtual int GetObsoleteSettingsNames(std::vector<std::wstring>& names) = 0;
    virtual bool IsObsoleteSettingsName(const std::wstring& name);
    // 0 none, 1 general, 2 tool, 3 debugger, 4 debugger driver.
    virtual int GetToolType(const std::wstring& name) = 0;
    virtual void LoadExtensionOverrides();
    virtual void SaveExtensionOverrides();
    virtual bool ExpandDirectoryVariable(const std::wstring& name, std::wstring& value,
                                         PmiConfiguration* configuration) = 0;
    virtual PmiTool* GetGeneralTool() = 0;
    virtual PmiTool* GetCompiler(PmGeneralSettingsProvider* settings) = 0;
    virtual bool CompilerSupportsMFC() = 0;
    virtual PmiTool* GetAssembler(PmGeneralSettingsProvider* settings) = 0;
    // The linker for an executable project, else the librarian.
    virtual PmiTool* GetOutputTool(PmGeneralSettingsProvider* settings) = 0;
    virtual PmiTool* GetBrowseLinker() = 0;
    virtual PmiTool* GetBuildActionTool() = 0;
    virtual PmiTool* FindToolForFile(PmiFile& file, PmiConfiguration& configuration, PmiBuildSupervisor& supervisor,
                                     bool singleToolsOnly);
    // Lets every active tool plan invocations for the files; multi tools are left out when
    // `singleToolsOnly` is set.
    virtual void AddInvocations(const PmiFileList& files, const PmiInvocationList& planned,
                                PmiInvocationList& created, PmiConfiguration& configuration,
                                PmiBuildSupervisor& supervisor, bool singleToolsOnly);
    virtual void AdditionalGeneralSettings(const std::wstring& name, std::vector<std::wstring>& names);
    virtual bool SupportsContextHelp() = 0;
    virtual bool GetHelpId(const std::wstring& name, std::string& tag) = 0;
    virtual int GetYtdAttribute(int attribute) = 0;
    virtual int GetResourceModules(std::vector<const void*>& modules) = 0;
    // The folders a build puts on its tools' search path.
    virtual int GetPathEnvironment(std::vector<std::string>& directories, PmiArgVarExpander& expander);
    virtual std::wstring GetToolkitDir() = 0;
    virtual std::vector<std::wstring> GetPluginFiles();

    PmiSettingsOwner* FindSettingsOwner(const std::wstring& name);

private:
    // The ".xov" file of this chain for the user; empty when there is no storage folder.
    std::string ExtensionOverridePath(bool create);

    bool pluginFilesKnown_ = false;
    std::vector<std::wstring> pluginFiles_;
    bool obsoleteKnown_ = false;
    std::set<std::wstring> obsolete_;
};

// The chain of one family of descriptor parts: it wraps every descriptor tool in an engine
// tool, adds the engine's own tools, and keeps the debugger entries. Parts and descriptor tools
// belong to their libraries, which stay loaded for the life of the process.
class PLANENGINE_API PmiStandardToolChain : public PmiToolChain {
public:
    PmiStandardToolChain(std::wstring familyName, std::wstring displayName);
    ~PmiStandardToolChain() override;

    std::wstring Name() override { return familyName_; }
    std::wstring DisplayName() override { return displayName_; }
    int GetTools(std::vector<PmiTool*>& tools) override;
    PmiTool* FindTool(const std::wstring& name) override;
    int GetDebuggers(std::vector<PmiDebugger*>& debuggers) override;
    PmiDebugger* FindDebugger(const std::wstring& name) override;
    PmiDebugger* GetActiveDebugger() override;
    PmiSettingsOwner* AddUnknownOwner(const std::wstring& name, int archiveVersion, bool debugger) override;
    int GetObsoleteSettingsNames(std::vector<std::wstring>& names) override;
    int GetToolType(const std::wstring& name) override;
    bool ExpandDirectoryVariable(const std::wstring& name, std::wstring& value,
                                 PmiConfiguration* configuration) override;
    PmiTool* GetGeneralTool() override { return general_; }
    PmiTool* GetCompiler(PmGeneralSettingsProvider*) override { return compiler_; }
    bool CompilerSupportsMFC() override { return compiler_ != nullptr && multiFile_; }
    PmiTool* GetAssembler(PmGeneralSettingsProvider*) override { return assembler_; }
    PmiTool* GetOutputTool(PmGeneralSettingsProvider* settings) override;
    PmiTool* GetBrowseLinker() override { return browseLinker_; }
    PmiTool* GetBuildActionTool() override { return buildAction_; }
    bool SupportsContextHelp() override;
    bool GetHelpId(const std::wstring& name, std::string& tag) override;
    int GetYtdAttribute(int attribute) override;
    int GetResourceModules(std::vector<const void*>& modules) override;
    int GetPathEnvironment(std::vector<std::string>& directories, PmiArgVarExpander& expander) override;
    std::wstring GetToolkitDir() override { return toolkitDir_; }
    // Adds the engine's own tools and sorts the lists; once, after every library was loaded.
    virtual void CompleteSetup();

    // Wraps the part's tools; the part stays its library's.
    void AddPart(PmtToolChainPart* part, const std::wstring& libraryPath);
    // Finds an exported entry of a loaded descriptor library by the library's path; null when
    // there is none. Tests put their own in place of the loader's.
    using EntryFinder = std::function<void*(const std::wstring& library, const char* name)>;
    void SetEntryFinder(EntryFinder finder);
    COHRegistryBase* Registry() { return registry_.get(); }

private:
    struct ToolEntry {
        int kind;
        PmiTool* tool;
    };
    struct DebuggerEntry {
        int kind;
        PmiDebugger* debugger;
        const void* module;
        std::wstring library;
    };
    struct PartEntry {
        PmtToolChainPart* part;
        std::wstring path;
    };
    void CreateTools(PmtToolChainPart* part, const std::wstring& libraryPath);
    void RegisterDynamicDrivers();
    static void* FindLibraryEntry(const std::wstring& library, const char* name);
    void AddTool(int kind, std::unique_ptr<PmiTool> tool);

    std::wstring familyName_;
    std::wstring displayName_;
    std::vector<ToolEntry> tools_;
    std::vector<std::unique_ptr<PmiTool>> ownedTools_;
    std::vector<DebuggerEntry> debuggers_;
    std::vector<std::unique_ptr<PmiDebugger>> ownedDebuggers_;
    std::vector<PartEntry> parts_;
    PmiTool* general_ = nullptr;
    PmiTool* compiler_ = nullptr;
    bool multiFile_ = false;
    PmiTool* assembler_ = nullptr;
    PmiTool* linker_ = nullptr;
    PmiTool* librarian_ = nullptr;
    PmiTool* browseLinker_ = nullptr;
    PmiTool* buildAction_ = nullptr;
    std::wstring toolkitDir_;
    std::unique_ptr<COHRegistryBase> registry_;
    EntryFinder entryFinder_ = FindLibraryEntry;
};
