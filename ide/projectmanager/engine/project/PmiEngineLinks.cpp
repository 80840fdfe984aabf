// What the project model asks of the build engine: tool chains and their owners, dependency
// graphs and build trees. A configuration made without a tool chain has no owners, and one
// without a dependency graph or build tree has nothing to record, force or refresh.
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiProject.h"

std::wstring PmiConfiguration::ToolChainName() const { return std::wstring(); }
std::vector<PmiSettingsOwner*> PmiConfiguration::Tools() const { return {}; }
std::vector<PmiSettingsOwner*> PmiConfiguration::Debuggers() const { return {}; }
PmiSettingsOwner* PmiConfiguration::FindTool(const std::wstring&) const { return nullptr; }
PmiSettingsOwner* PmiConfiguration::FindDebugger(const std::wstring&) const { return nullptr; }
PmiSettingsOwner* PmiConfiguration::GeneralTool() const { return nullptr; }
std::wstring PmiConfiguration::OwnerName(PmiSettingsOwner*) const { return std::wstring(); }
std::wstring PmiConfiguration::OwnerDisplayName(PmiSettingsOwner*) const { return std::wstring(); }
// The only number here that is not a count; it is the same for every name.
int PmiConfiguration::ArchiveVersion(const std::wstring&) const { return -1; }
PmiSettingsOwner* PmiConfiguration::AddUnknownOwner(const std::wstring&, int, bool) { return nullptr; }
bool PmiConfiguration::IsObsoleteSettings(const std::wstring&) const { return false; }
PmiSettings* PmiConfiguration::CreateOwnerSettings(PmiSettingsOwner*) { return nullptr; }
PmiSettings* PmiConfiguration::DebuggerSettingsFromBase(PmiSettingsOwner*, const PmiConfiguration&) { return nullptr; }
PmiSettings* PmiConfiguration::SettingsFromCoh(PmiSettingsOwner*, COHSettings*) { return nullptr; }
std::vector<std::wstring> PmiConfiguration::AdditionalGeneralSettings(PmiSettingsOwner*) const { return {}; }
PmiTool* PmiConfiguration::AsTool(PmiSettingsOwner*) const { return nullptr; }
bool PmiConfiguration::IsGeneralTool(PmiSettingsOwner*) const { return false; }
bool PmiConfiguration::IsMultiTool(PmiTool*) const { return false; }
bool PmiConfiguration::IsInternalTool(PmiSettingsOwner*) const { return false; }
// Answers true where the questions around it answer false: the provider is not consulted, so no
// owner is ever held inactive by its general settings.
bool PmiConfiguration::OwnerIsActive(PmiSettingsOwner*, const PmGeneralSettingsProvider*) const { return true; }
bool PmiConfiguration::OwnerAcceptsNodeSettings(PmiSettingsOwner*) const { return false; }
bool PmiConfiguration::OwnerAppliesToFile(PmiSettingsOwner*, PmiFile*) const { return false; }
PmiTool* PmiConfiguration::CompilerTool() const { return nullptr; }
PmiTool* PmiConfiguration::LinkTool() const { return nullptr; }
bool PmiConfiguration::ToolBuildsFile(PmiTool*, PmiFile*) const { return false; }
// The value is left untouched along with the false, so a caller can go on to another source of
// variables with what it had.
bool PmiConfiguration::ToolChainExpandVar(const std::wstring&, std::wstring&) const { return false; }
std::wstring PmiConfiguration::ToolkitDir() const { return std::wstring(); }
std::vector<PmiConfiguration::PluginEntry> PmiConfiguration::ToolChainPlugins() const { return {}; }
void PmiConfiguration::GraphForceRebuild(PmiNode*, PmiTool*) {}
std::vector<PmiNode*> PmiConfiguration::GraphGeneratedFiles(PmiNode*) const { return {}; }
void PmiConfiguration::GraphSetRebuildAll(bool) {}
void PmiConfiguration::GraphDropOutputGroups() {}
void PmiConfiguration::AbortBuildTree() {}
void PmiConfiguration::CreateBuildTree() {}
void PmiConfiguration::DestroyBuildTree() {}
void PmiConfiguration::RefreshBuildState() {}
// PmiProject calls this on every configuration after each change of the tree, so it must stay
// cheap and must bear being called many times in a row.
void PmiConfiguration::InvalidateBuildTree() {}

bool PmiConfiguration::CanCompile(PmiNode*) { return false; }
// Adds nothing and returns the size of the vector as it came in: with three nodes already there
// the result is 3, not 0. A caller that wants only the new entries must pass an empty vector.
int PmiConfiguration::TargetFiles(std::vector<PmiNode*>& files) { return static_cast<int>(files.size()); }
PmiNode* PmiConfiguration::ProducerOf(const PmiNode*) const { return nullptr; }
int PmiConfiguration::DependenciesAndOutputGroup(PmiNode*, std::vector<PmiNode*>& nodes) const
{
    // The vector's size, as in TargetFiles; nothing is appended.
    return static_cast<int>(nodes.size());
}
int PmiConfiguration::GetPathEnvironment(std::vector<std::wstring>& directories) const
{
    // Counts the directories the caller already had, by the same convention.
    return static_cast<int>(directories.size());
}

// With null for every name, PmiProject::AddConfiguration returns null before it makes or changes
// anything. AppendConfiguration does not ask for a tool chain and is not affected.
PmiToolChain* PmiProject::FindToolChain(const std::wstring&) const { return nullptr; }
// AddConfiguration asks for the graph only after it has found a tool chain.
PmiDepGraph* PmiProject::DepGraphFor(const std::wstring&) { return nullptr; }
// RemoveConfiguration calls this by name after the configuration itself is gone, so it must not
// look the configuration up.
void PmiProject::RemoveDepGraph(const std::wstring&) {}
void PmiProject::LoadDependencies() {}
// True means there was nothing that failed to be saved; false would make
// PmiProject::SaveGeneratedInfo log a warning on every save.
bool PmiProject::SaveDependencies() { return true; }
// Runs in the project's constructor, before the project is listed among the live ones. Neither
// this nor its counterpart touches depDatabase_.
void PmiProject::CreateDepDatabase() {}
void PmiProject::DestroyDepDatabase() {}
