/*
 * Builds a tool chain out of descriptor libraries and answers questions about its tools,
 * debuggers, files and directories. The base class works through GetTools, FindTool and similar
 * calls and keeps extension overrides and plugin lists; the standard chain supplies the entries
 * behind those calls. AddPart is called for each library and turns its descriptors into tools and
 * debuggers, and CompleteSetup then adds the built-in tools, sorts by kind and announces the
 * drivers. The sorted order matters afterwards, because lookups and planning walk the entries in
 * that order.
 */
#include "ide/projectmanager/engine/build/PmiToolChain.h"

#include <algorithm>
#include <unistd.h>

#include "common/shellkit/IfLanguage.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/projectmanager/engine/PmiArgVarExpander.h"
#include "ide/projectmanager/engine/PmiBuildSupervisor.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/PmtTool.h"
#include "ide/projectmanager/engine/PmtToolChainPart.h"
#include "ide/projectmanager/engine/build/PmiBrowseTools.h"
#include "ide/projectmanager/engine/build/PmiCustomTool.h"
#include "ide/projectmanager/engine/build/PmiDebugger.h"
#include "ide/projectmanager/engine/build/PmiSettingsAccess.h"
#include "ide/projectmanager/engine/build/PmiStandardTool.h"
#include "ide/projectmanager/engine/build/PmiToolChainManager.h"
#include "ide/projectmanager/engine/options/COHRegistry.h"
#include "ide/projectmanager/engine/options/COHSettings.h"
#include "ide/projectmanager/engine/project/PmGeneralSettingsProvider.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

// Kinds of the tool and debugger entries.
constexpr int kKindGeneral = 0;
// The numbers are also the sort order used by CompleteSetup: general, translators and collectors
// among the tools, debuggers before drivers among the debugger entries.
constexpr int kKindTranslator = 1;
constexpr int kKindCollector = 2;
constexpr int kKindDebugger = 3;
constexpr int kKindDriver = 4;

}  // namespace

// ---- PmiToolChain ----

PmiToolChain::PmiToolChain() = default;
PmiToolChain::~PmiToolChain() = default;

PmiSettingsOwner* PmiToolChain::FindSettingsOwner(const std::wstring& name)
{
    // Tools are searched first, so a tool hides a debugger of the same name.
    if (PmiTool* tool = FindTool(name))
        return tool;
    return FindDebugger(name);
}

int PmiToolChain::GetArchiveVersion(const std::wstring& name)
{
    PmiSettingsOwner* owner = FindSettingsOwner(name);
    return owner ? owner->ArchiveVersion() : -1;
}

void PmiToolChain::AdditionalGeneralSettings(const std::wstring& name, std::vector<std::wstring>& names)
{
    if (PmiSettingsOwner* owner = FindSettingsOwner(name))
        owner->AdditionalGeneralSettings(names);
}

bool PmiToolChain::IsObsoleteSettingsName(const std::wstring& name)
{
    // The names are gathered once, at the first question. A part added after that does not
    // contribute its names, so ask only when the chain is complete.
    if (!obsoleteKnown_) {
        std::vector<std::wstring> names;
        GetObsoleteSettingsNames(names);
        obsolete_.insert(names.begin(), names.end());
        obsoleteKnown_ = true;
    }
    return obsolete_.count(name) != 0;
}

// The compiler wins as soon as it is reached and accepts the file. Otherwise the last accepting
// tool in list order wins, because found is overwritten on each match: if A and then B accept and
// neither is the compiler, the result is B. Null means that no active tool takes the file.
PmiTool* PmiToolChain::FindToolForFile(PmiFile& file, PmiConfiguration& configuration,
                                       PmiBuildSupervisor& supervisor, bool singleToolsOnly)
{
    std::vector<PmiTool*> tools;
    GetTools(tools);
    PmiTool* compiler = GetCompiler(&configuration);
    PmiTool* found = nullptr;
    for (PmiTool* tool : tools) {
        if (singleToolsOnly && tool->AsMultiTool())
            continue;
        if (!tool->IsActive(&configuration) || !tool->Accepts(file, configuration, supervisor))
            continue;
        if (tool == compiler)
            return tool;
        found = tool;
    }
    return found;
}

