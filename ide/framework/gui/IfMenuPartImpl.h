#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "common/resources/ResInstance.h"
#include "ide/framework/gui/IfGuiExport.h"
#include "ide/framework/gui/IfGuiResources.h"

class IfMenuPartImpl;

// The application's menu structure, which puts the items of module menu parts at named entry
// points (the IDE program implements it; IfMenuMerger is the framework's model of it). One
// instance at a time.
class SHELLKITGUI_API IfMenuManager {
public:
    IfMenuManager();
    virtual ~IfMenuManager();
    static IfMenuManager* Instance();

    virtual void RegisterPart(std::string entryName, IfMenuPartImpl* part) = 0;
    virtual void UnregisterPart(IfMenuPartImpl* part) = 0;
    // Brings the menus in line with the part's pending state; false when that cannot be done
    // yet (the entry point does not exist yet).
    virtual bool UpdatePart(IfMenuPartImpl* part) = 0;
};

// A menu a module contributes at an entry point of the application's menus. It is hidden at
// first; Show and Hide ask the manager to insert or remove its items.
class SHELLKITGUI_API IfMenuPartImpl {
public:
    enum MenuState : uint32_t { Shown = 0, Hidden = 1, ShowPending = 2, HidePending = 3 };

    // Over a menu the part now owns; over a menu resource by name; by id. Each registers the
    // part with the manager under the entry name.
    IfMenuPartImpl(ResHandle module, const char* entryName, std::unique_ptr<IfMenu> menu);
    IfMenuPartImpl(ResHandle module, const char* entryName, const char* menuResourceName);
    IfMenuPartImpl(ResHandle module, const char* entryName, unsigned menuResourceId);
    // Takes the items out of the menus when they are in, then leaves the manager.
    virtual ~IfMenuPartImpl();
    IfMenuPartImpl(const IfMenuPartImpl&) = delete;
    IfMenuPartImpl& operator=(const IfMenuPartImpl&) = delete;

    // Loads the menu resource (own module first, then the resource chain, whose module then
    // becomes the part's); non-zero when the part has a menu.
    int Load();
    void Show();
    void Hide();
    // The items are in the menu (shown, or a hide is still pending).
    bool IsVisible() const { return state_ == Shown || state_ == HidePending; }
    int ItemCount() const { return menu_ ? static_cast<int>(menu_->items.size()) : 0; }

    MenuState GetState() const { return state_; }
    void SetState(MenuState state) { state_ = state; }
    const IfMenu* GetMenuHandle() const { return menu_.get(); }
    void SetMenuHandle(std::unique_ptr<IfMenu> menu) { menu_ = std::move(menu); }
    ResHandle GetModuleHandle() const { return module_; }
    const std::string& EntryName() const { return entryName_; }

private:
    void Register();

    MenuState state_ = Hidden;
    std::unique_ptr<IfMenu> menu_;
    std::string resourceName_;
    std::string entryName_;
    uint32_t resourceId_ = 0;
    ResHandle module_;
};
