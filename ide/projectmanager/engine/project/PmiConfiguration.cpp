/*
 * Holds what one configuration of a project adds to the shared node tree: settings per tool and
 * node, exclusion and other node flags, dirty marks, debugger plug-ins and output folders. A
 * commit refuses while the configuration is locked, changes the data under a block of the
 * background refresh, and then marks the project and requests the rebuilds that follow. A worker
 * thread refreshes the build state in cycles that a block can abort and hold off. Lookups that
 * inherit walk upward through UpperNode, and ExpandVar resolves the argument variables used in
 * paths.
 */
#include "ide/projectmanager/engine/project/PmiConfiguration.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <list>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "common/shellkit/IfArgVars.h"
#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "ide/projectmanager/engine/PmiBuildSupervisor.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/project/PmBuildEvent.h"
#include "ide/projectmanager/engine/options/COHOptionMediator.h"
#include "ide/projectmanager/engine/options/COHSettings.h"
#include "ide/projectmanager/engine/project/PmiClassicSettings.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"
#include "ide/projectmanager/engine/project/PmiProject.h"
#include "ide/projectmanager/engine/project/PmiProjectStrings.h"
#include "ide/projectmanager/engine/project/PmiSettings.h"

namespace {

// The refresh thread runs below normal priority.
void SetThreadNice(int nice)
{
    // Linux keeps the nice value per thread, so passing the kernel thread id slows this thread and
    // leaves the rest of the process alone. The result is not checked: on failure the thread keeps
    // its old priority.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
}

}  // namespace

struct PmiConfiguration::Body {
    PmiProject* project = nullptr;
    std::wstring name;
    PmiToolChain* toolChain = nullptr;
    PmiDepGraph* graph = nullptr;
    // These sets hold node addresses and own nothing. An entry in excluded or mfc also covers the
    // nodes below it, because IsExcluded and MfcNode search upward; an entry in discard is looked
    // up for that node alone.
    std::set<const PmiNode*> excluded;
    std::set<const PmiNode*> mfc;
    std::set<const PmiNode*> discard;
    // Owns the settings, first by tool or debugger and then by node. Tool-wide settings sit at the
    // root node. An entry can hold null when AddSettings was given null, so readers test the
    // pointer as well as the key.
    std::map<PmiSettingsOwner*, std::map<const PmiNode*, std::unique_ptr<PmiSettings>>> settings;

    // A node has a mark only while it is not up to date; no entry means up to date. The tools are
    // those that still have work to do on it.
    struct DirtyMark {
        std::set<const PmiTool*> tools;
        bool building = false;
    };
    // Written by build and refresh threads, read by the GUI.
    mutable std::mutex dirtyMutex;
    std::map<const PmiNode*, DirtyMark> dirty;

    std::atomic<bool> locked{false};
    int factoryFlavor = 0;

    // Background refresh. The gate is open while no block is held; the cycle is busy while the
    // worker refreshes. Stopping is cooperative: the refresh is aborted, the worker sees the
    // stop flag at its next wait, and the thread is joined.
    std::mutex backgroundMutex;
    // Serves both directions: the worker waits on it for the gate or the stop flag, and a blocking
    // thread waits on it for the cycle to end. Hence the notify_all calls.
    std::condition_variable backgroundChanged;
    std::thread worker;
    std::thread::id workerId;
    bool gateOpen = true;
    bool cycleBusy = false;
    // Tells whether a block is held, while gateOpen tells the worker whether it may start a cycle.
    // They are separate because switching processing off opens the gate even when another caller's
    // block is still recorded.
    bool blocked = false;
    std::atomic<bool> enabled{false};
    std::atomic<bool> stop{false};
    // Optional replacements for RefreshBuildState and AbortBuildTreeRefresh; an empty function
    // selects the built-in one.
    std::function<void()> refresh;
    std::function<void()> abortRefresh;

    std::atomic<bool> browseInfoEnabled{true};
    std::vector<PluginEntry> plugins;
    mutable std::mutex outputDirsMutex;
    mutable std::recursive_mutex recordsMutex;
    std::wstring exeDir, objDir, listDir;
};

PmiConfiguration::PmiConfiguration(PmiProject* project, const std::wstring& name, PmiToolChain* toolChain,
                                   PmiDepGraph* graph, int factoryFlavor)
    : body_(std::make_unique<Body>()), browse_(NewBrowseData())
{
    body_->project = project;
    body_->name = name;
    body_->toolChain = toolChain;
    body_->graph = graph;
    body_->factoryFlavor = factoryFlavor;
    // The fields above have to be filled first, since the variable expansion below already calls
    // back into this configuration and may read its project.
    CreateBuildTree();
    for (PluginEntry entry : ToolChainPlugins()) {
        std::wstring expanded;
        // A path that cannot be expanded stays in the list with its variables in place.
        if (PmiArgVarExpander::ExpandVars(entry.dllFile, expanded, *this))
            entry.dllFile = expanded;
        body_->plugins.push_back(std::move(entry));
    }
}

PmiConfiguration::~PmiConfiguration()
{
    // The worker refreshes the build tree, so it has to be stopped before the tree is destroyed.
    EnableBackgroundProcessing(false);
    DestroyBuildTree();
}

const std::wstring& PmiConfiguration::Name() const { return body_->name; }
std::wstring PmiConfiguration::ProjectName() const { return body_->project ? body_->project->Name() : std::wstring(); }
PmiProject* PmiConfiguration::Project() const { return body_->project; }
PmiToolChain* PmiConfiguration::GetToolChain() const { return body_->toolChain; }
PmiDepGraph* PmiConfiguration::DepGraph() const { return body_->graph; }
std::recursive_mutex& PmiConfiguration::RecordsLock() const { return body_->recordsMutex; }
PmiBuildTree* PmiConfiguration::BuildTree() const { return buildTree_; }
PmiGroup* PmiConfiguration::RootNode() const { return body_->project->RootGroup(); }
int PmiConfiguration::FactoryFlavor() const { return body_->factoryFlavor; }
bool PmiConfiguration::IsLocked() const { return body_->locked.load(); }

