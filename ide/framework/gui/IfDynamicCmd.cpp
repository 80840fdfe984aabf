/*
 * Maps module-local command and toolbar ids to application-wide ids through two shared pools, and
 * finds command texts by either kind of id. Commands and their enabled or checked queries go to
 * the registered global targets, each seeing its own module's commands under local ids. Handlers
 * and targets enter shared registries in their constructors and leave in their destructors, so
 * dispatch works on a copy and checks the live registry before each call. Accelerator parts
 * install through the current manager, which is also set by construction.
 */
#include "ide/framework/gui/IfDynamicCmd.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "common/resources/ResFrameworkServices.h"
#include "common/shellkit/IfLanguage.h"
#include "ide/framework/gui/IfIdPool.h"

namespace {

// The command pool, made known to the headless framework so that a module's ResString of one
// of its dynamic ids reads the module's string under the module-local id.
class CommandPoolWithLookup : public IfDynamicCmdLookup {
public:
    // The pool member is already built when this body runs and still exists when the destructor
    // body withdraws the lookup, so Module and Local never reach an unbuilt pool through it.
    CommandPoolWithLookup() { IfSetDynamicCmdLookup(this); }
    ~CommandPoolWithLookup() override { IfSetDynamicCmdLookup(nullptr); }
    ResHandle Module(unsigned id) const override { return pool.Module(id); }
    unsigned Local(unsigned id) const override { return pool.Local(id); }

    IfIdPool pool{true, kIfCmdLocalLow, kIfCmdLocalHigh, kIfCmdDynamicLow, kIfCmdDynamicHigh};
};

IfIdPool& CommandPool()
{
    static CommandPoolWithLookup commands;
    return commands.pool;
}

IfIdPool& ToolbarPool()
{
    static IfIdPool pool(false, 0, 0xFFFFFFFFu, kIfToolbarIdLow, kIfToolbarIdHigh);
    return pool;
}

std::vector<IfDynamicCmdEvent::Handler*>& CmdHandlers()
{
    // Built on first use, so a static Handler in another source file can register in any
    // initialisation order; the list is then also destroyed after that handler.
    static std::vector<IfDynamicCmdEvent::Handler*> handlers;
    return handlers;
}

std::set<IfGlobalCmdTarget*>& GlobalTargets()
{
    static std::set<IfGlobalCmdTarget*> targets;
    return targets;
}

std::pair<std::string, std::string> SplitPromptAndTip(std::string text)
{
    const auto feed = text.find('\n');
    // Only the first line feed separates: "Open a file\nOpen" gives the prompt "Open a file" and
    // the tip "Open". Without one the whole text is the prompt and the tip is empty.
    if (feed == std::string::npos)
        return {std::move(text), {}};
    return {text.substr(0, feed), text.substr(feed + 1)};
}

IfAccelManager*& AccelManagerInstance()
{
    static IfAccelManager* instance = nullptr;
    return instance;
}

}  // namespace

uint32_t IfDynamicCmdAcquireID(ResHandle module, uint32_t localId) { return CommandPool().Acquire(module, localId); }
void IfDynamicCmdReleaseID(uint32_t id) { CommandPool().Release(id); }
bool IfIsDynamicCommandID(uint32_t id) { return id >= kIfCmdDynamicLow && id <= kIfCmdDynamicHigh; }
ResHandle IfDynamicCmdModule(uint32_t id) { return CommandPool().Module(id); }
uint32_t IfDynamicCmd2ModuleLocal(uint32_t id) { return CommandPool().Local(id); }

uint32_t IfModuleLocalCmd2Dynamic(ResHandle module, uint32_t localId)
{
    // Ids outside the module-local range are passed back unchanged, so callers may hand in any
    // command id.
    if (!CommandPool().InLocalRange(localId))
        return localId;
    return CommandPool().Dynamic(module, localId);
}

uint32_t IfAcquireDynamicToolbarID(ResHandle module, uint32_t index) { return ToolbarPool().Acquire(module, index); }
void IfReleaseDynamicToolbarID(uint32_t id) { ToolbarPool().Release(id); }

void IfGetToolbarIdRange(uint32_t& low, uint32_t& high)
{
    low = kIfToolbarIdLow;
    high = kIfToolbarIdHigh;
}

std::pair<std::string, std::string> IfCmdResourceString(uint32_t id)
{
    // An id outside the dynamic range is read from the class library; a dynamic one is turned back
    // into its module and local id and read from that module.
    if (!IfIsDynamicCommandID(id)) {
        auto text = ResCurrentFrameworkServices().ClassLibraryLoadString(id);
        return text ? SplitPromptAndTip(std::move(*text)) : std::pair<std::string, std::string>{};
    }
    return IfCmdResourceString(IfDynamicCmdModule(id), IfDynamicCmd2ModuleLocal(id));
}

std::pair<std::string, std::string> IfCmdResourceString(ResHandle module, uint32_t id)
{
    constexpr size_t kMaxCommandString = 2047;
    if (!module)
        return {};
    auto text = module->FindString(id);
    if (!text)
        return {};
    // The cut comes before the split, so the limit covers prompt, line feed and tip together: with
    // the line feed at offset 2040, at most 6 characters of tip remain.
    return SplitPromptAndTip(std::string(text->substr(0, kMaxCommandString)));
}

