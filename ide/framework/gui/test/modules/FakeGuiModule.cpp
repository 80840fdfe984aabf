// A GUI module as the IDE's modules are made, reduced to what the framework's test host needs:
// a package that contributes a menu part, a toolbar, window factories and an options page,
// and a global command target. Built twice: the fake editor and the fake debugger.
#include <memory>
#include <vector>

#include <QLabel>

#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"
#include "common/shellkit/IfContentStorage.h"
#include "ide/framework/gui/IfAccelPart.h"
#include "ide/framework/gui/CTreePropSheet.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfDockingWnd.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfMenuPart.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"
#include "ide/framework/gui/IfToolBar.h"
#include "platform/ModuleExport.h"

namespace {

// Both ids are used by the menu, the toolbar and the command handlers. FakeView takes only the
// first one while Package takes both, so kCmdSecond can raise gModuleCommands but not
// gViewCommands.
constexpr unsigned kCmdFirst = 0xD610, kCmdSecond = 0xD611;
constexpr unsigned kMenuId = 100, kToolBarId = 200, kAccelId = 300;

#ifdef FAKE_EDITOR
constexpr const char* kEntry = "ProjectStart";
constexpr const char* kMenuText = "Fake &Build";
constexpr const char* kPage = "Editor::Fonts";
const std::vector<std::pair<const char*, const char*>> kFactories = {{"FakeBuild", "Build"}, {"FakeFind", "Find in Files"}};
constexpr ResStringEntry kTexts[] = {{kCmdFirst, "Build the fake project\nFake build"}, {kCmdSecond, "Clean the fake project\nFake clean"}};
#else
constexpr const char* kEntry = "DebugStart";
constexpr const char* kMenuText = "Fake &Go";
constexpr const char* kPage = "Debugger";
const std::vector<std::pair<const char*, const char*>> kFactories = {
    {"FakeMemory", "Memory"}, {"FakeWatch", "Watch"}, {"FakeRegisters", "Registers"}};
constexpr ResStringEntry kTexts[] = {{kCmdFirst, "Run the fake target\nFake go"}, {kCmdSecond, "Stop the fake target\nFake stop"}};
#endif

const ResStringTable gTexts(kTexts);
// Empty until IfStartGuiModule fills it. The same object is handed back to DbuExitResourceModule,
// so it has to outlive the package.
ResModuleRecord gRecord;
// Nothing in the module resets these counters, neither a start nor a shutdown, so a test has to
// compare values taken before and after a command.
int gModuleCommands = 0;
int gViewCommands = 0;
unsigned gLastCommand = 0;

// A view that takes the module's commands and keeps its text through content storage.
class FakeView : public QLabel, public IfCmdTarget {
public:
    // The object name keeps the first text even after RestoreContent has changed the label, so the
    // view can still be looked up by it.
    explicit FakeView(const char* text) : QLabel(text) { setObjectName(text); setFocusPolicy(Qt::StrongFocus); }
    bool OnCmdMsg(uint32_t id) override
    {
        // A refused command leaves the counter and gLastCommand as they were.
        if (id != kCmdFirst)
            return false;
        ++gViewCommands;
        gLastCommand = id;
        return true;
    }
};

class FakeFactory : public IfPersistentDockWndFactory {
public:
    FakeFactory(const char* name, const char* display) : IfPersistentDockWndFactory(name, display) {}
    ResHandle GetResourceModule() const override { return DbuGetResourceInstance(); }
    bool IsSingleInstance() const override { return true; }
    QWidget* CreateViewFrame(QWidget* dock) override
    {
        // The cast is unchecked: dock must be an IfDockingWnd. The label starts with the display
        // name, for example "Find in Files", until RestoreContent replaces it.
        return new IfDockableFrame(static_cast<IfDockingWnd*>(dock), new FakeView(DisplayName().c_str()));
    }
    bool SaveContent(IfContentStorage* storage, QWidget* view) override
    {
        // Relies on view being a frame made by CreateViewFrame, whose inner view is a QLabel;
        // RestoreContent relies on the same.
        auto* frame = static_cast<IfDockableFrame*>(view);
        return storage->Save(2, "Text", static_cast<QLabel*>(frame->View())->text().toStdString());
    }
    bool RestoreContent(IfContentStorage* storage, QWidget* view) override
    {
        std::string text;
        // The key must be the one SaveContent writes. If the restore fails, the label keeps its
        // present text.
        if (!storage->Restore("Text", text, std::string()))
            return false;
        static_cast<QLabel*>(static_cast<IfDockableFrame*>(view)->View())->setText(QString::fromStdString(text));
        return true;
    }
};

class FakePage : public IfPropertyPage {
public:
    // The page is the label's parent, so Qt deletes the label together with the page.
    FakePage() : IfPropertyPage(kPage) { new QLabel(kPage, this); }
};

// The module's one top-level object: what it contributes lives as long as it does.
class Package : public IfGlobalCmdTarget {
public:
    Package()
    {
        // The menu, toolbar and accelerator resources are registered first, because the parts
        // created below refer to them only by their ids.
        IfGuiResources::AddMenu(DbuGetResourceInstance(), IfResourceKey(kMenuId),
                                {{IfMenuItem::Command(std::string(kMenuText) + "\tF7", kCmdFirst), IfMenuItem::Command("Second", kCmdSecond)}});
        IfGuiResources::AddToolBar(DbuGetResourceInstance(), IfResourceKey(kToolBarId), {{kCmdFirst, 0, kCmdSecond}});
        IfGuiResources::AddAccelTable(DbuGetResourceInstance(), IfResourceKey(kAccelId), {{0x01000036, IfAccel::Ctrl, kCmdFirst}});
        accel_ = std::make_unique<IfAccelPart>(kAccelId, 1);
        accel_->Install();
        menu_ = std::make_unique<IfMenuPart>(kEntry, kMenuId);
        toolbar_ = std::make_unique<IfToolBar>(kToolBarId);
        for (const auto& [name, display] : kFactories)
            factories_.push_back(std::make_unique<FakeFactory>(name, display));
        // The lambda makes a new FakePage on each call; only the registration itself is held by
        // page_.
        page_ = std::make_unique<IfRegisterGlobalOptionPage>(kPage, [] { return new FakePage; });
    }
    // The body runs before the members are destroyed, so the module's resources are removed while
    // the parts still exist. The members then go in reverse order of declaration, from page_ to
    // accel_.
    ~Package() override { IfGuiResources::RemoveModule(DbuGetResourceInstance()); }

