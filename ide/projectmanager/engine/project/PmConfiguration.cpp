/*
 * Forwards the calls on an exported configuration handle to the engine's PmiConfiguration,
 * converting narrow strings to wide ones on the way in and back on the way out. Settings calls
 * mostly turn a key into an owner first and then ask for that owner's settings; an unknown key
 * gives a PmSettings around null, or false from a setter. Calls that take a node fall back to the
 * root node when it is missing or empty. The handle does not own the configuration, which must
 * outlive it.
 */
#include "ide/projectmanager/engine/project/PmConfiguration.h"

#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/project/PmSettings.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"
#include "ide/projectmanager/engine/project/PmiSettings.h"

std::string PmConfiguration::Name() const { return U2M(configuration_->Name()); }

PmNode PmConfiguration::RootNode() const { return PmNode(configuration_->RootNode(), configuration_); }

PmToolChain PmConfiguration::ToolChain() const { return PmToolChain(configuration_->GetToolChain()); }

// Writes to value only on success, so a caller's default survives an unknown name.
bool PmConfiguration::ExpandVar(const std::string& name, std::string* value) const
{
    std::wstring wide;
    if (!configuration_->ExpandVar(M2U(name), wide))
        return false;
    *value = U2M(wide);
    return true;
}

// Adds to the caller's set and returns its whole size, not the number added: a set of 2 files that
// gains 3, one of them already present, returns 4.
int PmConfiguration::CollectSourceAndIncludeFiles(std::set<std::string>& files) const
{
    std::set<std::wstring> wide;
    configuration_->CollectFiles(configuration_->RootNode(), std::wstring(), wide);
    for (const std::wstring& f : wide)
        files.insert(U2M(f));
    return static_cast<int>(files.size());
}

bool PmConfiguration::ToolIsActive(const std::string& key, const PmGeneralSettingsProvider* provider) const
{
    return configuration_->ToolIsActive(M2U(key), provider);
}

namespace {

// A null pointer and a node without an engine node are treated alike.
PmiNode* NodeOrRoot(PmiConfiguration* configuration, const PmNode* node)
{
    return node && node->ImpNode() ? node->ImpNode() : configuration->RootNode();
}

}  // namespace

PmSettings PmConfiguration::EditConfigSettings(std::string key) const
{
    PmiSettingsOwner* owner = configuration_->FindOwner(M2U(key));
    return PmSettings(owner ? configuration_->FindToolSettings(owner) : nullptr);
}

// Unlike EditConfigSettings, which has no node, this asks for the owner's settings at one node.
PmSettings PmConfiguration::EditLocalSettings(const PmNode* node, std::string key) const
{
    PmiSettingsOwner* owner = configuration_->FindOwner(M2U(key));
    return PmSettings(owner ? configuration_->FindSettings(NodeOrRoot(configuration_, node), owner) : nullptr);
}

// No owner lookup takes place: the exact key General is the only one accepted.
PmSettings PmConfiguration::EditGeneralSettings(std::string key) const
{
    if (key != "General")
        return PmSettings(nullptr);
    return PmSettings(configuration_->GeneralSettings());
}

// Starts at the node's parent, so the node's own settings are passed over: for a file in a group
// the search begins at the group. The root has no parent and is asked itself. The key is resolved
// with FindTool here, not FindOwner.
PmSettings PmConfiguration::EditInheritedSettings(const PmNode* node, std::string key) const
{
    PmiSettingsOwner* owner = configuration_->FindTool(M2U(key));
    if (!owner)
        return PmSettings(nullptr);
    PmiNode* at = NodeOrRoot(configuration_, node);
    PmiNode* from = at->Parent() ? at->Parent() : at;
    return PmSettings(from->FindSettings(*configuration_, owner));
}

// An unknown key or null settings return false before anything is changed.
bool PmConfiguration::SetSettings(PmSettings* settings, const std::string& key, const PmNode* node) const
{
    PmiSettingsOwner* owner = configuration_->FindOwner(M2U(key));
    if (!owner || !settings)
        return false;
    return configuration_->SetSettings(NodeOrRoot(configuration_, node), owner, settings->Imp());
}

