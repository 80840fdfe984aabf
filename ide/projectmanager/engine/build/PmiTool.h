#pragma once
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"

class PmGeneralSettingsProvider;
class PmiBuildSupervisor;
class PmiConfiguration;
class PmiFile;
class PmiInvocation;
class PmiMultiTool;
class PmiSettings;
class PmiSingleTool;
class PmiTool;

using PmiFileList = std::vector<PmiFile*>;
using PmiInvocationList = std::vector<PmiInvocation*>;

// Anything whose settings a configuration keeps under a settings name: every tool of a chain
// and every debugger entry. The tool chain creates and owns them.
class PLANENGINE_API PmiSettingsOwner {
public:
    virtual ~PmiSettingsOwner() = default;
    virtual PmiTool* AsTool() { return nullptr; }
    virtual std::wstring Name() = 0;
    virtual std::wstring DisplayName() = 0;
    virtual bool IsActive(PmGeneralSettingsProvider* provider) { return true; }
    // The number stored as "archiveVersion" beside the owner's settings in project files.
    virtual int ArchiveVersion() = 0;
    // New default settings of the owner's kind; the caller owns them.
    virtual PmiSettings* CreateSettings(PmiConfiguration& configuration) = 0;
    // Settings of this owner may live on groups and files.
    virtual bool CanCompileFile() = 0;
    virtual bool CanOwnFileSettings(PmiFile& file, PmiConfiguration& configuration) = 0;
    virtual void AdditionalGeneralSettings(std::vector<std::wstring>& names) = 0;
};

// A tool of a chain: which files it takes, what it plans for them, and the user's optional
// override of its input extensions.
class PLANENGINE_API PmiTool : public PmiSettingsOwner {
public:
    PmiTool* AsTool() override { return this; }
    bool CanOwnFileSettings(PmiFile& file, PmiConfiguration& configuration) override;

    virtual PmiSingleTool* AsSingleTool() { return nullptr; }
    virtual PmiMultiTool* AsMultiTool() { return nullptr; }
    virtual std::wstring Description() = 0;
    virtual bool CanBuild(PmiConfiguration& configuration) { return true; }
    // Never offered as a settings owner of a configuration.
    virtual bool IsInternalTool() { return false; }
    // Its invocations run only in the background refresh.
    virtual bool IsBackgroundTool() { return false; }
    virtual bool Accepts(PmiFile& file, PmiConfiguration& configuration, PmiBuildSupervisor& supervisor);
    virtual std::wstring DefaultExtensionString();
    virtual void GetDefaultExtensions(std::vector<std::wstring>& extensions) = 0;
    virtual void GetInputExtensions(std::vector<std::wstring>& extensions);
    // What GetInputExtensions gives, without a copy where the list is kept: `scratch` holds it
    // otherwise.
    const std::vector<std::wstring>& InputExtensions(std::vector<std::wstring>& scratch);
    // The default extensions where they never change, else null.
    virtual const std::vector<std::wstring>* FixedDefaultExtensions() { return nullptr; }
    virtual bool GetExtensionOverride(std::wstring* text);
    // False, nothing changed, when the text holds no extension.
    virtual bool SetExtensionOverride(const std::wstring& text);
    virtual void ClearExtensionOverride() { overrideSet_ = false; }
    // Extensions of generated files that no further tool takes.
    virtual void GetExtraExtensions(std::vector<std::wstring>& extensions, PmiConfiguration& configuration)
    {
        extensions.clear();
    }
    virtual void AddInvocations(const PmiFileList& files, const PmiInvocationList& planned,
                                PmiInvocationList& created, PmiConfiguration& configuration,
                                PmiBuildSupervisor& supervisor) = 0;
    virtual PmiInvocation* CreateSingleInvocation(PmiFile& file, PmiConfiguration& configuration,
                                                  PmiBuildSupervisor& supervisor) = 0;
    virtual PmiInvocation* CreateMultiInvocation(PmiConfiguration& configuration, PmiBuildSupervisor& supervisor) = 0;

private:
    bool overrideSet_ = false;
    std::wstring overrideText_;
    std::vector<std::wstring> overrideExtensions_;
};

// A tool that runs once per input file.
class PLANENGINE_API PmiSingleTool : public virtual PmiTool {
public:
    PmiSingleTool* AsSingleTool() override { return this; }
    void AddInvocations(const PmiFileList& files, const PmiInvocationList& planned, PmiInvocationList& created,
                        PmiConfiguration& configuration, PmiBuildSupervisor& supervisor) override;
    PmiInvocation* CreateMultiInvocation(PmiConfiguration&, PmiBuildSupervisor&) override { return nullptr; }
    // The file the tool makes from the input, or none; throws PmiBuildError when it cannot tell.
    virtual PmiFile* OutputFor(PmiFile& file, PmiConfiguration& configuration, PmiBuildSupervisor& supervisor) = 0;
};

// A tool that runs once over all its inputs and makes one output (linker, librarian).
class PLANENGINE_API PmiMultiTool : public virtual PmiTool {
public:
    PmiMultiTool* AsMultiTool() override { return this; }
    void AddInvocations(const PmiFileList& files, const PmiInvocationList& planned, PmiInvocationList& created,
                        PmiConfiguration& configuration, PmiBuildSupervisor& supervisor) override;
    PmiInvocation* CreateSingleInvocation(PmiFile&, PmiConfiguration&, PmiBuildSupervisor&) override
    {
        return nullptr;
    }
    virtual PmiFile* Output(PmiConfiguration& configuration, PmiBuildSupervisor& supervisor) = 0;
};

// True when the file's extension equals an entry, without regard to case.
PLANENGINE_API bool MatchesExtension(const PmiFile& file, const std::vector<std::wstring>& extensions);
PLANENGINE_API bool MatchesExtension(const std::wstring& path, const std::vector<std::wstring>& extensions);
// Splits an extension list (".c; .cpp,.cc"); true when at least one extension was read and
// nothing was malformed. The list, when given, is cleared first.
PLANENGINE_API bool ParseExtensionList(const std::wstring& text, std::vector<std::wstring>* extensions);