    // Switches the menu and the toolbar only; the accelerators, the window factories and the
    // options page stay in place.
    void Show(bool on)
    {
        if (on) {
            menu_->Show();
            toolbar_->Show();
        } else {
            menu_->Hide();
            toolbar_->Hide();
        }
    }

protected:
    ResHandle ModuleInstance() const override { return DbuGetResourceInstance(); }
    bool OnCmdMsg(uint32_t id) override
    {
        if (id != kCmdFirst && id != kCmdSecond)
            return false;
        ++gModuleCommands;
        gLastCommand = id;
        return true;
    }

private:
    std::unique_ptr<IfAccelPart> accel_;
    std::unique_ptr<IfMenuPart> menu_;
    std::unique_ptr<IfToolBar> toolbar_;
    std::vector<std::unique_ptr<FakeFactory>> factories_;
    std::unique_ptr<IfRegisterGlobalOptionPage> page_;
};

// Set from IfStartGuiModule until IfShutDownGuiModule, null outside that span.
Package* gPackage = nullptr;

}  // namespace

ZT_MODULE_ENTRY int IfStartGuiModule()
{
    DbuCheckFrameworkVersion(&gTexts);
    gRecord = ResModuleRecord{&gTexts, &gTexts};
    // Comes before the package is created, since the Package constructor registers everything
    // under DbuGetResourceInstance().
    DbuInitResourceModule(gRecord);
    gPackage = new Package;
    return 1;
}

ZT_MODULE_ENTRY int IfShutDownGuiModule()
{
    // The reverse of the start: the package goes first because its destructor still needs the
    // module's resource instance.
    delete gPackage;
    gPackage = nullptr;
    DbuExitResourceModule(gRecord);
    return 1;
}

// May be called only between start and shutdown, as it uses gPackage directly.
ZT_MODULE_ENTRY void FakeShowParts(bool on) { gPackage->Show(on); }
ZT_MODULE_ENTRY int FakeModuleCommands() { return gModuleCommands; }
ZT_MODULE_ENTRY int FakeViewCommands() { return gViewCommands; }
ZT_MODULE_ENTRY unsigned FakeLastCommand() { return gLastCommand; }