void PmiToolChain::AddInvocations(const PmiFileList& files, const PmiInvocationList& planned,
                                  PmiInvocationList& created, PmiConfiguration& configuration,
                                  PmiBuildSupervisor& supervisor, bool singleToolsOnly)
{
    std::vector<PmiTool*> tools;
    GetTools(tools);
    for (PmiTool* tool : tools) {
        if (singleToolsOnly && tool->AsMultiTool())
            continue;
        if (!tool->IsActive(&configuration) || !tool->CanBuild(configuration))
            continue;
        // Each tool fills its own list, which is appended only after the tool returns. A tool that
        // throws therefore adds nothing to created, and planned does not change under a tool's
        // loop even if the caller passes one list for both. Tools do not see here what earlier
        // tools created in the same call, unless planned is that same list.
        PmiInvocationList fresh;
        tool->AddInvocations(files, planned, fresh, configuration, supervisor);
        created.insert(created.end(), fresh.begin(), fresh.end());
    }
}

// The file lies in a folder named after the chain inside the option storage directory and bears
// the chain's name again, with .xov added. The result is empty when there is no storage directory,
// and callers then do nothing.
std::string PmiToolChain::ExtensionOverridePath(bool create)
{
    std::string storage;
    if (!IfGetOptionStorageDirectory(storage))
        return {};
    std::wstring folder = JoinPath(M2U(storage), Name());
    // Only a write makes the tool chain's folder: reading, or removing a file that is not
    // there, leaves the user's settings folder as it was.
    if (create)
        CreateDirectoryTree(folder);
    return NativePath(JoinPath(folder, Name() + L".xov"));
}

// Needs the tools to be in place, since each entry is matched by name through FindTool and entries
// for other names are skipped. An override that is not mentioned in the file is left as it is, not
// cleared.
void PmiToolChain::LoadExtensionOverrides()
{
    std::string path = ExtensionOverridePath(false);
    PxXmlTree tree;
    if (path.empty() || !tree.Load(path))
        return;
    PxXmlNode chain;
    // The search runs over the top-level nodes and their siblings, so the toolchain element need
    // not be the first one.
    for (PxXmlNode node = tree.Root(); node; node = node.NextSibling()) {
        if (node.Name() == "toolchain") {
            chain = node;
            break;
        }
    }
    for (PxXmlNode tool = chain.FirstChild("tool"); tool; tool = tool.NextSibling("tool")) {
        std::string name;
        std::string settings;
        tool.GetValue("name", name);
        if (PmiTool* found = FindTool(M2U(name))) {
            tool.GetValue("settings", settings);
            found->SetExtensionOverride(M2U(settings));
        }
    }
}

void PmiToolChain::SaveExtensionOverrides()
{
    std::vector<PmiTool*> tools;
    GetTools(tools);
    std::vector<std::pair<PmiTool*, std::wstring>> overrides;
    for (PmiTool* tool : tools) {
        std::wstring text;
        if (tool->GetExtensionOverride(&text))
            overrides.emplace_back(tool, text);
    }
    std::string path = ExtensionOverridePath(overrides.size() > 0);
    if (path.empty())
        return;
    // With no override left the file is removed; otherwise the next load would bring back
    // overrides the user has cleared.
    if (overrides.empty()) {
        ::unlink(path.c_str());
        return;
    }
    PxXmlTree tree("toolchain");
    for (const auto& [tool, text] : overrides) {
        PxXmlNode node = tree.Root().NewChild("tool");
        node.AddValue("name", U2M(tool->Name()));
        node.AddValue("settings", U2M(text));
    }
    tree.SaveAs(path);
}

int PmiToolChain::GetPathEnvironment(std::vector<std::string>& directories, PmiArgVarExpander& expander)
{
    // The list is cleared here, so an overriding method must call this one before it adds
    // directories of its own.
    directories.clear();
    std::list<std::wstring> files;
    FindFiles(L"*.ztpath", JoinPath(GetToolkitDir(), L"config"), files, false);
    for (const std::wstring& file : files) {
        PxXmlTree tree;
        if (!tree.Load(NativePath(file)) || !tree.Root() || tree.Root().Name() != "paths")
            continue;
        for (PxXmlNode path = tree.Root().FirstChild("path"); path; path = path.NextSibling("path")) {
            std::string directory;
            std::wstring expanded;
            // A directory whose variables cannot be expanded is left out rather than passed on
            // with the variable still in it.
            if (path.GetValue("directory", directory) &&
                PmiArgVarExpander::ExpandVars(M2U(directory), expanded, expander))
                directories.push_back(U2M(expanded));
        }
    }
    return int(directories.size());
}

