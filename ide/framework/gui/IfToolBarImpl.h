#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/resources/ResInstance.h"
#include "ide/framework/gui/IfGuiExport.h"
#include "ide/framework/gui/IfGuiResources.h"
#include "ide/framework/gui/IfIdleChore.h"

class IfToolBarImpl;

// Where toolbar windows live: the main frame (or another frame a toolbar is given) creates and
// destroys the window of a toolbar; the toolbar keeps the rest.
class SHELLKITGUI_API IfToolBarSite {
public:
    virtual ~IfToolBarSite() = default;
    // Creates the bar with the toolbar's id as its control id and the buttons' command ids
    // (0: separator), docked at the default place; false when it cannot.
    virtual bool CreateToolBar(IfToolBarImpl& toolbar, const std::vector<uint32_t>& buttons) = 0;
    virtual void DestroyToolBar(IfToolBarImpl& toolbar) = 0;

    // The main frame's site (null while there is none).
    static IfToolBarSite* Main();
    static void SetMain(IfToolBarSite* site);
};

// Shows a Show requested from another thread at the GUI thread's next idle time in the
// foreground.
class SHELLKITGUI_API IfToolBarEventDispatcher : public IfIdleChore {
public:
    explicit IfToolBarEventDispatcher(IfToolBarImpl& toolbar) : IfIdleChore(true), toolbar_(toolbar) {}
    bool DoIdleWork() override;
    void RequestShow() { showRequested_ = true; }

private:
    IfToolBarImpl& toolbar_;
    bool showRequested_ = false;
};

// A toolbar a module contributes: a toolbar resource of the module, a control id from the
// toolbar id pool for (module, index), and a key that stays the same from run to run (the
// module's file name and the toolbar's index) by which the desktop layout places it.
class SHELLKITGUI_API IfToolBarImpl {
public:
    IfToolBarImpl(ResHandle module, unsigned index, const std::string& resourceName);
    IfToolBarImpl(ResHandle module, unsigned index, unsigned resourceId);
    virtual ~IfToolBarImpl();
    IfToolBarImpl(const IfToolBarImpl&) = delete;
    IfToolBarImpl& operator=(const IfToolBarImpl&) = delete;

    // From any thread; off the GUI thread the show waits for the GUI thread's idle time.
    void Show();
    // GUI thread only (from another thread it does nothing).
    void Hide();
    bool IsShown() const { return shown_; }

    uint32_t Id() const { return id_; }
    const std::string& Key() const { return key_; }
    ResHandle Module() const { return module_; }
    // The dynamic command ids of the shown bar's buttons (0: separator).
    const std::vector<uint32_t>& Buttons() const { return buttons_; }
    void SetParentWnd(IfToolBarSite* site) { site_ = site; }

    static std::string GetKey(uint32_t toolbarId);
    static uint32_t GetId(const std::string& key);

private:
    void Init(unsigned index);
    IfToolBarSite* Site() const { return site_ ? site_ : IfToolBarSite::Main(); }
    // The resource's buttons with dynamic ids; false when the module has no such resource.
    bool Load();

    std::string resourceName_;
    uint32_t resourceId_ = 0;
    std::string key_;
    uint32_t id_ = 0;
    std::unique_ptr<IfToolBarEventDispatcher> dispatcher_;
    bool shown_ = false;
    std::vector<uint32_t> buttons_;
    ResHandle module_;
    IfToolBarSite* site_ = nullptr;
};