PmiFile* PmiConfiguration::FileNode(const std::wstring& path)
{
    return body_->project->FileNode(path);
}

PmiNode* PmiConfiguration::UpperNode(const PmiNode* node) const
{
    if (!node)
        return nullptr;
    // A node without a parent, such as a generated file, continues at the node that produces it.
    // Exclusion and the other upward searches therefore reach generated files through their
    // source.
    return node->Parent() ? node->Parent() : ProducerOf(node);
}

// Settings.

PmiSettings* PmiConfiguration::FindToolSettings(PmiSettingsOwner* owner) const
{
    return FindSettings(RootNode(), owner);
}

// Finds only what is stored at this very node; there is no fallback to a parent. Returns null when
// the owner or the node has no entry.
PmiSettings* PmiConfiguration::FindSettings(const PmiNode* node, PmiSettingsOwner* owner) const
{
    auto o = body_->settings.find(owner);
    if (o == body_->settings.end())
        return nullptr;
    auto n = o->second.find(node);
    return n == o->second.end() ? nullptr : n->second.get();
}

namespace {

// Stores the settings at the entry; committing the object an entry already holds keeps it.
void StoreEntry(std::unique_ptr<PmiSettings>& entry, PmiSettings* settings)
{
    // Calling reset with the pointer already held would delete the object and leave the entry
    // dangling.
    if (entry.get() != settings)
        entry.reset(settings);
}

}  // namespace

// Takes ownership and stores without a lock check, a block, a rebuild mark or an event. It suits
// setting up and loading; later changes go through SetSettings.
void PmiConfiguration::AddSettings(PmiNode* node, PmiSettingsOwner* owner, PmiSettings* settings)
{
    StoreEntry(body_->settings[owner][node], settings);
}

void PmiConfiguration::SendNodeEvent(PmiNode* node, int kind)
{
    RaiseNodeEvent(PmiNodeEvent{node, this, kind});
}

// Per-node flags.

bool PmiConfiguration::IsExplicitlyExcluded(const PmiNode* node) const { return body_->excluded.count(node) != 0; }
bool PmiConfiguration::IsMfcEnabled(const PmiNode* node) const { return body_->mfc.count(node) != 0; }
bool PmiConfiguration::IsMfcSymsEnabled(const PmiNode* node) const { return body_->discard.count(node) != 0; }

bool PmiConfiguration::IsExcluded(const PmiNode* node) const
{
    // Starts at the node itself, so its own exclusion counts as well as that of a node above it.
    for (const PmiNode* n = node; n; n = UpperNode(n)) {
        if (body_->excluded.count(n))
            return true;
    }
    return false;
}

// Returns the nearest marked node, starting with the node itself, or null. With both a group and
// its parent group marked, files in the inner group get the inner one.
PmiNode* PmiConfiguration::MfcNode(const PmiNode* node) const
{
    for (const PmiNode* n = node; n; n = UpperNode(n)) {
        if (body_->mfc.count(n))
            return const_cast<PmiNode*>(n);
    }
    return nullptr;
}

namespace {

// Lists the wanted nodes parent before child, in the order of the tree. Iterating over the set
// instead would give address order, which can change from run to run. A node that GetChildren does
// not reach from the start is left out.
void TreeOrder(PmiNode* node, const std::set<const PmiNode*>& wanted, std::vector<PmiNode*>& out)
{
    if (wanted.count(node))
        out.push_back(node);
    std::vector<PmiNode*> children;
    node->GetChildren(&children);
    for (PmiNode* child : children)
        TreeOrder(child, wanted, out);
}

}  // namespace

std::vector<PmiNode*> PmiConfiguration::ExcludedNodes() const
{
    std::vector<PmiNode*> out;
    TreeOrder(RootNode(), body_->excluded, out);
    return out;
}

std::vector<PmiNode*> PmiConfiguration::MfcNodes() const
{
    std::vector<PmiNode*> out;
    TreeOrder(RootNode(), body_->mfc, out);
    return out;
}

std::vector<PmiNode*> PmiConfiguration::MfcSymsNodes() const
{
    std::vector<PmiNode*> out;
    TreeOrder(RootNode(), body_->discard, out);
    return out;
}

// Dirty marks.

int PmiConfiguration::DirtyState(const PmiNode* node) const
{
    std::lock_guard<std::mutex> lock(body_->dirtyMutex);
    auto it = body_->dirty.find(node);
    if (it == body_->dirty.end())
        return kUpToDate;
    return it->second.building ? kBeingBuilt : kOutOfDate;
}

// Changes one tool's part of the node's mark and returns the state the node reaches. Only a change
// of that state travels to the upper node and raises an event.
int PmiConfiguration::SetDirtyState(PmiNode* node, PmiTool* tool, int state)
{
    if (!node)
        return kUpToDate;
    int reached;
    {
        std::lock_guard<std::mutex> lock(body_->dirtyMutex);
        auto it = body_->dirty.find(node);
        if (it == body_->dirty.end()) {
            // Reporting an unmarked node as up to date creates no entry and sends nothing.
            if (state == kUpToDate)
                return kUpToDate;
            Body::DirtyMark& mark = body_->dirty[node];
            mark.tools.insert(tool);
            mark.building = state == kBeingBuilt;
            reached = state == kBeingBuilt ? kBeingBuilt : kOutOfDate;
        } else {
            Body::DirtyMark& mark = it->second;
            const int old = mark.building ? kBeingBuilt : kOutOfDate;
            // Finishing one tool is not enough while others wait. With tools A and B marked,
            // finishing A leaves B and the node out of date; finishing B then empties the set and
            // removes the mark.
            if (state == kUpToDate) {
                mark.building = false;
                mark.tools.erase(tool);
                if (mark.tools.empty()) {
                    body_->dirty.erase(it);
                    reached = kUpToDate;
                } else {
                    reached = kOutOfDate;
                }
            } else if (state == kOutOfDate) {
                mark.building = false;
                mark.tools.insert(tool);
                reached = kOutOfDate;
            } else {
                mark.building = true;
                reached = kBeingBuilt;
            }
            // Ends the walk when the visible state is unchanged. In the case of A and B, finishing
            // A on an out-of-date node gives out of date again, so neither the upper node nor a
            // listener hears of it.
            if (reached == old)
                return reached;
        }
    }
    // Runs after the lock is released: the recursive call takes the same mutex, which is not
    // recursive, and event listeners may ask for DirtyState. The upper node's event goes out
    // before this node's.
    if (PmiNode* upper = UpperNode(node))
        SetDirtyState(upper, tool, reached);
    SendNodeEvent(node, 3);
    return reached;
}