std::vector<std::wstring> PmiToolChain::GetPluginFiles()
{
    // The folders are searched once per chain object; plugin files that appear later are not
    // noticed. Callers get a copy, so they cannot disturb the kept list.
    if (!pluginFilesKnown_) {
        std::list<std::wstring> files;
        FindFiles(L"*.ztplugin", JoinPath(GetToolkitDir(), L"plugins"), files, true);
        FindFiles(L"*.ztplugin", JoinPath(JoinPath(InstallDirectory(), L"common"), L"plugins"), files, true);
        // A description in the active language stands in for the plain one beside it;
        // descriptions in other languages are left out.
        std::set<std::wstring> found(files.begin(), files.end());
        pluginFiles_.clear();
        for (const std::wstring& file : files) {
            // A file is kept if it is its own variant, or if its variant was not found, provided
            // it also passes the active-language test. When the variant does exist, the plain file
            // is dropped and the variant is judged on its own turn in the loop.
            std::wstring variant = IfLanguageSpecificFileNameW(U2M(file));
            if ((variant == file || found.count(variant) == 0) && IfIsActiveLanguageFile(file))
                pluginFiles_.push_back(file);
        }
        pluginFilesKnown_ = true;
    }
    return pluginFiles_;
}

// Only the file list is cached; the descriptions are parsed again on each call. A file that does
// not load or has another root element is skipped without a report.
std::vector<PmiPluginDescription> PmiToolChain::GetDebuggerPlugins()
{
    std::vector<PmiPluginDescription> plugins;
    for (const std::wstring& file : GetPluginFiles()) {
        PxXmlTree tree;
        if (!tree.Load(NativePath(file)) || !tree.Root() || tree.Root().Name() != "plugin")
            continue;
        PxXmlNode root = tree.Root();
        std::string name, description, library, originator, load;
        // A name and a library are required. The comma expression reads the description but always
        // yields true, so a plugin without one is still listed.
        if (!root.GetValue("name", name) || !(root.GetValue("description", description), true) ||
            !root.GetValue("dllFile", library))
            continue;
        root.GetValue("originator", originator);
        PmiPluginDescription plugin;
        plugin.file = file;
        plugin.name = M2U(name);
        plugin.description = M2U(description);
        plugin.library = M2U(library);
        plugin.originator = M2U(originator);
        // Only the exact text "yes" turns loading on; a missing value or any other spelling leaves
        // it off. The current load state starts out equal to this default.
        plugin.loadByDefault = root.GetValue("defaultLoad", load) && load == "yes";
        plugin.load = plugin.loadByDefault;
        plugins.push_back(std::move(plugin));
    }
    return plugins;
}

// ---- PmiStandardToolChain ----

PmiStandardToolChain::PmiStandardToolChain(std::wstring familyName, std::wstring displayName)
    : familyName_(std::move(familyName)), displayName_(std::move(displayName))
{
}

PmiStandardToolChain::~PmiStandardToolChain() = default;

// Appends to the caller's list and returns its total size, not the number added: a list that held
// two entries and gains five returns 7. The pointers stay owned by the chain.
int PmiStandardToolChain::GetTools(std::vector<PmiTool*>& tools)
{
    // Asked for every row of the workspace window and every file of a build: one allocation.
    tools.reserve(tools.size() + tools_.size());
    for (const ToolEntry& entry : tools_)
        tools.push_back(entry.tool);
    return int(tools.size());
}

PmiTool* PmiStandardToolChain::FindTool(const std::wstring& name)
{
    for (const ToolEntry& entry : tools_) {
        if (entry.tool->Name() == name)
            return entry.tool;
    }
    return nullptr;
}

int PmiStandardToolChain::GetDebuggers(std::vector<PmiDebugger*>& debuggers)
{
    for (const DebuggerEntry& entry : debuggers_)
        debuggers.push_back(entry.debugger);
    return int(debuggers.size());
}

PmiDebugger* PmiStandardToolChain::FindDebugger(const std::wstring& name)
{
    for (const DebuggerEntry& entry : debuggers_) {
        if (entry.debugger->Name() == name)
            return entry.debugger;
    }
    return nullptr;
}

