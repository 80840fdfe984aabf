// rtlhook: the debugger GUI's library-support plug-in. The target program's console is the
// Terminal I/O window: its output shows there, and the user's input reaches the program's reads.
// The kernel side serves the program's library requests; the GUI side, started with the
// debugger's windows, makes the window's factory, the commands and the terminal itself.
#include <memory>

#include "debugger/gui/rtlhook/DlsMainCmdHandler.h"
#include "debugger/gui/rtlhook/DlsNotifySubscriber.h"
#include "debugger/gui/rtlhook/DlsTermIOLog.h"
#include "debugger/gui/terminal/DlsTermIOInputProvider.h"
#include "debugger/kit/DpPlugin.h"
#include "debugger/plugins/libsupport/DlsExitCode.h"
#include "debugger/plugins/libsupport/DlsTermIOHandler.h"
#include "debugger/plugins/libsupport/DlsTermIOSettings.h"
#include "ide/framework/gui/CTreePropSheet.h"

namespace {

// "$EXIT_CODE$" for as long as the plug-in is loaded.
ExitCodeExpander exitCode;

class RtlHookPlugin : public DpKernelPlugin, public DpIDEPlugin {
public:
    void GetIdentity(DkClientIdentity& identity) override {
        identity.name = "Probix Terminal I/O & library support module";
        identity.version = "-";
    }
    int StartGuiModule() override {
        if (!handler_) handler_ = std::make_unique<DlsMainCmdHandler>();
        if (!subscriber_) subscriber_ = std::make_unique<DlsNotifySubscriber>();
        return 1;
    }
    int ShutDownGuiModule() override {
        subscriber_.reset();
        // The provider and the log refer to the handler, so they go before it (window first).
        DlsEndTerminal();
        DlsTerminal& t = DlsGetTerminal();
        t.optionPage.reset();
        t.settings.reset();
        t.keeper.reset();
        handler_.reset();
        return 1;
    }

private:
    std::unique_ptr<DlsMainCmdHandler> handler_;
    std::unique_ptr<DlsNotifySubscriber> subscriber_;
};

}  // namespace

DpPlugin* DpGetPluginInstance() {
    static RtlHookPlugin plugin;
    return &plugin;
}