std::string IfGetModuleFileName(ResHandle module)
{
    auto path = ResModuleFileName(module);
    if (!path)
        return {};
    // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
    // taken as the name.
    std::string name = path->substr(path->find_last_of('/') + 1);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which plain char could pass for non-ASCII bytes.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

IfDynamicCmdEvent::Handler::Handler() { CmdHandlers().push_back(this); }

IfDynamicCmdEvent::Handler::~Handler()
{
    auto& handlers = CmdHandlers();
    handlers.erase(std::remove(handlers.begin(), handlers.end(), this), handlers.end());
}

void IfDynamicCmdEvent::Notify() const
{
    // A handler may create or destroy handlers while it runs. Iterating a copy keeps the loop
    // valid, and the search compares pointers only, so a destroyed handler is skipped without
    // being touched. Handlers added meanwhile wait for the next Notify.
    const std::vector<Handler*> snapshot = CmdHandlers();
    for (Handler* handler : snapshot) {
        const auto& live = CmdHandlers();
        if (std::find(live.begin(), live.end(), handler) != live.end())
            handler->HandleEvent(*this);
    }
}

IfGlobalCmdTarget::IfGlobalCmdTarget() { GlobalTargets().insert(this); }
IfGlobalCmdTarget::~IfGlobalCmdTarget() { GlobalTargets().erase(this); }

namespace {

// The id a target gets for a command: the module's own id when the command is one of the
// target's module's dynamic commands.
uint32_t RoutedId(ResHandle module, ResHandle owner, uint32_t id)
{
    // A target without a module, or from another module than the command's owner, gets the id as
    // it came.
    return module && module == owner ? IfDynamicCmd2ModuleLocal(id) : id;
}

// Offers a command to the registered targets until one answers true; a target that an earlier
// one removed meanwhile is skipped.
template <class Ask>
bool OfferToTargets(Ask ask)
{
    // The set is ordered by pointer, so targets are not asked in order of registration; code must
    // not rely on which of two willing targets answers first.
    const std::set<IfGlobalCmdTarget*> snapshot = GlobalTargets();
    for (IfGlobalCmdTarget* target : snapshot)
        if (GlobalTargets().count(target) && ask(*target))
            return true;
    return false;
}

}  // namespace

bool IfGlobalCmdTarget::DispatchCmdMsg(uint32_t id)
{
    const ResHandle owner = IfDynamicCmdModule(id);
    return OfferToTargets(
        [&](IfGlobalCmdTarget& target) { return target.OnCmdMsg(RoutedId(target.ModuleInstance(), owner, id)); });
}

bool IfGlobalCmdTarget::DispatchUpdateCmd(uint32_t id, bool& enabled)
{
    const ResHandle owner = IfDynamicCmdModule(id);
    // The result says whether a target answered, while the state itself comes back in enabled;
    // false therefore doesn't mean that the command is disabled.
    return OfferToTargets([&](IfGlobalCmdTarget& target) {
        return target.OnUpdateCmd(RoutedId(target.ModuleInstance(), owner, id), enabled);
    });
}

bool IfGlobalCmdTarget::DispatchUpdateCheck(uint32_t id, bool& checked)
{
    const ResHandle owner = IfDynamicCmdModule(id);
    return OfferToTargets([&](IfGlobalCmdTarget& target) {
        return target.OnUpdateCheck(RoutedId(target.ModuleInstance(), owner, id), checked);
    });
}

IfHostConstLookup& IfHostConstLookup::Instance()
{
    static IfHostConstLookup instance;
    return instance;
}

bool IfHostConstLookup::GetValue(Key key, int* value) const
{
    // On a missing key the caller's value is left untouched, so a default set beforehand survives.
    auto found = values_.find(key);
    if (found == values_.end())
        return false;
    *value = found->second;
    return true;
}

void IfHostConstLookup::SetValue(Key key, int value) { values_[key] = value; }
void IfHostConstLookup::RemoveValue(Key key) { values_.erase(key); }

// The manager constructed last becomes the current one.
IfAccelManager::IfAccelManager() { AccelManagerInstance() = this; }

IfAccelManager::~IfAccelManager()
{
    // Only the current manager clears the pointer, so destroying an older one leaves its successor
    // in place.
    if (AccelManagerInstance() == this)
        AccelManagerInstance() = nullptr;
}

IfAccelManager* IfAccelManager::Instance() { return AccelManagerInstance(); }
ResHandle IfAccelManager::ModuleInstance(const IfAccelPartImpl& part) { return part.Module(); }

IfAccelPartImpl::IfAccelPartImpl(ResHandle module, std::string tableName, int type)
    : name_(std::move(tableName)), type_(type), module_(module) {}

IfAccelPartImpl::IfAccelPartImpl(ResHandle module, uint32_t tableId, int type)
    : id_(tableId), type_(type), module_(module) {}

bool IfAccelPartImpl::Install()
{
    // Without a manager, or when it refuses, the result is false and installed_ keeps its former
    // value; Uninstall follows the same rule.
    IfAccelManager* manager = IfAccelManager::Instance();
    const bool done = manager && manager->InstallAccelPart(*this);
    if (done)
        installed_ = true;
    return done;
}

bool IfAccelPartImpl::Uninstall()
{
    IfAccelManager* manager = IfAccelManager::Instance();
    const bool done = manager && manager->UninstallAccelPart(*this);
    if (done)
        installed_ = false;
    return done;
}

std::unique_ptr<IfAccelTable> IfAccelPartImpl::Load()
{
    // A nonzero table id takes precedence; the name is used only when the id is 0.
    const IfResourceKey key = id_ ? IfResourceKey(id_) : IfResourceKey(name_);
    return IfGuiResources::FindAccelTable(module_, key);
}
