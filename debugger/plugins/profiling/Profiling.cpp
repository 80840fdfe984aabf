// profiling: the debugger's profiling plug-in. Its kernel side only names itself (the
// breakpoints are made when profiling is switched on); its GUI side, started with the
// debugger's windows, offers the Profiling and details windows, follows the debug session and
// hands the kernel's notifications to its receivers on the GUI thread.
#include <memory>

#include <QVBoxLayout>
#include <QWidget>

#include "common/resources/ResStringTable.h"
#include "common/shellkit/IfContentStorage.h"
#include "debugger/gui/windows/DpWindowFactory.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DpPlugin.h"
#include "debugger/plugins/profiling/PrNotifyDispatcher.h"
#include "debugger/plugins/profiling/PrPluginCmdHandler.h"
#include "debugger/plugins/profiling/PrProfiling.h"
#include "debugger/plugins/profiling/PrProfilingView.h"
#include "debugger/plugins/profiling/PrTexts.h"
#include "ide/framework/gui/IfMenuPartImpl.h"
#include "ide/framework/gui/IfReporter.h"

namespace {

constexpr ResStringEntry kTexts[] = {
    {24100, kPrWindowTitle},
    {24101, kPrDetailsWindowTitle},
    {36352, "Open the profiling window\nProfiling"},
};

const ResStringTable& Texts() {
    static const ResStringTable table(kTexts);
    return table;
}

// The Profiling window's factory: when the desktop stores the window's content and profiling
// still runs, the user is asked whether to switch it off (except for the saves the desktop
// makes on its own: hints 2, 3, 4, 6 and 7).
class PrProfilingWndFactory : public DpWindowFactory<PrProfilingView> {
public:
    using DpWindowFactory<PrProfilingView>::DpWindowFactory;
    bool SaveContent(IfContentStorage* storage, QWidget* view) override {
        DpWindowFactory<PrProfilingView>::SaveContent(storage, view);
        const int hint = storage ? storage->GetSaveContentHint() : 0;
        const bool silent = hint == 2 || hint == 3 || hint == 4 || hint == 6 || hint == 7;
        const int state = PrProfilingState::Instance().State();
        const bool on = state == PrProfilingState::kTiming || state == PrProfilingState::kEntryRefused ||
                        state == PrProfilingState::kCallsOnly;
        if (!silent && on &&
            IfShowPrompt({.text = kPrStopQuestion,
                          .caption = kPrWindowTitle,
                          .buttons = platform::Reporter::Buttons::YesNo,
                          .icon = platform::Reporter::Icon::Warning}) == platform::Reporter::Answer::Yes)
            PrProfilingState::Instance().Disable();
        return true;
    }
};
// The name is the system's.
using PrFucntionDetailsWndFactory = DpWindowFactory<PrFunctionDetailsView>;

// The Profiling window's pane: the bar above the list.
QWidget* MakeProfilingWindow() {
    auto* pane = new QWidget;
    pane->setObjectName("ProfilingPane");
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(pane);
    bar->setObjectName("3872");
    layout->addWidget(bar);
    layout->addWidget(new PrProfilingView(bar, pane), 1);
    return pane;
}

IfMenu ProfilingMenu() {
    IfMenu menu;
    menu.items.push_back(IfMenuItem::Command("&Profiling", PrPluginCmdHandler::kOpenWindow));
    return menu;
}

// A failure found on the kernel's thread goes to the Profiling window, or to the debug log
// when none is open.
void ReportFailure(const std::string& text) {
    if (!PrProfilingView::ReportToCurrent(text)) DkLogError(text.c_str());
}

class ProfilingPlugin : public DpKernelPlugin, public DpIDEPlugin {
public:
    void GetIdentity(DkClientIdentity& identity) override {
        identity.name = "Probix Profiling module";
        identity.version = "-";
    }
    int StartGuiModule() override {
        // The framework's registry of factories is made first, so that it is destroyed after them.
        IfPersistentWndFactory::Find(std::string());
        static const std::vector<std::string> partners = {"CovermapPlugin", "TracePlugin"};
        if (!profiling_)
            profiling_ =
                std::make_unique<PrProfilingWndFactory>(1, MakeProfilingWindow, DpWindowFactoryNoCommand, true,
                                                        "Profiling", kPrWindowTitle, IfPosBottom, &partners, &Texts());
        if (!details_)
            details_ = std::make_unique<PrFucntionDetailsWndFactory>(
                1, [] { return new PrFunctionDetailsView; }, DpWindowFactoryNoCommand, true, "Profiling-Details",
                kPrDetailsWindowTitle, IfPosBottom, nullptr, &Texts());
        PrNotifyDispatcher::Instance();
        if (!table_) table_ = std::make_unique<PrInfoTableHandler>();
        if (!listener_) listener_ = std::make_unique<PrSessionCmdTarget::PrSessionListener>();
        if (!handler_) handler_ = std::make_unique<PrPluginCmdHandler>();
        PrProfilingState::SetErrorSink(ReportFailure);
        // A target without a clock: only the name and calls columns stay.
        PrProfilingState::SetCallsOnlyHandler([] {
            for (int column = 5; column >= 2; --column) PrColumnTable::Instance().Remove(column);
        });
        if (!menu_) {
            menu_ = std::make_unique<IfMenuPartImpl>(&Texts(), "IP_VIEW_DBG_PLUGINS",
                                                     std::make_unique<IfMenu>(ProfilingMenu()));
            menu_->Show();
        }
        return 1;
    }
    int ShutDownGuiModule() override {
        menu_.reset();
        handler_.reset();
        PrNotifyDispatcher::DetachAll();
        listener_.reset();
        table_.reset();
        // The breakpoints and the state are made anew on next use.
        PrBreakpointStore::Destroy();
        PrProfilingState::Destroy();
        PrProfilingState::SetErrorSink(nullptr);
        PrProfilingState::SetCallsOnlyHandler(nullptr);
        PrColumnTable::Instance().Restore();
        // Queued codes go with the route; nothing of the plug-in stays with the framework.
        PrNotifyDispatcher::Destroy();
        details_.reset();
        profiling_.reset();
        return 1;
    }

private:
    std::unique_ptr<PrProfilingWndFactory> profiling_;
    std::unique_ptr<PrFucntionDetailsWndFactory> details_;
    std::unique_ptr<PrInfoTableHandler> table_;
    std::unique_ptr<PrSessionCmdTarget::PrSessionListener> listener_;
    std::unique_ptr<PrPluginCmdHandler> handler_;
    std::unique_ptr<IfMenuPartImpl> menu_;
};

}  // namespace

DpPlugin* DpGetPluginInstance() {
    static ProfilingPlugin plugin;
    return &plugin;
}