// Chosen by a fixed name, not by position or kind, so the result is null when no debugger entry
// bears that name.
PmiDebugger* PmiStandardToolChain::GetActiveDebugger() { return FindDebugger(L"Probix"); }

PmiSettingsOwner* PmiStandardToolChain::AddUnknownOwner(const std::wstring& name, int archiveVersion, bool debugger)
{
    if (debugger) {
        auto owner = std::make_unique<PmiUnknownDebugger>(name, *this, archiveVersion);
        // Entered as a driver without a library, so RegisterDynamicDrivers never looks for entry
        // points on its behalf, and GetToolType answers 4 for it.
        debuggers_.push_back({kKindDriver, owner.get(), nullptr});
        ownedDebuggers_.push_back(std::move(owner));
        return debuggers_.back().debugger;
    }
    auto owner = std::make_unique<PmiUnknownTool>(name, *this, archiveVersion);
    // The pointer is taken before the move, which leaves owner null.
    PmiTool* tool = owner.get();
    AddTool(kKindTranslator, std::move(owner));
    return tool;
}

int PmiStandardToolChain::GetObsoleteSettingsNames(std::vector<std::wstring>& names)
{
    names.clear();
    for (const PartEntry& entry : parts_)
        entry.part->GetObsoleteSettingsNames(names);
    return int(names.size());
}

// Answers 1 for the general tool, 2 for other tools, 3 for a debugger, 4 for a driver and 0 for an
// unknown name. Tools are searched before debuggers, as in FindSettingsOwner.
int PmiStandardToolChain::GetToolType(const std::wstring& name)
{
    for (const ToolEntry& entry : tools_) {
        if (entry.tool->Name() == name)
            return entry.kind == kKindGeneral ? 1 : 2;
    }
    for (const DebuggerEntry& entry : debuggers_) {
        if (entry.debugger->Name() == name)
            return entry.kind == kKindDebugger ? 3 : 4;
    }
    return 0;
}

// Tries the toolkit folder, then the configuration's output folders, then the parts in the order
// they were added. An output folder variable without a configuration, without general settings or
// with a failed expansion is not an error yet: the parts are still asked, and false comes only
// when none of them knows the name.
bool PmiStandardToolChain::ExpandDirectoryVariable(const std::wstring& name, std::wstring& value,
                                                   PmiConfiguration* configuration)
{
    if (name == L"$TOOLKIT_DIR$") {
        value = toolkitDir_;
        return true;
    }
    if (configuration && (name == L"$EXE_DIR$" || name == L"$OBJ_DIR$" || name == L"$LIST_DIR$")) {
        if (COHGeneralSettings* general = CohGeneralSettings(*configuration)) {
            std::string directory;
            if (name == L"$EXE_DIR$")
                general->GetExePath(directory);
            else if (name == L"$OBJ_DIR$")
                general->GetObjPath(directory);
            else
                general->GetListPath(directory);
            // The stored output path may be relative; it is made absolute against the project
            // folder, so an object path of Debug/Obj ends up below that folder.
            if (ExpandToAbsolute(L"$PROJ_DIR$", M2U(directory), value, *configuration))
                return true;
        }
    }
    for (const PartEntry& entry : parts_) {
        if (entry.part->ExpandVariable(name, value))
            return true;
    }
    return false;
}

PmiTool* PmiStandardToolChain::GetOutputTool(PmGeneralSettingsProvider* settings)
{
    // Only the exact value "exe" selects the linker. Any other value, and missing settings too,
    // selects the librarian.
    if (settings && settings->GetValue(PmGeneralSettingsProvider::kLibExeKey) == "exe")
        return linker_;
    return librarian_;
}

bool PmiStandardToolChain::SupportsContextHelp()
{
    return std::any_of(parts_.begin(), parts_.end(),
                       [](const PartEntry& entry) { return entry.part->SupportsContextHelp(); });
}

bool PmiStandardToolChain::GetHelpId(const std::wstring& name, std::string& tag)
{
    // The search stops at the first part that knows the name, and that part fills the tag.
    return std::any_of(parts_.begin(), parts_.end(),
                       [&](const PartEntry& entry) { return entry.part->GetHelpTag(name, tag); });
}

