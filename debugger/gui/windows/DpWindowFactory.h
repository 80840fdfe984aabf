#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include <QWidget>

#include "common/shellkit/IfContentStorage.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfDockingWnd.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

// A factory's command id for a window that its factory does not open itself.
inline constexpr std::uint32_t DpWindowFactoryNoCommand = 0;

// What a GUI half keeps its window factories by, and deletes them through.
class DpWindowFactoryBase {
public:
    virtual ~DpWindowFactoryBase() = default;
};

// Makes a list window of class T available: its menu command opens (or shows) it through the
// desktop, and the desktop builds it inside a dockable frame, keeps its content through T's
// SaveState and LoadState, and places a new one at the default position beside its partners.
// The view is made by `make` (a pane may hold T beside other controls).
template <class T>
class DpWindowFactory : public IfGlobalCmdTarget, public IfPersistentDockWndFactory, public DpWindowFactoryBase {
public:
    DpWindowFactory(std::uint8_t flag, std::function<QWidget*()> make, std::uint32_t commandId, bool secondFlag,
                    const std::string& name, const std::string& title, IfPreferedPos defaultPosition,
                    const std::vector<std::string>* partners, ResHandle module = nullptr)
        : IfPersistentDockWndFactory(name, title), flag_(flag), commandId_(commandId), secondFlag_(secondFlag),
          make_(std::move(make)), defaultPosition_(defaultPosition), module_(module) {
        if (partners) partners_.assign(partners->begin(), partners->end());
    }

    ResHandle GetResourceModule() const override { return module_; }
    bool IsSingleInstance() const override { return secondFlag_; }
    std::uint8_t Flag() const { return flag_; }

    QWidget* CreateViewFrame(QWidget* dock) override {
        QWidget* view = make_ ? make_() : nullptr;
        if (!view) return nullptr;
        return new IfDockableFrame(dynamic_cast<IfDockingWnd*>(dock), view);
    }
    bool SaveContent(IfContentStorage* storage, QWidget* view) override {
        T* window = WindowOf(view);
        return window && storage && window->SaveState(*storage);
    }
    bool RestoreContent(IfContentStorage* storage, QWidget* view) override {
        T* window = WindowOf(view);
        return window && storage && window->LoadState(*storage);
    }
    bool GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point) override {
        if (IfPersistentDockWndFactory::GetPreferedPosition(position, partners, point)) return true;
        position = defaultPosition_;
        partners = partners_;
        point = IfPoint{0, 0};
        return true;
    }

    // The window of class T in a frame the factory made (or in the view itself).
    static T* WindowOf(QWidget* view) {
        if (auto* frame = dynamic_cast<IfDockableFrame*>(view)) view = frame->View();
        if (!view) return nullptr;
        if (auto* window = dynamic_cast<T*>(view)) return window;
        return view->findChild<T*>();
    }

protected:
    ResHandle ModuleInstance() const override { return module_; }
    bool OnCmdMsg(std::uint32_t id) override {
        if (commandId_ == DpWindowFactoryNoCommand || id != commandId_) return false;
        IfDesktop::Instance().CreateWnd(Name(), true);
        return true;
    }

private:
    std::uint8_t flag_;
    std::uint32_t commandId_;
    bool secondFlag_;
    std::function<QWidget*()> make_;
    IfPreferedPos defaultPosition_;
    std::list<std::string> partners_;
    ResHandle module_;
};
