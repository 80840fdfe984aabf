#pragma once
#include <atomic>
#include <cstdint>

#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfIdleChore.h"

class IfContentStorage;
class QWidget;

// What every window of a driver or plug-in carries: a refresh that other threads may ask for
// and that runs on the GUI thread in idle time, fonts that follow the IDE's font database, and
// the content the desktop saves with its layout.
class DpGUIWindow : public IfIdleChore, public IfFontDbEvent::Handler {
public:
    DpGUIWindow();
    ~DpGUIWindow() override;

    // The idle step: a pending refresh runs once the window has had its initial update, and the
    // window's own idle work follows; before that update a pending refresh holds everything.
    virtual bool OnIdle();
    virtual bool SaveState(IfContentStorage& storage) { return true; }
    virtual bool LoadState(IfContentStorage& storage) { return true; }
    virtual void Refresh() {}
    virtual void IdleWork() {}
    virtual QWidget* GetWindow() = 0;

    // Safe from any thread: the kernel's notifications arrive on its execution thread.
    void SetRefreshPending() { refreshPending_.store(true, std::memory_order_release); }
    bool IsRefreshPending() const { return refreshPending_.load(std::memory_order_acquire); }
    bool IsInitialUpdateDone() const { return initialUpdateDone_; }
    void SetToolbarId(std::uint16_t id) { toolbarId_ = id; }
    std::uint16_t ToolbarId() const { return toolbarId_; }

    bool DoIdleWork() override { return OnIdle(); }
    void HandleEvent(const IfFontDbEvent& event) override;

protected:
    // A font of the database changed (event type 0).
    virtual void OnFontChanged() {}
    void SetInitialUpdateDone() { initialUpdateDone_ = true; }

private:
    std::atomic<bool> refreshPending_{true};
    bool initialUpdateDone_ = false;
    std::uint16_t toolbarId_ = 0;
};
