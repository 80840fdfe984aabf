/*
 * Plugs the editor into the application: building the package adds the document template, key
 * bindings, menus and option pages, and loads the font settings. Files are opened through
 * OpenDocumentFile or OpenForComponent; both first look for a window that already shows the file
 * and otherwise end in OpenOrCreate. The command handler answers save all, navigation and template
 * editing, using a position history that is found by name.
 */
#include "ide/editor/EdPackage.h"

#include <QFontDatabase>

#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "common/resources/ResString.h"
#include "ide/editor/EdMfcView.h"
#include "ide/editor/EdOptionPages.h"
#include "ide/editor/EdTemplateStore.h"
#include "common/shellkit/IfLanguage.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/editor/EdPrompt.h"
#include "ide/editor/EdResources.h"
#include "ide/editor/EdSplitterWnd.h"
#include "ide/framework/gui/IfEditorPaneInterface.h"
#include "ide/framework/gui/IfPositionHistory.h"

namespace {

// Must equal the name EdPositionHistory gives its base class, or Back and Forward would not reach
// the positions recorded there.
constexpr const char* kHistoryName = "NorvikScribepad";

IfPositionHistory* History() { return IfPositionHistoryDB::Instance().GetHistory(kHistoryName); }

}  // namespace

namespace {

// The installed families of the Japanese character set, asked once per process.
std::string JapaneseDefaultFace()
{
    // The lambda runs at the first call only, so a font installed later goes unnoticed until the
    // next start.
    static const std::string face = [] {
        std::vector<std::wstring> families;
        for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese))
            families.push_back(family.toStdWString());
        return QString::fromStdWString(EdChooseJapaneseFace(families)).toStdString();
    }();
    return face;
}

}  // namespace

EdPackage::EdPackage()
    : edit_("IP_EDIT_BOTTOM", EdRes::kMenuEdit), navigate_("IP_NAVIGATE_BOTTOM", EdRes::kMenuNavigate),
      codeTemplates_("IP_CODE_TEMPLATES", EdRes::kMenuCodeTemplates), accel_(std::make_unique<IfAccelPart>(EdRes::kAccelEditor, 1))
{
    AddDocTemplate(std::make_unique<EdDocTemplate>());
    accel_->Install();
    edit_.Show();
    navigate_.Show();
    codeTemplates_.Show();
    std::string language = IfGetCurrentLanguage();
    // Upper case makes the test below ignore case, so jpn matches too. The parameter is unsigned
    // because toupper is undefined for negative char values.
    std::transform(language.begin(), language.end(), language.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (language == "JPN")
        EdEditorFontInfo::SetJapaneseFace(JapaneseDefaultFace());
    // The order counts: this assignment replaces the whole font information, so values loaded
    // before it would be lost.
    EdGetFontInfo() = EdEditorFontInfo(language == "JPN");
    EdGetFontInfo().Load(IfPersistentStorage::GetGlobalOptionStorage());
    EdTemplates();
    pages_.push_back(std::make_unique<IfRegisterGlobalOptionPage>("EDITOR_SETTINGS_PAGE_NAME", [] { return new EdEditorSetupPage; }));
    pages_.push_back(std::make_unique<IfRegisterGlobalOptionPage>("EDITOR_FILE_SETUP_PAGE_NAME", [] { return new EdFileSetupPage; }));
    pages_.push_back(std::make_unique<IfRegisterGlobalOptionPage>("EDITOR_COLORS_FONTS_PAGE_NAME", [] { return new EdColorsFontsPage; }));
}

// The bindings are taken out while accel_ still exists; the members are destroyed after this body.
EdPackage::~EdPackage() { accel_->Uninstall(); }

// Seven fields parted by line feeds, the first one empty; they are told apart by position, so keep
// their number and order.
EdDocTemplate::EdDocTemplate() : IfMultiFilterDocTemplate("\nSource\nSource file\nC source files (*.c;*.h)\n.c\nZentrio.Source\nSource file") {}

void EdDocTemplate::AppendFileFilters(std::string& filter, std::string& defaultExtension)
{
    // This order is the order of the filters, so list files (17461) come before text files (17436)
    // despite the higher number. Each text ends in a bar and needs no separator.
    for (unsigned id : {17431u, 17432u, 17433u, 17434u, 17435u, 17461u, 17436u, 17437u})
        filter += ResString(id);
    defaultExtension.clear();
}

// The second parameter is unused. An empty path skips the reading and gives an untitled document;
// without an editor pane the window is returned without being shown here.
EdSplitterWnd* EdDocTemplate::OpenOrCreate(const std::string& path, int)
{
    auto document = std::make_shared<EdMfcDocument>();
    std::string error;
    if (!path.empty() && !document->OnOpenDocument(path, error)) {
        EdPrompt::Ask(ResString(EdRes::kStrOpenFailed) + "\n" + path + ": " + error, 0x10);
        return nullptr;
    }
    auto* window = new EdSplitterWnd(std::move(document));
    if (IfEditorPaneInterface* pane = IfEditorPaneInterface::Instance())
        pane->ShowDocument(window, true);
    return window;
}

EdSplitterWnd* EdDocTemplate::OpenForComponent(const std::string& path, int paneFlag)
{
    std::string absolute;
    if (!path.empty()) {
        // Resolving links and dot parts lets different spellings of one file meet in the same name
        // for FindDocument. realpath fails for a file that does not exist; a relative path is then
        // joined to the working directory, so a.c in /work becomes /work/a.c. The result is
        // allocated with malloc, hence the free.
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved) {
            absolute = resolved;
            std::free(resolved);
        } else if (path[0] == '/') {
            absolute = path;
        } else {
            char cwd[PATH_MAX];
            if (!::getcwd(cwd, sizeof cwd))
                return nullptr;
            absolute = std::string(cwd) + "/" + path;
        }
    }
    if (EdMfcDocument* open = absolute.empty() ? nullptr : EdMfcDocument::FindDocument(absolute)) {
        // The window is recognised by the address of its document. If no widget matches, control
        // falls through and a new window is opened.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* window = qobject_cast<EdSplitterWnd*>(w); window && &window->Document() == open) {
                if (IfEditorPaneInterface* pane = IfEditorPaneInterface::Instance())
                    pane->ShowDocument(window, true);
                window->ActiveView()->setFocus();
                return window;
            }
    }
    EdSplitterWnd* window = OpenOrCreate(absolute, paneFlag);
    if (window)
        window->View(0)->setFocus();
    return window;
}

