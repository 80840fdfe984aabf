// stack: the debugger's stack plug-in. Its kernel side measures how much of each target stack
// the program has used and where the stack pointers are, after every stop, from the first
// loaded application on (also in the batch debugger); its GUI side offers the stack window.
#include <memory>

#include "common/resources/ResStringTable.h"
#include "debugger/gui/windows/DpWindowFactory.h"
#include "debugger/kit/DpPlugin.h"
#include "debugger/plugins/framework/DpProbixPlugin.h"
#include "debugger/plugins/stack/StackData.h"
#include "debugger/plugins/stack/StackSettingsPage.h"
#include "debugger/plugins/stack/StackTexts.h"
#include "debugger/plugins/stack/StackWindow.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfMenuPartImpl.h"
#include "ide/framework/gui/IfReporter.h"

namespace {

constexpr std::uint32_t kOpenStackWindow = 54786;

constexpr ResStringEntry kTexts[] = {
    {27656, kStackWindowTitle},
    {54786, "Open the stack window\nStack"},
};

const ResStringTable& Texts() {
    static const ResStringTable table(kTexts);
    return table;
}

using StackWndFactory = DpWindowFactory<StackWindow>;

IfMenu StackMenu() {
    IfMenu menu;
    menu.items.push_back(IfMenuItem::Command("&Stack", kOpenStackWindow));
    return menu;
}

class StackPlugin : public DpProbixPlugin {
public:
    ~StackPlugin() override = default;

    int StartGuiModule() override {
        // The framework's registry of factories is made first, so that it is destroyed after it.
        IfPersistentWndFactory::Find(std::string());
        static const std::vector<std::string> partners = {"CallStack"};
        if (!factory_)
            factory_ = std::make_unique<StackWndFactory>(
                1, [] { return StackWindow::CreatePane(); }, DpWindowFactoryNoCommand, true, "STACK2",
                kStackWindowTitle, IfPosLeft, &partners, &Texts());
        if (!menu_)
            menu_ = std::make_unique<IfMenuPartImpl>(&Texts(), "IP_VIEW_DBG_PLUGINS",
                                                     std::make_unique<IfMenu>(StackMenu()));
        // The warning box goes to the GUI thread through the framework's reporter.
        StackData::SetMessageBox([](const std::string& caption, const std::string& text) {
            IfShowPrompt({.text = text, .caption = caption, .icon = platform::Reporter::Icon::Warning});
        });
        if (!page_)
            page_ = std::make_unique<IfRegisterGlobalOptionPage>(StackSettingsPage::kPageName,
                                                                 []() -> QWidget* { return new StackSettingsPage; });
        if (loaded_) menu_->Show();
        return 1;
    }
    int ShutDownGuiModule() override {
        // Nothing of the plug-in stays with the framework once its GUI is gone.
        StackData::SetMessageBox(nullptr);
        page_.reset();
        menu_.reset();
        factory_.reset();
        return 1;
    }
    void OnLoadFinished() override {
        StackData::Instance();
        loaded_ = true;
    }
    void OnNotifyGui(std::uint32_t code) override {
        if (code == kDkNotifyLoaded && menu_) menu_->Show();
    }
    void Exit() override { StackData::Destroy(); }

protected:
    bool OnCmdMsg(std::uint32_t id) override {
        if (id != kOpenStackWindow) return false;
        IfDesktop::Instance().CreateWnd("STACK2", true);
        return true;
    }
    ResHandle ModuleInstance() const override { return &Texts(); }

private:
    std::unique_ptr<StackWndFactory> factory_;
    std::unique_ptr<IfMenuPartImpl> menu_;
    std::unique_ptr<IfRegisterGlobalOptionPage> page_;
    bool loaded_ = false;
};

}  // namespace

DpPlugin* DpGetPluginInstance() {
    static StackPlugin plugin;
    return &plugin;
}