// Debugger plug-ins.

std::vector<PmiConfiguration::PluginEntry> PmiConfiguration::DebuggerPlugins() const
{
    return body_->plugins;
}

void PmiConfiguration::SetDebuggerPlugins(std::vector<PluginEntry> plugins)
{
    body_->plugins = std::move(plugins);
}

// Returns whether the state changed. False therefore covers both an index out of range and a value
// that was already set, and in neither case is the project marked.
bool PmiConfiguration::SetDebuggerPluginLoadState(size_t index, bool load)
{
    if (index >= body_->plugins.size())
        return false;
    PluginEntry& entry = body_->plugins[index];
    const bool changed = entry.loadState != load;
    if (changed)
        MarkDebuggerSettingsModified();
    entry.loadState = load;
    return changed;
}

namespace {

// Reduces a path to its effective steps by text alone, without touching the disk. The parts a, .,
// b, .., c become a, c. A leading .. has nothing to cancel and is kept, and a second one after it
// is kept too.
std::vector<std::wstring> PathSteps(const std::wstring& path)
{
    std::list<std::wstring> parts;
    SplitComponents(path, parts);
    std::vector<std::wstring> steps;
    for (const std::wstring& part : parts) {
        if (part == L".")
            continue;
        if (part == L".." && !steps.empty() && steps.back() != L"..")
            steps.pop_back();
        else
            steps.push_back(part);
    }
    return steps;
}

}  // namespace

// Compares step by step and ignores case, so the parts Src, .., Lib match lib. Links on the disk
// are not followed.
bool PmiConfiguration::SamePath(const std::wstring& a, const std::wstring& b)
{
    const std::vector<std::wstring> x = PathSteps(a), y = PathSteps(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i) {
        if (x[i].size() != y[i].size() ||
            !std::equal(x[i].begin(), x[i].end(), y[i].begin(), [](wchar_t c, wchar_t d) {
                return std::towlower(static_cast<wint_t>(c)) == std::towlower(static_cast<wint_t>(d));
            }))
            return false;
    }
    return true;
}

bool PmiConfiguration::SetDebuggerPluginLoadStateByFile(const std::wstring& descriptionFile, bool load)
{
    // The given name may hold argument variables; if they cannot be expanded, the text is compared
    // as it stands. True means an entry was found, even when its state was already the wanted one.
    std::wstring expanded;
    if (!PmiArgVarExpander::ExpandVars(descriptionFile, expanded, *this))
        expanded = descriptionFile;
    for (PluginEntry& entry : body_->plugins) {
        if (SamePath(entry.descriptionFile, expanded)) {
            entry.loadState = load;
            return true;
        }
    }
    return false;
}

// General settings provider.

bool PmiConfiguration::BrowseInfoEnabled() const { return body_->browseInfoEnabled.load(); }
void PmiConfiguration::SetBrowseInfoEnabled(bool enabled) { body_->browseInfoEnabled = enabled; }

void PmiConfiguration::MarkProjectModified()
{
    body_->project->ConfigurationChanged(this);
}

void PmiConfiguration::MarkDebuggerSettingsModified()
{
    body_->project->DebuggerSettingsChanged(this);
}

// Background refresh.

bool PmiConfiguration::IsBackgroundEnabled() const { return body_->enabled.load(); }

bool PmiConfiguration::IsBlocked() const
{
    std::lock_guard<std::mutex> lock(body_->backgroundMutex);
    return body_->blocked;
}

// Starts or stops the worker. The exchange on the enabled flag makes a repeated call with the same
// value do nothing, so a second thread is not started over the first.
void PmiConfiguration::EnableBackgroundProcessing(bool enable)
{
    Body& b = *body_;
    if (enable) {
        if (b.enabled.exchange(true))
            return;
        std::lock_guard<std::mutex> lock(b.backgroundMutex);
        b.stop = false;
        // A block taken before the start still counts: the worker begins at a closed gate until it
        // is released.
        b.gateOpen = !b.blocked;
        b.worker = std::thread([this] { BackgroundWorker(); });
        b.workerId = b.worker.get_id();
        return;
    }
    if (!b.enabled.exchange(false))
        return;
    // Set before the block below, so that the worker finds the flag as soon as its aborted refresh
    // returns and does not begin another cycle.
    b.stop = true;
    // Called for its effect of aborting a running refresh and waiting for it. True means the block
    // is new and is dropped again here; false means another caller holds it, and that record
    // stays.
    if (BlockBackgroundProcessing()) {
        std::lock_guard<std::mutex> lock(b.backgroundMutex);
        b.blocked = false;
    }
    {
        // Taking the mutex between setting stop and notifying closes a gap: the worker cannot have
        // tested its wait condition before the flag was set and then fall asleep after the
        // notification.
        std::lock_guard<std::mutex> lock(b.backgroundMutex);
        b.gateOpen = true;
    }
    b.backgroundChanged.notify_all();
    if (b.worker.joinable()) {
        // A thread cannot join itself, so a stop that comes from inside a refresh detaches the
        // worker instead.
        if (std::this_thread::get_id() == b.workerId)
            b.worker.detach();
        else
            b.worker.join();
    }
}

