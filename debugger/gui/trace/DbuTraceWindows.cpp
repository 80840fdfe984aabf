/*
 * Connects the trace windows to the IDE for as long as a trace provider is registered. Starting
 * installs the menu commands and two hooks; the registration hook then builds the view model, the
 * notification subscriber and the window factories, and a factory makes a pane on request. Kernel
 * notifications only set atomic flags and wake the GUI thread, where the windows act on them.
 * Removal runs in a fixed order, because open windows hold references to the view model and the
 * view model to the provider.
 */
#include "debugger/gui/trace/DbuTraceWindows.h"

#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/driverlib/DbuTraceDataProvider.h"
#include "debugger/driverlib/DbuTraceStore.h"
#include "debugger/gui/trace/DbuFuncTraceWindow.h"
#include "debugger/gui/trace/DbuTraceExprWindow.h"
#include "debugger/gui/trace/DbuTraceFind.h"
#include "debugger/gui/trace/DbuTraceHelper.h"
#include "debugger/gui/trace/DbuTraceWindow.h"
#include "debugger/gui/windows/DpWindowFactory.h"
#include "debugger/kit/DkNotify.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDynamicCmd.h"

namespace {

enum : std::uint32_t {
    kNotifyStopped = 0,
    kNotifyStarted = 1,
    kNotifyReset = 2,
    kNotifyLoaded = 7,
    kNotifyFlush = 15,
};

// Marks the module's flags; runs on the kernel's thread for codes 0 and 1.
class NotifySubscriber : public DkNotifySubscriber {
public:
    // Subscribing waits for the constructor body, so that a notification arriving at once already
    // finds this class's OnNotify. The destructor unsubscribes while that override is still in
    // place.
    NotifySubscriber() : DkNotifySubscriber(kDkSubscribeLater) { Subscribe(); }
    ~NotifySubscriber() override { Unsubscribe(); }
    void OnNotify(std::uint32_t code) override {
        DbuTraceModule& module = DbuTraceState();
        switch (code) {
        case kNotifyStarted:
            // Stored before the refresh flags: a GUI thread that sees a refresh flag set here also
            // sees the target as running, and so draws placeholders.
            module.running.store(true, std::memory_order_release);
            module.refreshTrace.store(true, std::memory_order_release);
            module.refreshFunction.store(true, std::memory_order_release);
            break;
        // A stop also ends browsing, as a reset and a flush do, since the browsed context gives
        // way to the new stop.
        case kNotifyStopped: module.running.store(false, std::memory_order_release); [[fallthrough]];
        case kNotifyReset:
        case kNotifyFlush: module.leaveBrowse.store(true, std::memory_order_release); break;
        // Returns without waking the GUI thread; the menu reads this flag when its state is next
        // asked for.
        case kNotifyLoaded: module.applicationLoaded.store(true, std::memory_order_release); return;
        default: return;
        }
        // Wakes the GUI thread so that its idle time shows the change. A plain event: a
        // queued call of this library's code could outlive the library in the queue.
        if (QCoreApplication* application = QCoreApplication::instance())
            QCoreApplication::postEvent(application, new QEvent(QEvent::User));
    }
};

// The menu commands that open the two trace windows (the simulator's menu lists them).
class CmdHandler : public IfGlobalCmdTarget {
public:
    explicit CmdHandler(ResHandle module) : module_(module) {}
    bool OnUpdateCmd(std::uint32_t id, bool& enabled) const override {
        // False leaves other commands to other handlers.
        if (id != kDbuTraceMenuTrace && id != kDbuTraceMenuFunctionTrace) return false;
        enabled = Enabled(id);
        return true;
    }

protected:
    ResHandle ModuleInstance() const override { return module_; }
    bool OnCmdMsg(std::uint32_t id) override {
        if (id != kDbuTraceMenuTrace && id != kDbuTraceMenuFunctionTrace) return false;
        // Checked again here, because the state may have changed since the menu was last updated.
        if (Enabled(id)) {
            const std::uint32_t open = id == kDbuTraceMenuTrace ? kDbuTraceOpenTrace : kDbuTraceOpenFunctionTrace;
            // As a command posted to the main window: it runs after this one has ended.
            QTimer::singleShot(0, [open] { IfGlobalCmdTarget::DispatchCmdMsg(open); });
        }
        return true;
    }

private:
    static bool Enabled(std::uint32_t id) {
        const DbuTraceModule& module = DbuTraceState();
        DbuTraceDataProvider* provider = module.provider;
        if (!module.applicationLoaded.load(std::memory_order_acquire) || !provider) return false;
        // A provider that cannot be switched still offers its windows if it is already recording;
        // only one that is off and cannot be switched on disables them.
        if (!provider->CanToggle() && !provider->IsEnabled()) return false;
        return id == kDbuTraceMenuTrace || provider->SupportsFunctionTrace();
    }
    ResHandle module_;
};

// What lives from the GUI module's start to its end, and what lives while a provider is
// registered with the windows.
struct Module {
    ResHandle resources = nullptr;
    std::unique_ptr<CmdHandler> commands;
    std::unique_ptr<NotifySubscriber> subscriber;
    std::unique_ptr<DpWindowFactoryBase> traceFactory;
    std::unique_ptr<DpWindowFactoryBase> functionFactory;
    std::unique_ptr<DpWindowFactoryBase> expressionsFactory;
    // Empty means not looked up yet, which differs from a lookup that found nothing.
    std::optional<bool> hasExpressionsFactory;
};

Module& Own() {
    // The framework's registry of factories is made first, so that it is destroyed after them.
    IfPersistentWndFactory::Find(std::string());
    static Module module;
    return module;
}

// A list window under its tool bar.
template <class Window>
QWidget* MakePane(const std::vector<std::uint32_t>& commands) {
    DbuTraceModule& state = DbuTraceState();
    // Without a registered provider there is no view model to show, so no pane is made.
    if (!state.helper) return nullptr;
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(pane);
    // The window is a child of the pane, which is why DbuUnregisterTraceWindows deletes the
    // window's parent: that takes the tool bar and layout along.
    auto* window = new Window(*state.helper, pane);
    window->AddToolBar(*bar, commands);
    layout->addWidget(bar);
    layout->addWidget(window);
    pane->resize(640, 300);
    return pane;
}

void RegisterHook(DbuTraceDataProvider& provider) { DbuRegisterTraceWindows(provider); }
void UnregisterHook() { DbuUnregisterTraceWindows(); }

}  // namespace

