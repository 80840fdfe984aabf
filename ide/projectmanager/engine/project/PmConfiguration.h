#pragma once
#include <set>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/project/PmNode.h"
#include "ide/projectmanager/engine/project/PmToolChain.h"

class COHSettings;
class PmBrowseItem;
class PmGeneralSettingsProvider;
class PmProject;
class PmSettings;
class PmiConfiguration;

// The exported handle of a configuration; made and owned by its PmProject.
class PLANENGINE_API PmConfiguration {
public:
    // One debugger plug-in as the GUI shows it.
    struct Plugin {
        std::string name;
        std::string description;
        std::string dllFile;
        std::string originator;
        std::string version;
        bool loadState = false;
        bool defaultLoad = false;
    };

    enum FactorySettingsDefault { kDebugFactorySettings = 0, kReleaseFactorySettings = 1 };

    ~PmConfiguration() = default;
    PmConfiguration& operator=(const PmConfiguration&) = default;

    std::string Name() const;
    PmProject* Project() const { return project_; }
    PmNode RootNode() const;
    PmToolChain ToolChain() const;

    bool ExpandVar(const std::string& name, std::string* value) const;
    int CollectSourceAndIncludeFiles(std::set<std::string>& files) const;
    bool ToolIsActive(const std::string& key, const PmGeneralSettingsProvider* provider) const;

    PmSettings EditConfigSettings(std::string key) const;
    PmSettings EditLocalSettings(const PmNode* node, std::string key) const;
    PmSettings EditGeneralSettings(std::string key) const;
    PmSettings EditInheritedSettings(const PmNode* node, std::string key) const;
    bool SetSettings(PmSettings* settings, const std::string& key, const PmNode* node) const;
    bool SetSettings(COHSettings* settings, const std::string& key, const PmNode* node) const;

    // An empty node means the root group.
    bool IsMfcEnabled(const PmNode* node) const;
    bool IsMfcSymsEnabled(const PmNode* node) const;
    void SetMfcEnabled(const PmNode* node, bool enabled) const;
    void SetMfcSymsEnabled(const PmNode* node, bool enabled) const;

    FactorySettingsDefault FactorySettingsFlavor() const;
    int ValidSettingsOwners(std::vector<std::string>& names, std::vector<std::string>& displayNames) const;
    std::vector<Plugin> GetDebuggerPlugins() const;
    bool SetDebuggerPluginLoadState(const std::string& dllFile, bool load) const;

    void EnableBackgroundProcessing(bool enable) const;
    bool IsLocked() const;

    // Browse information of the source browser: switched per configuration, published by a
    // reload; the items found stay valid until the next reload.
    void EnableBrowseInfo(bool enabled) const;
    bool BrowseInfoEnabled() const;
    bool BrowseInfoAvailable() const;
    void ReloadBrowseInfo() const;
    int FindDefinitions(const std::string& name, std::vector<PmBrowseItem*>* results) const;
    int ListDefinitions(std::vector<PmBrowseItem*>* results) const;

    // Builds, each on a thread of its own (defined with the build engine's requests).
    void Make(PmGeneralSettingsProvider* provider) const;
    void BuildAll(PmGeneralSettingsProvider* provider) const;
    void Clean() const;
    void Compile(const std::string& path) const;
    void Compile(const std::vector<std::string>& paths) const;
    void AbortBuild() const;
    bool CanCompile(const std::string& path) const;
    // The files the debugger loads, appended; the vector's size.
    int HasDebugFiles(std::vector<std::string>& files) const;
    int GetPathEnvironment(std::vector<std::string>* directories) const;

    PmiConfiguration* Imp() const { return configuration_; }

private:
    friend class PmProject;
    PmConfiguration(PmProject* project, PmiConfiguration* configuration)
        : configuration_(configuration), project_(project) {}
    PmConfiguration(const PmConfiguration&) = default;

    PmiConfiguration* configuration_;
    PmProject* project_;
};
