/*
 * Takes a module's menu part from construction to removal and holds the pointer to the current
 * menu manager. A part registers itself when made; Show and Hide set a pending state that the
 * manager's UpdatePart acts on, and the final state follows only when that call succeeds.
 */
#include "ide/framework/gui/IfMenuPartImpl.h"

namespace {

IfMenuManager*& ManagerInstance()
{
    static IfMenuManager* instance = nullptr;
    return instance;
}

}  // namespace

IfMenuManager::IfMenuManager() { ManagerInstance() = this; }

IfMenuManager::~IfMenuManager()
{
    // The manager made last is the current one, so destroying an older one must leave the pointer
    // alone.
    if (ManagerInstance() == this)
        ManagerInstance() = nullptr;
}

IfMenuManager* IfMenuManager::Instance() { return ManagerInstance(); }

IfMenuPartImpl::IfMenuPartImpl(ResHandle module, const char* entryName, std::unique_ptr<IfMenu> menu)
    : menu_(std::move(menu)), entryName_(entryName ? entryName : ""), module_(module)
{
    Register();
}

IfMenuPartImpl::IfMenuPartImpl(ResHandle module, const char* entryName, const char* menuResourceName)
    : resourceName_(menuResourceName ? menuResourceName : ""), entryName_(entryName ? entryName : ""), module_(module)
{
    Register();
}

IfMenuPartImpl::IfMenuPartImpl(ResHandle module, const char* entryName, unsigned menuResourceId)
    : entryName_(entryName ? entryName : ""), resourceId_(menuResourceId & 0xFFFF), module_(module)
{
    Register();
}

void IfMenuPartImpl::Register()
{
    if (IfMenuManager* manager = IfMenuManager::Instance())
        manager->RegisterPart(entryName_, this);
}

IfMenuPartImpl::~IfMenuPartImpl()
{
    IfMenuManager* manager = IfMenuManager::Instance();
    if (!manager)
        return;
    // Hiding comes before unregistering, because HidePart needs the part's place in the manager's
    // list to find its items.
    if (state_ != Hidden) {
        state_ = HidePending;
        if (manager->UpdatePart(this))
            state_ = Hidden;
    }
    manager->UnregisterPart(this);
}

int IfMenuPartImpl::Load()
{
    // A menu that was handed in, or found earlier by id, is reused; a named one is looked up on
    // each call.
    if (menu_ && resourceName_.empty())
        return 1;
    const IfResourceKey key = resourceId_ ? IfResourceKey(resourceId_) : IfResourceKey(resourceName_);
    menu_ = IfGuiResources::FindMenu(module_, key);
    return menu_ ? 1 : 0;
}

void IfMenuPartImpl::Show()
{
    if (state_ == Shown)
        return;
    state_ = ShowPending;
    // On failure the part stays ShowPending, the state AddEntryPoint looks for when the entry
    // point appears.
    if (IfMenuManager* manager = IfMenuManager::Instance(); manager && manager->UpdatePart(this))
        state_ = Shown;
}

void IfMenuPartImpl::Hide()
{
    if (state_ == Hidden)
        return;
    state_ = HidePending;
    if (IfMenuManager* manager = IfMenuManager::Instance(); manager && manager->UpdatePart(this))
        state_ = Hidden;
}
