#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ide/app/IaAccelManager.h"
#include "ide/app/IaGenericEditorInterfaceObj.h"
#include "ide/app/IaMenuManager.h"
#include "ide/app/IaMruManager.h"
#include "ide/build/IaArgVarExpander.h"
#include "ide/framework/gui/IfApplication.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "platform/xmlkit/PxXmlTree.h"

class IaMainFrame;

// The IDE program's application object: it checks the command line, makes the main window,
// checks the installed platform versions, loads the GUI modules (logpane, scribepad, filegrep,
// planview, in this order; a module that does not load is reported and the IDE starts without
// it) and unloads them in reverse order at exit. Everything else the IDE does comes from the
// modules and the framework. One per process.
class IaApplication : public IfApplication {
public:
    // How the command line starts the IDE.
    enum class Start { Normal, SelfTest, Document, Debug, Refused };
    // Where a start-up looks for its parts: the program's own folder and installation unless
    // a host (a test) names others.
    struct Setup {
        std::string moduleFolder;   // empty: the folder of the running executable
        std::string platformFile;   // empty: the installation's platform description
    };
    // Shows a message box: the text and the box's type word; answers the button pressed.
    using Show = std::function<int(const std::string& text, uint32_t type)>;

    IaApplication();
    ~IaApplication() override;

    // The start-up; false when the IDE must not start (the reason was shown).
    bool InitInstance(int argc, char** argv, const Setup& setup = {});
    // Unloads the modules and saves what the framework keeps; the exit code.
    int ExitInstance();

    // The command line (argument 0 the program) as start-up reads it.
    static Start Classify(const std::vector<std::string>& arguments);
    // Whether the start asked for the splash screen (a normal start).
    static bool SplashWanted();

    IaMainFrame* MainFrame() const { return frame_.get(); }
    IaMenuManager& Menus() { return menus_; }
    IaAccelManager& Accelerators() { return accel_; }
    // Null before the main window exists.
    IaMruManager* Mru() const { return mru_.get(); }
    void AddToRecentFileList(const std::string& path) override;
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& fallback) const override;
    bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override;
    // The application object of this process (null before it exists).
    static IaApplication* Instance();
    const std::vector<IfGuiModuleHandle>& LoadedModules() const { return modules_; }
    // The module file names in load order.
    static const std::vector<const char*>& ModuleNames();

    // Replaces the message boxes (tests script them); an empty function restores them.
    static void SetShow(Show show);
    static int ShowMessage(const std::string& text, uint32_t type);

protected:
    bool OwnCmdMsg(uint32_t id) override;

private:
    void LoadModules(const std::string& folder);

    void DecorateMenus(bool redraw = true);
    ResHandle MenuModule(const std::string& name) const;

    IaArgVarExpander programVariables_;
    IaAccelManager accel_;
    std::unique_ptr<IfAccelPartImpl> ownAccel_;
    std::unique_ptr<IaGenericEditorInterfaceObj> editorDispatch_;
    // The desktop the windows go to while no workspace brought one.
    PxXmlTree defaultDesktop_{"Desktop"};
    IaMenuManager menus_;
    std::unique_ptr<IaMainFrame> frame_;
    std::unique_ptr<platform::RegistryStore> profile_;
    std::unique_ptr<IaMruManager> mru_;
    std::vector<IfGuiModuleHandle> modules_;
};
