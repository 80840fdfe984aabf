// covermap: the debugger's code-coverage plug-in. Its kernel side only names itself; its GUI
// side, started with the debugger's windows, offers the coverage window, attaches the coverage
// model to the driver once an application is loaded, and hands the kernel's notifications to
// its receivers on the GUI thread.
#include <memory>

#include <QVBoxLayout>
#include <QWidget>

#include "common/resources/ResStringTable.h"
#include "debugger/gui/windows/DpWindowFactory.h"
#include "debugger/kit/DpPlugin.h"
#include "debugger/plugins/covermap/CpCovermapView.h"
#include "debugger/plugins/covermap/CpNotifyDispatcher.h"
#include "debugger/plugins/covermap/CpPluginCmdHandler.h"
#include "debugger/plugins/covermap/CpTexts.h"
#include "ide/framework/gui/IfMenuPartImpl.h"

namespace {

constexpr ResStringEntry kTexts[] = {
    {23556, kCpWindowTitle},
    {36097, "Open the code coverage window\nCode Coverage"},
};

const ResStringTable& Texts() {
    static const ResStringTable table(kTexts);
    return table;
}

using CpCovermapWndFactory = DpWindowFactory<CpCovermapView>;

// The window's pane: the bar above the tree.
QWidget* MakeWindow() {
    auto* pane = new QWidget;
    pane->setObjectName("CovermapPane");
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(pane);
    bar->setObjectName("3840");
    CpCovermapView* view = CpCovermapView::Create(bar, pane);
    if (!view) {
        delete pane;
        return nullptr;
    }
    layout->addWidget(bar);
    layout->addWidget(view, 1);
    return pane;
}

IfMenu CoverageMenu() {
    IfMenu menu;
    menu.items.push_back(IfMenuItem::Command("Code &Coverage", CpPluginCmdHandler::kOpenWindow));
    return menu;
}

class CovermapPlugin : public DpKernelPlugin, public DpIDEPlugin {
public:
    void GetIdentity(DkClientIdentity& identity) override {
        identity.name = "Covermap";
        identity.version = "TBD";
    }
    int StartGuiModule() override {
        // The framework's registry of factories is made first, so that it is destroyed after it.
        IfPersistentWndFactory::Find(std::string());
        static const std::vector<std::string> partners = {"Profiling", "TracePlugin"};
        if (!factory_)
            factory_ =
                std::make_unique<CpCovermapWndFactory>(1, MakeWindow, DpWindowFactoryNoCommand, true, "CovermapPlugin",
                                                       kCpWindowTitle, IfPosBottom, &partners, &Texts());
        CpNotifyDispatcher::Instance();
        if (!listener_) listener_ = std::make_unique<CpSessionCmdTarget::CpSessionListener>();
        if (!handler_) handler_ = std::make_unique<CpPluginCmdHandler>();
        if (!menu_) {
            menu_ = std::make_unique<IfMenuPartImpl>(&Texts(), "IP_VIEW_DBG_PLUGINS",
                                                     std::make_unique<IfMenu>(CoverageMenu()));
            menu_->Show();
        }
        return 1;
    }
    int ShutDownGuiModule() override {
        menu_.reset();
        handler_.reset();
        CpNotifyDispatcher::DetachAll();
        listener_.reset();
        // Queued codes go with the route; nothing of the plug-in stays with the framework.
        CpNotifyDispatcher::Destroy();
        factory_.reset();
        return 1;
    }

private:
    std::unique_ptr<CpCovermapWndFactory> factory_;
    std::unique_ptr<CpSessionCmdTarget::CpSessionListener> listener_;
    std::unique_ptr<CpPluginCmdHandler> handler_;
    std::unique_ptr<IfMenuPartImpl> menu_;
};

}  // namespace

DpPlugin* DpGetPluginInstance() {
    static CovermapPlugin plugin;
    return &plugin;
}