DbuTraceModule& DbuTraceState() {
    static DbuTraceModule module;
    return module;
}

bool DbuHasTraceExpressionsFactory() {
    Module& own = Own();
    // The answer is cached until a registration or its removal resets it, so a factory that
    // appears in between goes unnoticed.
    if (!own.hasExpressionsFactory) own.hasExpressionsFactory = IfDesktop::FindFactory("TRACEEXPRESSIONS") != nullptr;
    return *own.hasExpressionsFactory;
}

void DbuStartTraceWindows(ResHandle module) {
    Module& own = Own();
    own.resources = module;
    own.commands = std::make_unique<CmdHandler>(module);
    DbuTraceWindowHooks hooks;
    hooks.registerWindows = RegisterHook;
    hooks.unregisterWindows = UnregisterHook;
    // Installed last, since a registration through the hooks reads the resource handle set above.
    DbuSetTraceWindowHooks(hooks);
}

void DbuStopTraceWindows() {
    // The hooks are withdrawn before the menu handler goes, the reverse of the order at the start.
    DbuSetTraceWindowHooks(DbuTraceWindowHooks());
    Own().commands.reset();
}

void DbuRegisterTraceWindows(DbuTraceDataProvider& provider) {
    Module& own = Own();
    DbuTraceModule& state = DbuTraceState();
    // A second registration first takes down the earlier one with its windows, so there is one
    // view model at a time.
    if (state.helper) DbuUnregisterTraceWindows();
    state.provider = &provider;
    // Settings are loaded before the view model is built on the provider; without a "Debug"
    // storage the provider keeps the settings it has.
    if (IfPersistentStorage* storage = IfPersistentStorage::GetStorage("Debug")) provider.LoadSettings(*storage);
    state.helper = std::make_unique<DbuTraceHelper>(provider);
    state.helper->SetFindResultsClearer(DbuClearFindResults);
    own.subscriber = std::make_unique<NotifySubscriber>();
    // The Trace Expressions window's factory comes with the provider, before the trace windows
    // look it up.
    own.expressionsFactory = std::make_unique<DpWindowFactory<DbuTraceExprWindow>>(
        1, [] { return DbuTraceExprWindow::CreatePane(); }, kDbuTraceEditExpressions, true, "TRACEEXPRESSIONS",
        DbuTraceText(25680), IfPosBottom, nullptr, own.resources);
    // Forgets an answer cached before the factory above existed, so that the trace window's tool
    // bar gets its expressions button.
    own.hasExpressionsFactory.reset();
    // Static because the factories are given the address of these lists, not a copy made here.
    static const std::vector<std::string> tracePartners = {"TRACEEXPRESSIONS", "Function-Trace"};
    static const std::vector<std::string> functionPartners = {"TRACEEXPRESSIONS", "Driver-Trace"};
    own.traceFactory = std::make_unique<DpWindowFactory<DbuTraceWindow>>(
        1, [] { return MakePane<DbuTraceWindow>(DbuTraceWindow::ToolBarCommands()); }, kDbuTraceOpenTrace, true,
        "Driver-Trace", DbuTraceText(25678), IfPosBottom, &tracePartners, own.resources);
    // Without function trace support this factory stays null, and the menu command is disabled by
    // the same test.
    if (provider.SupportsFunctionTrace())
        own.functionFactory = std::make_unique<DpWindowFactory<DbuFuncTraceWindow>>(
            1, [] { return MakePane<DbuFuncTraceWindow>(DbuFuncTraceWindow::ToolBarCommands()); },
            kDbuTraceOpenFunctionTrace, true, "Function-Trace", DbuTraceText(25679), IfPosBottom, &functionPartners,
            own.resources);
    DbuRegisterTraceFind(own.resources);
}

void DbuUnregisterTraceWindows() {
    Module& own = Own();
    DbuTraceModule& state = DbuTraceState();
    // The trace factory serves as the mark of a registration, since every registration makes it,
    // unlike the function factory. A second call skips this block.
    if (own.traceFactory) {
        // Factories go first so that no new pane can open, then the subscriber so that no further
        // notification sets flags while the windows close.
        own.traceFactory.reset();
        own.functionFactory.reset();
        own.subscriber.reset();
        // Open windows refer to the view model: they go before it.
        if (DbuTraceWindow* window = state.traceWindow) delete window->parentWidget();
        if (DbuFuncTraceWindow* window = state.functionWindow) delete window->parentWidget();
        // From here MakePane returns null, and once the provider is cleared the menu commands are
        // disabled.
        state.helper.reset();
        state.provider = nullptr;
        own.expressionsFactory.reset();
        own.hasExpressionsFactory.reset();
    }
    DbuUnregisterTraceFind();
}