// Closes the gate and returns once no refresh runs on another thread. True goes to the caller that
// set the block and should release it; false means one was already held, and such a caller must
// leave it alone.
bool PmiConfiguration::BlockBackgroundProcessing()
{
    Body& b = *body_;
    std::unique_lock<std::mutex> lock(b.backgroundMutex);
    // Closed before the busy test, so no new cycle gets through the gate while this thread waits
    // for the current one.
    b.gateOpen = false;
    // The worker itself may block from inside its refresh; waiting there for its own cycle to end
    // would never finish.
    if (b.cycleBusy && std::this_thread::get_id() != b.workerId) {
        // A refresh runs: cut it short, then wait for the worker to leave it.
        std::function<void()> abort = b.abortRefresh;
        // The abort runs without the mutex, because the worker needs that mutex to report the end
        // of its cycle. The function was copied under the lock, since SetBackgroundRefresh may
        // replace it meanwhile.
        lock.unlock();
        if (abort)
            abort();
        else
            AbortBuildTreeRefresh();
        lock.lock();
        b.backgroundChanged.wait(lock, [&] { return !b.cycleBusy; });
    }
    if (b.blocked)
        return false;
    b.blocked = true;
    return true;
}

// Blocks are not counted: a single call opens the gate, whoever closed it. Only the caller that
// got true from BlockBackgroundProcessing should make it.
void PmiConfiguration::UnblockBackgroundProcessing()
{
    Body& b = *body_;
    {
        std::lock_guard<std::mutex> lock(b.backgroundMutex);
        b.blocked = false;
        b.gateOpen = true;
    }
    b.backgroundChanged.notify_all();
}

// A cycle that is already running keeps the refresh function it copied; the new one is used from
// the next cycle on.
void PmiConfiguration::SetBackgroundRefresh(std::function<void()> refresh, std::function<void()> abort)
{
    std::lock_guard<std::mutex> lock(body_->backgroundMutex);
    body_->refresh = std::move(refresh);
    body_->abortRefresh = std::move(abort);
}

// Repeats a cycle until the stop flag is set: mark busy, refresh without the lock, clear busy,
// pause, and wait for the gate. The mutex is held except during the refresh and the waits, so busy
// and gate are seen consistently by a blocking thread.
void PmiConfiguration::BackgroundWorker()
{
    Body& b = *body_;
    SetThreadNice(1);
    std::unique_lock<std::mutex> lock(b.backgroundMutex);
    b.backgroundChanged.wait(lock, [&] { return b.gateOpen || b.stop.load(); });
    while (!b.stop.load()) {
        b.cycleBusy = true;
        // Under the lock: a block that comes later sees the cycle busy and its abort counts.
        BeginBuildTreeRefresh();
        // Copied so that the refresh can run unlocked; holding the mutex here would stop a
        // blocking thread from requesting the abort.
        std::function<void()> refresh = b.refresh;
        lock.unlock();
        // Processing may have been switched off between the start of the cycle and this point, in
        // which case the refresh is skipped.
        if (b.enabled.load()) {
            if (refresh)
                refresh();
            else
                RefreshBuildState();
        }
        lock.lock();
        b.cycleBusy = false;
        // Releases threads that wait in BlockBackgroundProcessing for the cycle to end.
        b.backgroundChanged.notify_all();
        // About two seconds between refreshes, ended early when processing is switched off.
        b.backgroundChanged.wait_for(lock, std::chrono::milliseconds(2000),
                                     [&] { return !b.enabled.load() || b.stop.load(); });
        // The pause can end while a block is held, so the gate is tested separately before the
        // next cycle.
        b.backgroundChanged.wait(lock, [&] { return b.gateOpen || b.stop.load(); });
    }
}

// Builds.

bool PmiConfiguration::Lock()
{
    if (body_->locked.exchange(true))
        return false;
    body_->project->Lock();
    return true;
}

void PmiConfiguration::Unlock()
{
    // The project is unlocked only if this configuration was locked, so its Lock and Unlock calls
    // stay paired even when Unlock is called twice.
    if (body_->locked.exchange(false))
        body_->project->Unlock();
}

// Output directories.

void PmiConfiguration::StoredOutputDirs(std::wstring* exeDir, std::wstring* objDir, std::wstring* listDir) const
{
    std::lock_guard<std::mutex> lock(body_->outputDirsMutex);
    *exeDir = body_->exeDir;
    *objDir = body_->objDir;
    *listDir = body_->listDir;
}

// Settings owners.

PmiSettingsOwner* PmiConfiguration::FindOwner(const std::wstring& key) const
{
    // Tools are searched before debuggers, so a tool wins if both know the key.
    if (PmiSettingsOwner* tool = FindTool(key))
        return tool;
    return FindDebugger(key);
}

int PmiConfiguration::ValidSettingsOwners(std::vector<std::wstring>& names, std::vector<std::wstring>& displayNames) const
{
    for (PmiSettingsOwner* tool : Tools()) {
        if (IsInternalTool(tool))
            continue;
        names.push_back(OwnerName(tool));
        displayNames.push_back(OwnerDisplayName(tool));
    }
    for (PmiSettingsOwner* debugger : Debuggers()) {
        names.push_back(OwnerName(debugger));
        displayNames.push_back(OwnerDisplayName(debugger));
    }
    // Counts the whole vector, including names the caller had in it beforehand; pass empty vectors
    // to get the number of owners.
    return static_cast<int>(names.size());
}

bool PmiConfiguration::ToolIsActive(const std::wstring& key, const PmGeneralSettingsProvider* provider) const
{
    PmiSettingsOwner* owner = FindOwner(key);
    // A key that belongs to no owner counts as active.
    return !owner || OwnerIsActive(owner, provider);
}

