#include "ide/app/IaApplication.h"

#include <QApplication>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfInstallation.h"
#include "common/shellkit/IfLanguage.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/app/IaDefaultFonts.h"
#include "ide/app/IaExternalEditorSetupPage.h"
#include "ide/app/IaKeyBindingsPage.h"
#include "ide/app/IaLanguage.h"
#include "ide/app/IaMainFrame.h"
#include "ide/app/IaPlatformVersions.h"
#include "ide/app/IaProductInfo.h"
#include "ide/app/IaResources.h"
#include "ide/framework/gui/CTreePropSheet.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDocManager.h"
#include "ide/framework/gui/IfDontAskMgr.h"
#include "ide/framework/gui/IfGuiResources.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfMessageBox.h"
#include "ide/framework/gui/IfVersionNote.h"
#include "platform/RegistryStore.h"

IF_DEFINE_VERSION_NOTE();

namespace {

constexpr uint32_t kOk = 0x00, kIconError = 0x10;
// The application's key in the profile: the recent lists live below it.
constexpr const char* kProfileKey = "Software\\Norvik Systems\\benchide";

IaApplication::Show& ShowHook()
{
    static IaApplication::Show show;
    return show;
}

bool& SplashFlag()
{
    static bool splash = false;
    return splash;
}

// The messages of the modules that did not load, in load order.
constexpr unsigned kModuleMessages[] = {IaRes::kStrNoLogModule, IaRes::kStrNoEditorModule, IaRes::kStrNoFindModule,
                                        IaRes::kStrNoProjectModule};

// The key bindings page works on the running application's bindings and menus.
const IfRegisterGlobalOptionPage gKeyBindingsPage("KeyBindings", []() -> QWidget* {
    IaApplication* app = IaApplication::Instance();
    if (!app)
        return nullptr;
    return new IaKeyBindingsPage(app->Accelerators(), app->Menus().Bar());
});

const IfRegisterGlobalOptionPage gLanguagePage("LANGUAGE", []() -> QWidget* {
    std::vector<IfLangStrings> languages;
    IfGetInstalledLanguages(&languages);
    return new IaLanguagePage(std::move(languages));
});
const IfRegisterGlobalOptionPage gFontsPage("CommonFonts", []() -> QWidget* { return new IaCommonFontsPage; });
const IfRegisterGlobalOptionPage gExternalEditorPage("ExternalEditor",
                                                     []() -> QWidget* { return new IaExternalEditorSetupPage; });

}  // namespace

IaApplication::IaApplication() : IfApplication("benchide") {}

IaApplication* IaApplication::Instance() { return dynamic_cast<IaApplication*>(IfApplication::Instance()); }

IaApplication::~IaApplication()
{
    accel_.SetTableSink({});
    accel_.SetMenusChanged({});
    accel_.SetModuleLookup({});
    IfHelpLauncher::Uninitialize();
    frame_.reset();
}

const std::vector<const char*>& IaApplication::ModuleNames()
{
    static const std::vector<const char*> names = {"logpane.dll", "scribepad.dll", "filegrep.dll", "planview.dll"};
    return names;
}

void IaApplication::SetShow(Show show) { ShowHook() = std::move(show); }

int IaApplication::ShowMessage(const std::string& text, uint32_t type)
{
    if (ShowHook())
        return ShowHook()(text, type);
    return IfMessageBox(text.c_str(), type);
}

bool IaApplication::SplashWanted() { return SplashFlag(); }

IaApplication::Start IaApplication::Classify(const std::vector<std::string>& arguments)
{
    const size_t count = arguments.size();
    if (count == 3 && arguments[1] == "--SELFTEST")
        return Start::SelfTest;
    if (count == 2 && arguments[1] != "--DBG")
        return Start::Document;
    if (count >= 6 && arguments[1] == "--DBG")
        return Start::Debug;
    if (count <= 1)
        return Start::Normal;
    return Start::Refused;
}