// Asks the pane with the path as given, not made absolute as in OpenForComponent, and sets no
// focus itself.
QWidget* EdDocTemplate::OpenDocumentFile(const std::string& path)
{
    IfEditorPaneInterface* pane = IfEditorPaneInterface::Instance();
    if (pane && !path.empty()) {
        if (QWidget* shown = pane->FindDocument(path)) {
            pane->ShowDocument(shown, true);
            return shown;
        }
    }
    return OpenOrCreate(path, 1);
}

ResHandle EdMfcDocumentCmdHandler::ModuleInstance() const { return DbuGetResourceInstance(); }

// For a foreign id, enabled keeps the caller's value. A null history disables both navigation
// commands.
bool EdMfcDocumentCmdHandler::OnUpdateCmd(uint32_t id, bool& enabled) const
{
    const EdEditorSettings& s = EdGetEditorSettings();
    switch (id) {
    case EdRes::kCmdSaveAll: enabled = true; return true;
    case EdRes::kCmdNavigateBack: enabled = History() && History()->CanGoBack(); return true;
    case EdRes::kCmdNavigateForward: enabled = History() && History()->CanGoForward(); return true;
    case EdRes::kCmdEditTemplateFile:
        enabled = s.On(EdEditorSettings::UseCodeTemplates) && !s.Get(EdEditorSettings::CodeTemplateFile).empty();
        return true;
    default: return false;
    }
}

bool EdMfcDocumentCmdHandler::OnCmdMsg(uint32_t id)
{
    switch (id) {
    case EdRes::kCmdSaveAll:
        // Handled only when saving failed or was cancelled: after a successful save the
        // command goes on to the other modules.
        return !EdMfcDocument::SaveModifiedDocuments(false);
    case EdRes::kCmdNavigateBack:
        if (IfPositionHistory* history = History())
            history->GoBack();
        return true;
    case EdRes::kCmdNavigateForward:
        if (IfPositionHistory* history = History())
            history->GoForward();
        return true;
    case EdRes::kCmdEditTemplateFile: {
        const EdEditorSettings& s = EdGetEditorSettings();
        // With templates switched off the command still counts as handled, but nothing opens.
        if (s.On(EdEditorSettings::UseCodeTemplates))
            EdDocTemplate::OpenForComponent(s.Get(EdEditorSettings::CodeTemplateFile), 0);
        return true;
    }
    default: return false;
    }
}