bool PmiConfiguration::HasLocalSettings(const PmiNode* node) const
{
    // Most nodes have no settings of their own: the tools are listed only for one that has.
    const bool any = std::any_of(body_->settings.begin(), body_->settings.end(), [node](const auto& entry) {
        const auto found = entry.second.find(node);
        return found != entry.second.end() && found->second;
    });
    if (!any)
        return false;
    for (PmiSettingsOwner* tool : Tools()) {
        if (FindSettings(node, tool))
            return true;
    }
    return false;
}

// Tells whether the node's own settings make a difference. Stored settings that equal what the
// upper node would supply do not count.
bool PmiConfiguration::HasRelevantSettings(const PmiNode* node) const
{
    // When a node above governs this one, the node's own settings are not considered. A node that
    // governs itself goes on to the comparison.
    const PmiNode* governing = MfcNode(node);
    if (governing && governing != node)
        return false;
    PmiNode* upper = UpperNode(node);
    auto& self = const_cast<PmiConfiguration&>(*this);
    for (const auto& [owner, nodes] : body_->settings) {
        auto it = nodes.find(node);
        if (it == nodes.end() || !it->second)
            continue;
        PmiSettings* inherited = upper ? upper->FindSettings(self, owner) : nullptr;
        if (!inherited || !it->second->Equal(inherited))
            return true;
    }
    return false;
}

namespace {

// Both tests apply to a file, but a group needs only an owner that accepts settings on nodes,
// since there is no file to match.
bool OwnerFitsNode(const PmiConfiguration& c, PmiSettingsOwner* owner, const PmiNode* node)
{
    if (!c.OwnerAcceptsNodeSettings(owner))
        return false;
    const PmiFile* file = node->AsFile();
    return !file || c.OwnerAppliesToFile(owner, const_cast<PmiFile*>(file));
}

}  // namespace

bool PmiConfiguration::CanHaveLocalSettings(const PmiNode* node) const
{
    for (PmiSettingsOwner* tool : Tools()) {
        if (OwnerFitsNode(*this, tool, node))
            return true;
    }
    return false;
}

int PmiConfiguration::LocalSettingsOwners(const PmiNode* node, std::vector<std::wstring>& names,
                                          std::vector<std::wstring>& displayNames) const
{
    for (PmiSettingsOwner* tool : Tools()) {
        if (!OwnerFitsNode(*this, tool, node))
            continue;
        names.push_back(OwnerName(tool));
        displayNames.push_back(OwnerDisplayName(tool));
    }
    return static_cast<int>(names.size());
}

// Gives the root settings of the general tool, or null when the tool chain has no such tool or
// nothing is stored for it yet.
PmiSettings* PmiConfiguration::GeneralSettings() const
{
    PmiSettingsOwner* general = GeneralTool();
    return general ? FindToolSettings(general) : nullptr;
}

// Setting up.

void PmiConfiguration::CreateFactorySettings()
{
    PmiGroup* root = RootNode();
    for (PmiSettingsOwner* tool : Tools()) {
        // Tool settings already at the root are kept, whereas each debugger below gets fresh ones
        // that replace what it had.
        if (!FindSettings(root, tool))
            AddSettings(root, tool, CreateOwnerSettings(tool));
    }
    for (PmiSettingsOwner* debugger : Debuggers())
        AddSettings(root, debugger, CreateOwnerSettings(debugger));
}

namespace {

// Copies tool settings node by node. Both configurations hang their settings on the same project
// nodes, so the node serves as key in each, but the tools are matched by name because the tool
// chains may differ. A tool unknown to the base, or a copy that comes back null, adds nothing.
void CopyNodeSettings(PmiConfiguration& target, const PmiConfiguration& base, PmiNode* node)
{
    for (PmiSettingsOwner* tool : target.Tools()) {
        PmiSettingsOwner* baseTool = base.FindTool(target.OwnerName(tool));
        PmiSettings* settings = baseTool ? base.FindSettings(node, baseTool) : nullptr;
        if (!settings)
            continue;
        if (PmiSettings* copy = settings->CopyFor(&target))
            target.AddSettings(node, tool, copy);
    }
    std::vector<PmiNode*> children;
    node->GetChildren(&children);
    for (PmiNode* child : children)
        CopyNodeSettings(target, base, child);
}

}  // namespace

// Takes over the tool settings of the whole tree, the debugger settings at the root and the
// plug-in list. Exclusions are not included; CopyExclusionsFrom copies those separately.
void PmiConfiguration::CopySettingsFrom(const PmiConfiguration& base)
{
    CopyNodeSettings(*this, base, RootNode());
    for (PmiSettingsOwner* debugger : Debuggers()) {
        PmiSettings* settings = DebuggerSettingsFromBase(debugger, base);
        // A debugger the base's tool chain does not know keeps its factory settings.
        AddSettings(RootNode(), debugger, settings ? settings : CreateOwnerSettings(debugger));
    }
    body_->plugins = base.body_->plugins;
}

void PmiConfiguration::CopyExclusionsFrom(const PmiConfiguration& base)
{
    body_->excluded = base.body_->excluded;
}

void PmiConfiguration::CompleteLoad()
{
    for (auto& [owner, nodes] : body_->settings) {
        for (auto& [node, settings] : nodes) {
            if (settings)
                settings->CompleteLoad();
        }
    }
    // Comes after the settings have completed their load, because the folders are expanded from
    // them. False stores the result without comparing it or raising events.
    RefreshStoredOutputDirs(false);
}

// Commits. Each change is made under a block of the background refresh, which reads the
// settings and flags; the consequences (rebuild marks, events) follow outside the block.

void PmiConfiguration::AfterSettingsChange(PmiNode* node, PmiSettingsOwner* owner)
{
    // Picks the smallest rebuild that covers the change. Debugger settings cause none; general
    // settings affect the whole build and the output folders; a multi tool is rebuilt everywhere;
    // another tool is rebuilt just below the node.
    PmiTool* tool = AsTool(owner);
    if (!tool) {
        MarkDebuggerSettingsModified();
        return;
    }
    MarkProjectModified();
    if (IsGeneralTool(owner)) {
        RequireFullRebuild();
        RefreshStoredOutputDirs(true);
    } else if (IsMultiTool(tool)) {
        ForceRebuildAll(tool);
    } else {
        ForceRebuildUnder(node, tool);
    }
}