// This overload passes the key on as text, where the one above resolves it to an owner first.
bool PmConfiguration::SetSettings(COHSettings* settings, const std::string& key, const PmNode* node) const
{
    return configuration_->CommitOptionSettings(settings, M2U(key), NodeOrRoot(configuration_, node));
}

bool PmConfiguration::IsMfcEnabled(const PmNode* node) const
{
    return configuration_->IsMfcEnabled(NodeOrRoot(configuration_, node));
}

bool PmConfiguration::IsMfcSymsEnabled(const PmNode* node) const
{
    return configuration_->IsMfcSymsEnabled(NodeOrRoot(configuration_, node));
}

// The method is const because the handle itself stays the same; the configuration behind it does
// change.
void PmConfiguration::SetMfcEnabled(const PmNode* node, bool enabled) const
{
    configuration_->SetMfcEnabled(NodeOrRoot(configuration_, node), enabled);
}

void PmConfiguration::SetMfcSymsEnabled(const PmNode* node, bool enabled) const
{
    configuration_->SetMfcSymsEnabled(NodeOrRoot(configuration_, node), enabled);
}

// Any nonzero flavor counts as release, so 2 would give kReleaseFactorySettings just as 1 does.
PmConfiguration::FactorySettingsDefault PmConfiguration::FactorySettingsFlavor() const
{
    return configuration_->FactoryFlavor() != 0 ? kReleaseFactorySettings : kDebugFactorySettings;
}

// Both vectors are appended to, not cleared. The result is the final size of names: 2 entries
// already there and 3 found give 5.
int PmConfiguration::ValidSettingsOwners(std::vector<std::string>& names, std::vector<std::string>& displayNames) const
{
    std::vector<std::wstring> wideNames, wideDisplayNames;
    configuration_->ValidSettingsOwners(wideNames, wideDisplayNames);
    for (const std::wstring& n : wideNames)
        names.push_back(U2M(n));
    for (const std::wstring& n : wideDisplayNames)
        displayNames.push_back(U2M(n));
    return static_cast<int>(names.size());
}

std::vector<PmConfiguration::Plugin> PmConfiguration::GetDebuggerPlugins() const
{
    std::vector<Plugin> plugins;
    for (const PmiConfiguration::PluginEntry& e : configuration_->DebuggerPlugins()) {
        plugins.push_back(Plugin{U2M(e.name), U2M(e.description), U2M(e.dllFile), U2M(e.originator),
                                 U2M(e.version), e.loadState, e.defaultLoad});
    }
    return plugins;
}

// The engine identifies a plug-in by its position in the DebuggerPlugins list, so the file is
// first turned into an index with the engine's own path comparison. The first match decides the
// result; without a match nothing is changed and false is returned.
bool PmConfiguration::SetDebuggerPluginLoadState(const std::string& dllFile, bool load) const
{
    const std::wstring wanted = M2U(dllFile);
    const std::vector<PmiConfiguration::PluginEntry> plugins = configuration_->DebuggerPlugins();
    for (size_t i = 0; i < plugins.size(); ++i) {
        if (PmiConfiguration::SamePath(plugins[i].dllFile, wanted))
            return configuration_->SetDebuggerPluginLoadState(i, load);
    }
    return false;
}

void PmConfiguration::EnableBackgroundProcessing(bool enable) const
{
    configuration_->EnableBackgroundProcessing(enable);
}

bool PmConfiguration::IsLocked() const { return configuration_->IsLocked(); }

// Appends to the vector, which must not be null, and returns its total size including earlier
// entries.
int PmConfiguration::GetPathEnvironment(std::vector<std::string>* directories) const
{
    std::vector<std::wstring> wide;
    configuration_->GetPathEnvironment(wide);
    for (const std::wstring& d : wide)
        directories->push_back(U2M(d));
    return static_cast<int>(directories->size());
}