// The descriptors of this system export no attribute entry.
// The first part whose library exports the attribute query answers; -1 when none does.
int PmiStandardToolChain::GetYtdAttribute(int attribute)
{
    using AttributeFunction = int(int);
    for (const PartEntry& entry : parts_) {
        // The cast trusts the export to have the int(int) signature; nothing here can check it.
        // The first library with the export decides, even if it answers -1 itself, so callers
        // cannot tell that answer from a missing export.
        if (auto* query = reinterpret_cast<AttributeFunction*>(entryFinder_(entry.path, "YtdGetAttribute")))
            return query(attribute);
    }
    return -1;
}

// Appends without clearing and returns the total size of the list, as GetTools does.
int PmiStandardToolChain::GetResourceModules(std::vector<const void*>& modules)
{
    for (const PartEntry& entry : parts_)
        modules.push_back(entry.part->GetModule());
    return int(modules.size());
}

int PmiStandardToolChain::GetPathEnvironment(std::vector<std::string>& directories, PmiArgVarExpander& expander)
{
    // Must come first, because the base method clears the list. Its directories therefore precede
    // those of the parts, and each part adds its library's folder before its own directories.
    PmiToolChain::GetPathEnvironment(directories, expander);
    for (const PartEntry& entry : parts_) {
        directories.push_back(U2M(ParentDirectory(entry.path)));
        std::vector<std::string> own;
        entry.part->GetPathEnvironment(own);
        for (const std::string& directory : own) {
            std::wstring expanded;
            PmiArgVarExpander::ExpandVars(M2U(directory), expanded, expander);
            directories.push_back(U2M(expanded));
        }
    }
    return int(directories.size());
}

// Two lists hold each tool: tools_ carries the kind and the order, ownedTools_ the ownership.
// Sorting tools_ thus moves plain pointers only, and the raw pointer has to be stored before the
// move empties the parameter.
void PmiStandardToolChain::AddTool(int kind, std::unique_ptr<PmiTool> tool)
{
    tools_.push_back({kind, tool.get()});
    ownedTools_.push_back(std::move(tool));
}

// Takes in one descriptor library. The part is called again by many later methods, so it must stay
// alive as long as the chain uses it. Call this before CompleteSetup, which does the sorting and
// the driver registration.
void PmiStandardToolChain::AddPart(PmtToolChainPart* part, const std::wstring& libraryPath)
{
    parts_.push_back({part, libraryPath});
    if (!registry_)
        registry_ = std::make_unique<COHRegistryBase>();
    // All parts share one registry. The option pages go in before CreateTools, which hands the
    // registry to each tool it makes.
    part->GetOptionPages(registry_.get());
    CreateTools(part, libraryPath);
    std::wstring directory = ParentDirectory(ParentDirectory(libraryPath));
    // The toolkit folder is the shortest grandparent folder among the libraries. /kit/bin/a.so
    // gives /kit, and /kit/sub/bin/b.so, which gives /kit/sub, does not replace it. On equal
    // length the first one stays.
    if (toolkitDir_.empty() || directory.size() < toolkitDir_.size())
        toolkitDir_ = directory;
}