// Ownership of settings passes to the configuration only when this returns true. On false, with
// the configuration locked, the caller still has to delete them.
bool PmiConfiguration::SetSettings(PmiNode* node, PmiSettingsOwner* owner, PmiSettings* settings)
{
    if (IsLocked())
        return false;
    {
        BackgroundBlock block(*this);
        StoreEntry(body_->settings[owner][node], settings);
    }
    AfterSettingsChange(node, owner);
    SendNodeEvent(node, 3);
    return true;
}

bool PmiConfiguration::RemoveSettings(PmiNode* node, PmiSettingsOwner* owner)
{
    if (IsLocked())
        return false;
    bool removed = false;
    {
        BackgroundBlock block(*this);
        auto o = body_->settings.find(owner);
        // True is returned even if there was nothing to remove, and the node event is sent as
        // well; only the lock gives false. Rebuild marks are left out when nothing was removed.
        removed = o != body_->settings.end() && o->second.erase(node) != 0;
    }
    if (removed)
        AfterSettingsChange(node, owner);
    SendNodeEvent(node, 3);
    return true;
}

// Wraps the option object in settings of the owner found by key and commits them. A null object
// means going back to the inherited settings, so the node's own are removed. False stands for a
// lock, an unknown key or an owner that cannot make settings from the object.
bool PmiConfiguration::CommitOptionSettings(COHSettings* settings, const std::wstring& key, PmiNode* node)
{
    if (IsLocked())
        return false;
    PmiSettingsOwner* owner = FindOwner(key);
    if (!owner)
        return false;
    if (!settings)
        return RemoveSettings(node, owner);
    PmiSettings* made = SettingsFromCoh(owner, settings);
    if (!made)
        return false;
    if (!SetSettings(node, owner, made)) {
        // A refused commit has not stored the wrapper, so it is still owned here.
        delete made;
        return false;
    }
    return true;
}

namespace {

// Returns true only if the set really changed. The setters below rely on this to avoid rebuilds
// for a flag that already had the value.
bool ChangeMembership(std::set<const PmiNode*>& set, const PmiNode* node, bool member)
{
    return member ? set.insert(node).second : set.erase(node) != 0;
}

}  // namespace

bool PmiConfiguration::SetExcluded(PmiNode* node, bool excluded)
{
    if (IsLocked())
        return false;
    bool changed;
    {
        BackgroundBlock block(*this);
        changed = ChangeMembership(body_->excluded, node, excluded);
    }
    if (changed) {
        MarkProjectModified();
        // If a marked node governs this one, the compiler has to run again for everything below
        // that marked node, as its set of members has changed. The link is redone either way.
        if (PmiNode* mfc = MfcNode(node))
            ForceRebuildUnder(mfc, CompilerTool());
        ForceRelink();
    }
    return true;
}

bool PmiConfiguration::SetMfcEnabled(PmiNode* node, bool enabled)
{
    if (IsLocked())
        return false;
    bool changed;
    PmiNode* governing = nullptr;
    {
        BackgroundBlock block(*this);
        // The lookup comes before the insertion when enabling and after the removal when
        // disabling, so for a real change it finds the marked node above and not this node. If
        // group G is marked and its file f is switched, G is found both times and rebuilt; with no
        // such node, only f is.
        if (enabled)
            governing = MfcNode(node);
        changed = ChangeMembership(body_->mfc, node, enabled);
        if (!enabled)
            governing = MfcNode(node);
    }
    if (changed) {
        MarkProjectModified();
        ForceRebuildUnder(governing ? governing : node, CompilerTool());
    }
    return true;
}

bool PmiConfiguration::SetMfcSymsEnabled(PmiNode* node, bool enabled)
{
    if (IsLocked())
        return false;
    bool changed;
    {
        BackgroundBlock block(*this);
        changed = ChangeMembership(body_->discard, node, enabled);
    }
    if (changed) {
        MarkProjectModified();
        ForceRebuildUnder(node, CompilerTool());
    }
    return true;
}

// Requests the rebuilds that moving the node would cause, and must run while the node is still at
// its old place, because it compares what applies there with what applies at the destination.
// Nothing is moved here.
void PmiConfiguration::CheckMove(PmiNode* node, PmiNode* destination)
{
    if (MfcNode(node) != MfcNode(destination))
        RequireFullRebuild();
    for (PmiSettingsOwner* owner : Tools()) {
        PmiSettings* used = node->FindSettings(*this, owner);
        PmiSettings* there = destination->FindSettings(*this, owner);
        // Only a tool whose settings would differ is rebuilt for the node, and one without
        // settings on either side is passed over.
        if (used && there && !used->Equal(there))
            ForceRebuildUnder(node, AsTool(owner));
    }
    if (IsExcluded(node) != IsExcluded(destination))
        ForceRebuildAll(LinkTool());
}

// Rebuild requests.

void PmiConfiguration::ForceRebuildUnder(PmiNode* node, PmiTool* tool)
{
    if (!node || !tool)
        return;
    PmiFile* file = node->AsFile();
    if (!file) {
        if (node->AsGroup()) {
            std::vector<PmiNode*> children;
            node->GetChildren(&children);
            for (PmiNode* child : children)
                ForceRebuildUnder(child, tool);
        }
        return;
    }
    if (ToolBuildsFile(tool, file))
        GraphForceRebuild(file, tool);
    for (PmiNode* generated : GraphGeneratedFiles(file)) {
        // A file listed among its own generated files would make the recursion endless, so it is
        // reported and skipped.
        if (generated == file) {
            LogBuild(kBuildError, M2U(PmiFormat(kPmOwnGeneratedFile, file->Name())));
            continue;
        }
        ForceRebuildUnder(generated, tool);
    }
}