bool IaApplication::InitInstance(int argc, char** argv, const Setup& setup)
{
    // The settings are read and written entry by entry while the program starts: the settings
    // file is read once and written once, when something changed.
    IfPersistentStorage::Batch settings;
    DbuCheckFrameworkVersion(IaRes::EnglishTexts());
    // The first start chooses the language before any language's texts are needed.
    if (IfGetNextSessionLanguage().empty()) {
        std::vector<IfLangStrings> languages;
        IfGetInstalledLanguages(&languages);
        IaSelectLangDlg(std::move(languages)).exec();
    }
    DbuInitModuleResources();
    IaRes::RegisterMenus(DbuGetResourceInstance());

    for (int i = 0; i < argc; ++i)
        IfCmdLineAddParam(argv[i]);
    std::vector<std::string> arguments;
    for (int i = 0; i < IfCmdLineArgc(); ++i)
        arguments.push_back(IfCmdLineGetArg(i));
    const Start start = Classify(arguments);
    if (start == Start::Refused) {
        std::string line;
        for (const std::string& argument : arguments)
            line += (line.empty() ? "" : " ") + argument;
        ShowMessage(ResFormatStr(ResFormat(IaRes::kStrBadCommandLine) % line), kOk | kIconError);
        return false;
    }
    SplashFlag() = start == Start::Normal;
    editorDispatch_ = std::make_unique<IaGenericEditorInterfaceObj>();

    ResHandle module = DbuGetResourceInstance();
    std::unique_ptr<IfMenu> menu = IfGuiResources::FindMenu(module, IfResourceKey(IaRes::kMainMenu));
    menus_.SetKeyText([this](uint32_t id) {
        std::string text;
        accel_.ShortcutText(id, text);
        return text;
    });
    menus_.SetBeforeShow([this] { DecorateMenus(false); });
    frame_ = std::make_unique<IaMainFrame>();
    // Before any module is loaded, so that their parts find their entry points at once.
    menus_.BuildSections(menu ? std::move(*menu) : IfMenu{});
    accel_.SetModuleLookup([this](const std::string& name) { return MenuModule(name); });
    accel_.SetMenusChanged([this] { DecorateMenus(); });
    accel_.SetTableSink([this](const IfAccelTable& table) {
        if (frame_)
            frame_->SetAccelTable(table);
    });
    IaDefaultFonts::Instance().Load();
    // The recent lists, read from the application's profile.
    profile_ = std::make_unique<platform::RegistryStore>();
    mru_ = std::make_unique<IaMruManager>(*profile_, kProfileKey);
    std::string installKey;
    IfGetCurrentInstallKey(installKey);
    mru_->AddStandardLists(installKey);
    mru_->SetOpen([](const std::string& path) { return IfDocManager::Instance().OpenDocumentFile(path) != nullptr; });
    mru_->SetChanged([this] { DecorateMenus(); });
    frame_->resize(1024, 768);
    bool maximized = false;
    frame_->RestorePlacement(maximized);
    if (maximized)
        frame_->showMaximized();
    else
        frame_->show();
    IaSplashWnd::SetSplashEnabled(start == Start::Normal);
    IaSplashWnd::ShowSplash(frame_.get());

    if (!IaPlatformVersions::Check(setup.platformFile.empty() ? IaPlatformVersions::kDescription : setup.platformFile,
                                   [](const std::string& text) { ShowMessage(text, kOk); })) {
        frame_.reset();
        return false;
    }
    std::string folder = setup.moduleFolder;
    if (folder.empty())
        IfGetCommonPath(folder);
    LoadModules(folder);
    // The program's own keys come after the modules' (theirs are the defaults that win).
    ownAccel_ = std::make_unique<IfAccelPartImpl>(module, uint32_t{IaRes::kMainAccel}, 1);
    ownAccel_->Install();
    DecorateMenus();
    // The frame shows the menus once they are whole, rather than drawing them again for every
    // part a module shows.
    frame_->SetMenuManager(&menus_);
    // The project manager restores a workspace's desktop; until one does (or without it),
    // windows that modules open go to an empty desktop of the application's own.
    if (IfDesktop::Instance().GetState() == IfDesktop::NoDesktop) {
        IfDesktop::Instance().RestoreDesktop(defaultDesktop_.Root());
        IfDesktop::Instance().SetState(IfDesktop::Workspace);
    }

    if (start == Start::Document)
        IfDocManager::Instance().OpenDocumentFile(arguments[1]);
    IfDontAskMgr::Restore();
    return true;
}