// Makes one object per descriptor, choosing the class by category and, for translators, by type.
// The shortcuts such as compiler_ and linker_ are set along the way, and a later descriptor of the
// same type replaces an earlier one. A descriptor of a category not handled here creates nothing.
void PmiStandardToolChain::CreateTools(PmtToolChainPart* part, const std::wstring& libraryPath)
{
    std::vector<PmtTool*> descriptorTools;
    part->GetTools(descriptorTools);
    for (PmtTool* descriptor : descriptorTools) {
        std::wstring name = descriptor->Name();
        int category = descriptor->Category();
        int type = descriptor->ToolType();
        if (category == PmtTool::kGeneral) {
            auto tool = std::make_unique<PmiStandardGeneralTool>(name, *descriptor, *this, registry_.get());
            general_ = tool.get();
            AddTool(kKindGeneral, std::move(tool));
        } else if (category == PmtTool::kTranslator) {
            std::unique_ptr<PmiTool> tool;
            if (type == PmtTool::kMultiFileCompiler)
                tool = std::make_unique<PmiMfcCompilerTool>(name, *descriptor, *this, registry_.get());
            else
                tool = std::make_unique<PmiStandardSingleTool>(name, *descriptor, *this, registry_.get());
            // A multi-file compiler counts as the compiler too, so it gets the preference in
            // FindToolForFile if GetCompiler returns this tool.
            if (type == PmtTool::kCompiler || type == PmtTool::kMultiFileCompiler)
                compiler_ = tool.get();
            if (type == PmtTool::kMultiFileCompiler)
                multiFile_ = true;
            if (type == PmtTool::kAssembler)
                assembler_ = tool.get();
            AddTool(kKindTranslator, std::move(tool));
        } else if (category == PmtTool::kCollector) {
            auto tool = std::make_unique<PmiStandardMultiTool>(name, *descriptor, *this, registry_.get());
            if (type == PmtTool::kLinker)
                linker_ = tool.get();
            if (type == PmtTool::kLibrarian)
                librarian_ = tool.get();
            AddTool(kKindCollector, std::move(tool));
        } else if (category == PmtTool::kDebugger || category == PmtTool::kDebuggerDriver) {
            auto debugger = std::make_unique<PmiStandardDebugger>(*descriptor, *this, registry_.get());
            // The descriptor's category is stored directly as the entry's kind, so the values of
            // kDebugger and kDebuggerDriver must stay equal to kKindDebugger and kKindDriver,
            // which other methods compare against.
            debuggers_.push_back({category, debugger.get(), part->GetModule(), libraryPath});
            ownedDebuggers_.push_back(std::move(debugger));
        }
    }
}

// Run once, after the last AddPart: a second call would add the built-in tools again.
void PmiStandardToolChain::CompleteSetup()
{
    AddTool(kKindTranslator, std::make_unique<PmiCustomTool>());
    AddTool(kKindTranslator, std::make_unique<PmiBrowseCompiler>());
    auto browseLinker = std::make_unique<PmiBrowseLinker>();
    browseLinker_ = browseLinker.get();
    AddTool(kKindTranslator, std::move(browseLinker));
    auto buildAction = std::make_unique<PmiBuildActionTool>();
    buildAction_ = buildAction.get();
    AddTool(kKindTranslator, std::move(buildAction));
    auto byKind = [](const auto& a, const auto& b) { return a.kind < b.kind; };
    // The stable sort keeps the order of adding within a kind. Entries added as linker, compiler,
    // general and custom tool become general, compiler, custom tool, linker. Collectors thus come
    // last, which also favours them in FindToolForFile when several tools accept a file and the
    // compiler does not.
    std::stable_sort(tools_.begin(), tools_.end(), byKind);
    std::stable_sort(debuggers_.begin(), debuggers_.end(), byKind);
    RegisterDynamicDrivers();
}

// Every debugger library that takes dynamic drivers hears of all the chain's drivers, after
// every library was loaded, so the order of loading does not matter.
void PmiStandardToolChain::RegisterDynamicDrivers()
{
    using ClearFunction = void();
    using AddFunction = void(const char*, const char*);
    for (const DebuggerEntry& debugger : debuggers_) {
        if (debugger.kind != kKindDebugger)
            continue;
        auto* clear = reinterpret_cast<ClearFunction*>(entryFinder_(debugger.library, "DOHelpers_ClearDynamicDrivers"));
        auto* add = reinterpret_cast<AddFunction*>(entryFinder_(debugger.library, "DOHelpers_AddDynamicDriver"));
        // Both entry points are needed; a library that exports only one is left untouched.
        if (clear == nullptr || add == nullptr)
            continue;
        // Emptying the library's list first keeps a repeated registration from adding to the
        // earlier one.
        clear();
        for (const DebuggerEntry& driver : debuggers_) {
            // The strings passed to add are temporaries that end with the call, so a library that
            // wants to keep them must copy them.
            if (driver.kind == kKindDriver)
                add(U2M(driver.debugger->Name()).c_str(), U2M(driver.debugger->DisplayName()).c_str());
        }
    }
}

// The finder serves GetYtdAttribute and RegisterDynamicDrivers. To affect driver registration it
// must be set before CompleteSetup.
void PmiStandardToolChain::SetEntryFinder(EntryFinder finder) { entryFinder_ = std::move(finder); }

void* PmiStandardToolChain::FindLibraryEntry(const std::wstring& library, const char* name)
{
    // Goes to FindDescriptorEntry directly, so a finder given to SetEntryFinder does not change
    // what this method returns.
    return FindDescriptorEntry(library, name);
}