void PmiConfiguration::ForceRebuildAll(PmiTool* tool)
{
    if (tool)
        GraphForceRebuild(nullptr, tool);
}

void PmiConfiguration::ForceRelink()
{
    ForceRebuildAll(LinkTool());
}

void PmiConfiguration::RequireFullRebuild()
{
    GraphSetRebuildAll(true);
}

// General settings provider.

bool PmiConfiguration::GetValue(const std::string& key, std::string* value) const
{
    if (key == "browseinfo") {
        *value = BrowseInfoEnabled() ? "on" : "off";
        return true;
    }
    PmiSettings* general = GeneralSettings();
    PmiClassicSettings* classic = general ? general->AsClassic() : nullptr;
    COHGeneralSettings* options = classic ? classic->COHGeneralSettings() : nullptr;
    return options && options->GetValue(key, *value);
}

// Argument variables.

bool PmiConfiguration::ExpandVar(const std::wstring& name, std::wstring& value)
{
    if (name == L"$PROJ_PATH$" || name == L"$PROJ_FNAME$" || name == L"$PROJ_DIR$" || name == L"$PROJ_FILES$" ||
        name == L"$PATHS_OF_PROJECT_HEADER_FILES$")
        return body_->project->ExpandVar(name, value);
    if (name == L"$TOOLKIT_DIR$" || name == L"$EXE_DIR$" || name == L"$OBJ_DIR$" || name == L"$LIST_DIR$")
        return ToolChainExpandVar(name, value);
    if (name == L"$TARGET_PATH$" || name == L"$TARGET_DIR$" || name == L"$TARGET_FNAME$" ||
        name == L"$TARGET_BNAME$" || name == L"$TARGET_BPATH$") {
        std::vector<PmiNode*> targets;
        // The variables describe the first target alone, and a configuration without a target file
        // cannot expand them.
        if (TargetFiles(targets) == 0 || !targets.front()->AsFile())
            return false;
        const std::wstring& path = targets.front()->AsFile()->Path();
        // With drive C:, directory \out, name app and extension .exe, TARGET_DIR gives C:\out,
        // TARGET_FNAME gives app.exe and TARGET_BPATH gives C:\out\app.
        PathParts parts;
        SplitPath(path, parts);
        if (name == L"$TARGET_PATH$")
            value = path;
        else if (name == L"$TARGET_DIR$")
            value = parts.drive + parts.directory;
        else if (name == L"$TARGET_FNAME$")
            value = parts.name + parts.extension;
        else if (name == L"$TARGET_BNAME$")
            value = parts.name;
        else
            value = parts.drive + parts.directory + L"\\" + parts.name;
        return true;
    }
    if (name == L"$ZT_DIR$" || name == L"$WS_DIR$") {
        std::string text = U2M(name);
        std::string failed;
        IfExpandSingleArgVars(text, false, failed);
        value = M2U(text);
        return true;
    }
    if (name == L"$PROJ_AND_USER_INCLUDE_FILES$" || name == L"$PROJ_AND_ALL_INCLUDE_FILES$") {
        // An empty prefix excludes nothing. For the user list it is the toolkit's inc folder: a
        // toolkit folder C:\tk gives C:\tk\inc\, and files under it are left out.
        std::wstring prefix;
        if (name == L"$PROJ_AND_USER_INCLUDE_FILES$") {
            prefix = ToolkitDir();
            if (prefix.size() > 3 && prefix.back() != L'\\' && prefix.back() != L'/')
                prefix += L'\\';
            prefix += L"inc\\";
        }
        std::set<std::wstring> files;
        CollectFiles(RootNode(), prefix, files);
        // The set has already sorted the paths and removed duplicates. They are appended to value,
        // one per line, so value should be empty on entry.
        for (const std::wstring& f : files) {
            if (!value.empty())
                value += L'\n';
            value += f;
        }
        return true;
    }
    if (ToolChainExpandVar(name, value))
        return true;
    if (name.size() < 2 || name.front() != L'$' || name.back() != L'$')
        return false;
    const std::wstring inner = name.substr(1, name.size() - 2);
    // An environment variable is written with an underscore inside each dollar sign: $_HOME_$ is
    // cut to _HOME_ and then to HOME. A variable that is set but empty expands to empty text,
    // while an unset one is logged as an error and fails.
    if (inner.size() > 2 && inner.front() == L'_' && inner.back() == L'_') {
        const std::wstring variable = inner.substr(1, inner.size() - 2);
        if (const char* set = std::getenv(U2M(variable).c_str())) {
            value = M2U(set);
            return true;
        }
        LogBuild(kBuildError, M2U(PmiFormat(kPmEnvironmentVariableUnset, variable, name)));
    }
    return false;
}

// Gathers the paths of the files below the node, including dependencies and outputs that are not
// its children. Groups add no path of their own but are searched like files.
void PmiConfiguration::CollectFiles(PmiNode* node, const std::wstring& excludedPrefix, std::set<std::wstring>& files)
{
    std::vector<PmiNode*> items;
    node->GetChildren(&items);
    std::vector<PmiNode*> added;
    DependenciesAndOutputGroup(node, added);
    std::sort(added.begin(), added.end(), PmiGroup::ChildOrder);
    // unique drops only neighbouring duplicates, so the sort has to come first.
    added.erase(std::unique(added.begin(), added.end()), added.end());
    items.insert(items.end(), added.begin(), added.end());
    for (PmiNode* item : items) {
        if (const PmiFile* file = item->AsFile()) {
            const std::wstring& path = file->Path();
            // Only the leading part of the path, as long as the prefix, is compared, and case is
            // ignored: with C:\tk\inc\, the first ten characters of C:\TK\inc\a.h match and the
            // file is left out. A path shorter than the prefix cannot lie under it.
            if (excludedPrefix.empty() || path.size() < excludedPrefix.size() ||
                !SamePath(path.substr(0, excludedPrefix.size()), excludedPrefix))
                files.insert(path);
        }
        CollectFiles(item, excludedPrefix, files);
    }
}