void IaApplication::DecorateMenus(bool redraw)
{
    menus_.Decorate(
        [this](IfMenu& bar) {
            if (mru_)
                mru_->UpdateMenu(bar);
            accel_.DecorateMenu(bar);
        },
        redraw);
}

void IaApplication::AddToRecentFileList(const std::string& path)
{
    // Paths that neither list takes are not kept: the IDE has no other recent list.
    if (mru_)
        mru_->AddRecentFile(path);
}

std::string IaApplication::GetProfileString(const std::string& section, const std::string& entry,
                                            const std::string& fallback) const
{
    if (!profile_)
        return fallback;
    return profile_->GetValue(std::string(kProfileKey) + "\\" + section, entry).value_or(fallback);
}

bool IaApplication::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    if (!profile_ || !profile_->SetValue(std::string(kProfileKey) + "\\" + section, entry, value))
        return false;
    if (mru_) {
        mru_->ReadLists();
        DecorateMenus();
    }
    return true;
}

ResHandle IaApplication::MenuModule(const std::string& name) const
{
    ResHandle found = nullptr;
    std::function<void(const std::vector<IfMenuItem>&)> walk = [&](const std::vector<IfMenuItem>& items) {
        for (const IfMenuItem& item : items) {
            if (found)
                return;
            if (item.kind == IfMenuItem::Kind::Popup)
                walk(item.items);
            else if (item.kind == IfMenuItem::Kind::Command && IfIsDynamicCommandID(item.id))
                if (ResHandle module = IfDynamicCmdModule(item.id);
                    module && IfLanguageNeutralFileName(IfGetModuleFileName(module)) == name)
                    found = module;
        }
    };
    walk(menus_.Bar().items);
    return found;
}

void IaApplication::LoadModules(const std::string& folder)
{
    for (size_t i = 0; i < ModuleNames().size(); ++i) {
        const std::string path = folder + "/" + ModuleNames()[i];
        if (IfGuiModuleHandle handle = IfLoadGuiModule(path.c_str()))
            modules_.push_back(handle);
        else
            ShowMessage(ResString(kModuleMessages[i]), kOk);
    }
}

int IaApplication::ExitInstance()
{
    IfPersistentStorage::Batch settings;
    menus_.ReleaseSections();
    // The main window goes with its children, the windows the modules made among them, while
    // the modules' code is still there; so do the windows closed and waiting for deletion.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (IfDesktop::Instance().GetState() != IfDesktop::NoDesktop) {
        IfDesktop::Instance().SetState(IfDesktop::NoDesktop);
        while (IfDesktop::Instance().Depth() > 0)
            IfDesktop::Instance().CloseDesktop();
    }
    mru_.reset();
    if (ownAccel_)
        ownAccel_->Uninstall();
    ownAccel_.reset();
    accel_.SetTableSink({});
    if (IaSplashWnd* splash = IaSplashWnd::Current())
        splash->Dismiss();
    frame_.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The editor's marks of the requests go before the editor does; the requests stay for the
    // modules that still hold them.
    if (editorDispatch_)
        editorDispatch_->Requests().ReleaseEditorMarks();
    while (!modules_.empty()) {
        IfFreeGuiModule(modules_.back());
        modules_.pop_back();
    }
    editorDispatch_.reset();
    IfDontAskMgr::Save();
    return 0;
}

bool IaApplication::OwnCmdMsg(uint32_t id)
{
    switch (id) {
    case IaRes::kCmdOptions: IfShowGlobalOptionsDialog(); return true;
    case IaRes::kCmdFileNew: OnNewTextDocument(); return true;
    case IaRes::kCmdNewWorkspace: OnNewWorkspace(); return true;
    case IaRes::kCmdFileOpen: {
        std::string name;
        IfDocManager::Instance().DoPromptFileName(name, "Open", true, nullptr);
        return true;
    }
    case IaRes::kCmdAppAbout: {
        IaProductInfoDlg dialog(frame_.get());
        dialog.exec();
        return true;
    }
    case IaRes::kCmdAppExit:
        if (frame_)
            frame_->close();
        return true;
    default: return false;
    }
}