bool PmiConfiguration::ExpandOutputDir(const std::wstring& token, std::wstring* value, PmiBuildSupervisor& supervisor)
{
    // A failed expansion is no reason to stop: whatever value holds is still normalized. The
    // warning is left out for background work, which would otherwise repeat it with each refresh.
    if (!ExpandVar(token, *value) && !supervisor.IsBackground())
        LogBuild(kBuildWarning, M2U(PmiFormat(kPmOutputDirNotExpanded, token)));
    std::wstring normal;
    // On failure the text stays as expanded, not normalized, and false is returned.
    if (!NormalizePath(*value, normal))
        return false;
    *value = normal;
    return true;
}

void PmiConfiguration::ExpandOutputDirs(std::wstring* exeDir, std::wstring* objDir, std::wstring* listDir,
                                        PmiBuildSupervisor& supervisor)
{
    ExpandOutputDir(L"$EXE_DIR$", exeDir, supervisor);
    ExpandOutputDir(L"$OBJ_DIR$", objDir, supervisor);
    ExpandOutputDir(L"$LIST_DIR$", listDir, supervisor);
}

// Expands the three folders anew and stores them for StoredOutputDirs. With compare set, a
// difference also drops the graph's output groups, which belong to the old folders.
void PmiConfiguration::RefreshStoredOutputDirs(bool compare)
{
    PmiSilentBuildSupervisor silent;
    silent.SetBackground(true);
    std::wstring exe, obj, list;
    // Expansion runs before the mutex is taken, which is then held just for comparing and storing.
    ExpandOutputDirs(&exe, &obj, &list, silent);
    bool changed;
    {
        std::lock_guard<std::mutex> lock(body_->outputDirsMutex);
        changed = exe != body_->exeDir || obj != body_->objDir || list != body_->listDir;
        body_->exeDir = exe;
        body_->objDir = obj;
        body_->listDir = list;
    }
    if (compare && changed) {
        // The two events enclose the change of the groups. The records lock covers only the drop,
        // so listeners are not called while it is held.
        SendNodeEvent(nullptr, 0);
        {
            std::lock_guard<std::recursive_mutex> lock(RecordsLock());
            GraphDropOutputGroups();
        }
        SendNodeEvent(nullptr, 2);
    }
}

// The project's files that are built.

int PmiConfiguration::ProjectFiles(std::vector<PmiNode*>& files)
{
    std::vector<PmiFile*> members;
    body_->project->GetMemberFiles(members);
    for (PmiFile* f : members) {
        if (!IsExcluded(f))
            files.push_back(f);
    }
    // Counts the whole vector, including nodes that were in it before the call.
    return static_cast<int>(files.size());
}

namespace {

// The project as option evaluation sees it.
class ProjectSettingsHolder : public COHSettingsHolder {
public:
    // Keeps a reference to the configuration, so the holder must not outlive it; the two paths are
    // copies.
    ProjectSettingsHolder(PmiConfiguration& configuration, std::wstring input, std::wstring output)
        : configuration_(configuration), input_(std::move(input)), output_(std::move(output))
    {
    }
    COHToolSettings* GetToolSettings(const std::string& toolName) const override
    {
        PmiSettingsOwner* owner = configuration_.FindTool(M2U(toolName));
        // Gives the tool's root settings, not those of a node. An unknown tool, missing settings
        // or settings not based on the option library all give null.
        PmiSettings* settings = owner ? configuration_.FindToolSettings(owner) : nullptr;
        PmiClassicSettings* classic = settings ? settings->AsClassic() : nullptr;
        return classic ? classic->COHToolSettings() : nullptr;
    }
    std::string GetProjectName() const override { return U2M(configuration_.ProjectName()); }
    std::string GetProjectPath() const override
    {
        std::wstring dir;
        configuration_.ExpandVar(L"$PROJ_DIR$", dir);
        return U2M(dir);
    }
    std::string GetInputPath() const override { return U2M(input_); }
    std::string GetOutputPath() const override { return U2M(output_); }

private:
    PmiConfiguration& configuration_;
    std::wstring input_;
    std::wstring output_;
};

// The options of the further tools whose settings count as general settings for a tool.
class SimpleSettingsProxy : public GeneralSettingsProxy {
public:
    // Collects the settings objects once, at construction, and skips names without usable ones.
    // The pointers are borrowed, so the proxy must be gone before those settings are replaced or
    // removed.
    SimpleSettingsProxy(PmiConfiguration& configuration, const std::vector<std::wstring>& names)
    {
        for (const std::wstring& name : names) {
            PmiSettingsOwner* owner = configuration.FindOwner(name);
            PmiSettings* settings = owner ? configuration.FindToolSettings(owner) : nullptr;
            PmiClassicSettings* classic = settings ? settings->AsClassic() : nullptr;
            if (classic && classic->COHSettings())
                settings_.push_back(classic->COHSettings());
        }
    }
    COHOption* FindOption(const COHOptionDescriptor* descriptor) const override
    {
        // The order of the names decides: the first settings object that has the option supplies
        // it.
        for (COHSettings* s : settings_) {
            if (COHOption* option = s->SettingsI().FindOption(descriptor))
                return option;
        }
        return nullptr;
    }

private:
    std::vector<COHSettings*> settings_;
};

}  // namespace

std::unique_ptr<COHSettingsHolder> PmiConfiguration::MakeSettingsHolder(const std::wstring& inputPath,
                                                                        const std::wstring& outputPath)
{
    return std::make_unique<ProjectSettingsHolder>(*this, inputPath, outputPath);
}

std::unique_ptr<GeneralSettingsProxy> PmiConfiguration::MakeSettingsProxy(PmiSettingsOwner* owner)
{
    // The settings are looked up as they are now; a proxy made earlier does not notice a later
    // commit, so make one for each evaluation.
    return std::make_unique<SimpleSettingsProxy>(*this, AdditionalGeneralSettings(owner));
}
