/*
 * Connects the editor to the workspace: it follows the editor's views, opens files at a position,
 * and carries out the commands that go to a definition, open an included file or switch between
 * header and source. OnUpdateCmd decides which commands are enabled and OnCmdMsg runs them, both
 * starting from the active view's caret or file name. The file commands go through FindFile, which
 * tries the configurations' file sets and then folders on disk, and open the result with
 * OpenInEditor. CreateInstance must come before Instance can give a driver, and without an editor
 * nothing is opened.
 */
#include "ide/projectmanager/gui/PgSourceDriver.h"

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <functional>
#include <list>
#include <set>

#include <dirent.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCursor>
#include <QStatusBar>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/framework/gui/IfMDIFrameWnd.h"
#include "ide/framework/gui/IfMenuPart.h"
#include "ide/framework/gui/IfPositionHistory.h"
#include "ide/projectmanager/engine/browse/PmBrowseItem.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/gui/PgEditorPlugin.h"
#include "ide/projectmanager/gui/PgResolveSymbolDlg.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgToolDialogs.h"
#include "ide/projectmanager/gui/PgWorkspace.h"
#include "platform/Paths.h"
#include "platform/TextConversion.h"

namespace {

std::unique_ptr<PgSrcDriver>& TheDriver()
{
    static std::unique_ptr<PgSrcDriver> driver;
    return driver;
}

// Holds the function set by SetNotifier; while it is empty, Notify uses a message box or the
// status bar.
std::function<void(const std::string&, bool)>& Notifier()
{
    static std::function<void(const std::string&, bool)> notify;
    return notify;
}

void Notify(const std::string& text, bool box)
{
    if (Notifier()) {
        Notifier()(text, box);
        return;
    }
    if (box) {
        PgWorkspace::Ask(text, 0x30);
        return;
    }
    QApplication::beep();
    if (IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance())
        frame->statusBar()->showMessage(QString::fromStdString(text));
}

// Letters and digits, the underscore, and the bytes of characters beyond ASCII.
bool IsIdentifier(char c)
{
    // std::isalnum is undefined for negative values, which a signed char gives for bytes from 0x80
    // up.
    const auto byte = static_cast<unsigned char>(c);
    return byte == '_' || byte >= 0x80 || std::isalnum(byte);
}

std::string Lower(const std::string& text)
{
    std::wstring wide = IfM2U(text);
    for (wchar_t& c : wide)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return IfU2M(wide);
}

// The name of a path's last component without its extension, and the extension with its dot.
void SplitName(const std::string& path, std::string& name, std::string& extension)
{
    // Both separators count. The last dot splits: C:\src\motor.test.cpp gives motor.test and .cpp,
    // and a name without a dot gives an empty extension.
    const size_t slash = path.find_last_of("\\/");
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    extension = dot == std::string::npos ? std::string() : name.substr(dot);
    if (dot != std::string::npos)
        name.erase(dot);
}

// base must already be in lower case, as the path's name is lowered and then compared; the
// extensions may come in any case. With motor and the list .h, .hpp, the file Motor.H matches. An
// empty extension in the list matches a name without a dot.
bool Matches(const std::string& path, const std::string& base, const std::vector<std::string>& extensions)
{
    std::string name, extension;
    SplitName(path, name, extension);
    if (Lower(name) != base)
        return false;
    const std::string lower = Lower(extension);
    return std::any_of(extensions.begin(), extensions.end(), [&](const std::string& e) { return Lower(e) == lower; });
}

// Rule a: a configuration's own file set, searched only when the current file is in it.
std::string SearchFileSet(const PmConfiguration& configuration, const std::string& current, const std::string& base,
                          const std::vector<std::string>& extensions)
{
    // The set is sorted, so among several matches the first path in byte order wins. The test for
    // current compares the path exactly, so it must be spelled as the configuration spells it.
    std::set<std::string> files;
    configuration.CollectSourceAndIncludeFiles(files);
    if (!files.count(current))
        return {};
    for (const std::string& file : files)
        if (Matches(file, base, extensions))
            return file;
    return {};
}

// Rule b: the folder's own files, then each subfolder in turn.
std::string SearchFolder(const std::string& folder, const std::string& base, const std::vector<std::string>& extensions)
{
    DIR* dir = ::opendir(platform::ToPosixPath(folder).c_str());
    if (!dir)
        return {};
    std::vector<std::string> subfolders;
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // folder must not be empty, because back() is undefined then. Paths stay in the stored
        // form and are converted just for the system calls.
        const std::string path = folder + (folder.back() == '\\' || folder.back() == '/' ? "" : "\\") + name;
        struct stat st {};
        if (::stat(platform::ToPosixPath(path).c_str(), &st) != 0)
            continue;
        // Subfolders are collected and searched after closedir, so a deep tree does not hold one
        // directory open per level, and a file in the folder itself wins over one further down.
        if (S_ISDIR(st.st_mode))
            subfolders.push_back(path);
        else if (found.empty() && Matches(name, base, extensions))
            found = path;
    }
    ::closedir(dir);
    if (!found.empty())
        return found;
    for (const std::string& subfolder : subfolders)
        if (std::string deeper = SearchFolder(subfolder, base, extensions); !deeper.empty())
            return deeper;
    return {};
}

std::vector<PmConfiguration*> ProjectConfigurations(const PgWorkspace& workspace)
{
    std::list<std::pair<std::string, PmProject*>> projects;
    workspace.GetProjectList(projects);
    std::vector<PmConfiguration*> configurations;
    for (const auto& [name, project] : projects)
        configurations.push_back(workspace.ProjectConfiguration(project));
    return configurations;
}

}  // namespace

PgSrcDriver* PgSrcDriver::CreateInstance()
{
    if (!TheDriver())
        TheDriver().reset(new PgSrcDriver());
    return TheDriver().get();
}

PgSrcDriver* PgSrcDriver::Instance() { return TheDriver().get(); }
void PgSrcDriver::Destroy() { TheDriver().reset(); }
void PgSrcDriver::SetNotifier(std::function<void(const std::string&, bool)> notify) { Notifier() = std::move(notify); }

PgSrcDriver::PgSrcDriver()
{
    // The component is released once queried; editor_ keeps the reference it got from
    // QueryInterface until the destructor releases it.
    if (IfUnknown* component = IfComponentRegistry::Lookup("scribepad")) {
        editor_ = static_cast<IScribepad*>(component->QueryInterface(IfScribepadCLSID()));
        component->Release();
    }
    if (!editor_)
        return;
    editor_->AddPlugIn(static_cast<IScribepadPlugIn*>(this));
    menu_ = std::make_unique<IfMenuPart>("IP_NAVIGATE_BOTTOM", PgRes::kMenuNavigate);
    menu_->Show();
    IfUnknown* view = nullptr;
    // Picks up the views already open, since ViewOpened tells of later ones. Each further call
    // passes the view before it and stores the next in the same variable; a status other than kOk
    // or a null view ends the loop.
    for (uint16_t status = editor_->GetView(0, nullptr, &view); status == EdStatus::kOk && view;
         status = editor_->GetView(4, view, &view))
        plugIns_.push_back(std::make_unique<PgEditorViewPlugIn>(*this, view));
}

PgSrcDriver::~PgSrcDriver()
{
    if (editor_) {
        // The driver leaves the editor's plug-in list first, so the editor does not call an object
        // that is being destroyed.
        editor_->RemovePlugIn(static_cast<IScribepadPlugIn*>(this));
        menu_.reset();
        editor_->Release();
    }
    plugIns_.clear();
}

ResHandle PgSrcDriver::ModuleInstance() const { return DbuGetResourceInstance(); }

void* PgSrcDriver::QueryInterface(const IfGuid& iid)
{
    // The cast comes before the conversion to void*, because the interface may lie at another
    // address than the driver object.
    return iid == IfScribepadPlugInCLSID() ? static_cast<IScribepadPlugIn*>(this) : nullptr;
}

void PgSrcDriver::ViewOpened(IfUnknown* view) { plugIns_.push_back(std::make_unique<PgEditorViewPlugIn>(*this, view)); }

void PgSrcDriver::ViewClosed(IfUnknown* view)
{
    const auto found = std::find_if(plugIns_.begin(), plugIns_.end(),
                                    [view](const auto& plugIn) { return plugIn->ViewObject() == view; });
    if (found != plugIns_.end())
        plugIns_.erase(found);
}

bool PgSrcDriver::OpenInEditor(const std::string& path)
{
    IfUnknown* document = nullptr;
    // The low 16 bits of OpenFile's result hold the status; the rest is masked off before the
    // comparison.
    return editor_ && (editor_->OpenFile(platform::ToPosixPath(path).c_str(), 1, &document) & 0xFFFF) == EdStatus::kOk;
}

void PgSrcDriver::OpenAt(const std::string& path, int line, int column)
{
    if (!editor_)
        return;
    IfUnknown* document = nullptr;
    if ((editor_->OpenFile(platform::ToPosixPath(path).c_str(), 1, &document) & 0xFFFF) != EdStatus::kOk || !document)
        return;
    auto* view = static_cast<IEditorView*>(document->QueryInterface(IfEditorViewCLSID()));
    document->Release();
    if (view) {
        const EdIfPos position{line, column};
        view->SetCaret(&position);
        view->Release();
    }
}

// The interface returned comes from the plug-in of the active view, and callers here do not
// release it. A view without a plug-in gives null.
IEditorView* PgSrcDriver::ActiveView() const
{
    if (!editor_)
        return nullptr;
    IfUnknown* view = nullptr;
    if (editor_->GetView(2, nullptr, &view) != EdStatus::kOk || !view)
        return nullptr;
    for (const auto& plugIn : plugIns_)
        if (plugIn->ViewObject() == view)
            return plugIn->View();
    view->Release();
    return nullptr;
}

bool PgSrcDriver::ActiveFilePath(std::string& path) const
{
    IEditorView* view = ActiveView();
    if (!view)
        return false;
    char buffer[260] = {};
    if (view->GetFileName(buffer, sizeof buffer) != EdStatus::kOk)
        return false;
    // FindFile looks this path up in the configurations' file sets, hence the stored form.
    path = platform::ToStoredPath(buffer);
    return !path.empty();
}

// Reads in two passes: a first try with 100 bytes, then one of the exact size when needed says
// more, for instance 250. Returning c_str() cuts the padding at the first zero byte.
std::string PgSrcDriver::SelectedText(IEditorView& view)
{
    std::string text(100, '\0');
    uint32_t needed = 0;
    view.GetSelectedText(static_cast<uint32_t>(text.size()), text.data(), &needed);
    if (needed > text.size()) {
        text.assign(needed, '\0');
        view.GetSelectedText(needed, text.data(), &needed);
    }
    return text.c_str();
}

std::string PgSrcDriver::LineText(IEditorView& view, int line)
{
    std::string text(100, '\0');
    uint32_t needed = 0;
    view.GetLineText(line, static_cast<uint32_t>(text.size()), text.data(), &needed);
    if (needed > text.size()) {
        text.assign(needed, '\0');
        view.GetLineText(line, needed, text.data(), &needed);
    }
    return text.c_str();
}

// k counts from 1. The byte at k is tried first, then the one after it, so a position just before
// a word still finds it: in a = foo(1), k = 4 is the blank and gives foo, and k = 6 lies inside
// and gives foo as well. Outside the line the result is empty.
std::string PgSrcDriver::WordAt(const std::string& line, int k)
{
    // Columns count bytes of the UTF-8 text: every byte of a multibyte character is a letter.
    if (k < 1 || static_cast<size_t>(k) > line.size())
        return {};
    size_t at = static_cast<size_t>(k) - 1;
    if (!IsIdentifier(line[at])) {
        ++at;
        if (at >= line.size() || !IsIdentifier(line[at]))
            return {};
    }
    size_t first = at, last = at;
    while (first > 0 && IsIdentifier(line[first - 1]))
        --first;
    while (last + 1 < line.size() && IsIdentifier(line[last + 1]))
        ++last;
    return line.substr(first, last - first + 1);
}

std::string PgSrcDriver::SymbolAt(IEditorView* view, const std::optional<EdIfPos>& position)
{
    if (!view)
        return {};
    EdIfPos start, end;
    bool nonEmpty = false;
    view->GetSelection(&start, &end, &nonEmpty);
    // Without a position the selection's start is used, which makes any non-empty selection the
    // symbol. With one, the selection counts only when the position lies in it, both ends
    // included: with 3:5 to 3:9 selected, 3:9 takes the selection and 3:10 the word there.
    const EdIfPos at = position ? *position : start;
    auto before = [](const EdIfPos& a, const EdIfPos& b) { return a.line < b.line || (a.line == b.line && a.column <= b.column); };
    std::string symbol;
    if (nonEmpty && before(start, at) && before(at, end))
        symbol = SelectedText(*view);
    else
        symbol = WordAt(LineText(*view, at.line), at.column);
    // A selection over several lines keeps its first line, up to the carriage return.
    if (const size_t cr = symbol.find('\r'); cr != std::string::npos)
        symbol.erase(cr);
    // Cut at a character, not inside one.
    std::wstring wide = IfM2U(symbol);
    // The limit counts characters, so 100 letters of two bytes each keep all 200 bytes.
    if (wide.size() > 100)
        wide.resize(100);
    return IfU2M(wide);
}

std::string PgSrcDriver::IncludeName(const std::string& line)
{
    if (line.find("#include") == std::string::npos)
        return {};
    // Quotes are tried before angle brackets. first < last is needed because a lone quote is found
    // by both searches. A line with #include "sys/types.h" gives sys/types.h, folder included.
    for (const auto& [open, close] : {std::pair{'"', '"'}, std::pair{'<', '>'}}) {
        const size_t first = line.find(open), last = line.rfind(close);
        if (first != std::string::npos && last != std::string::npos && first < last)
            return line.substr(first + 1, last - first - 1);
    }
    return {};
}

std::string PgSrcDriver::IncludeNameAtCaret() const
{
    IEditorView* view = ActiveView();
    if (!view)
        return {};
    EdIfPos start, end;
    bool nonEmpty = false;
    view->GetSelection(&start, &end, &nonEmpty);
    return IncludeName(LineText(*view, start.line));
}

// Searches in a fixed order and returns the first match: the active configuration's file set, the
// other configurations' sets, then folders on disk, beginning with the active configuration's.
// base must be in lower case and extensions carry their dots. Without an active configuration the
// result is empty.
std::string PgSrcDriver::FindFile(const std::string& current, const std::string& base, const std::vector<std::string>& extensions)
{
    PgWorkspace* workspace = PgWorkspace::Instance();
    PmConfiguration* active = workspace ? workspace->ActiveConfiguration() : nullptr;
    if (!active)
        return {};
    if (std::string found = SearchFileSet(*active, current, base, extensions); !found.empty())
        return found;
    const std::vector<PmConfiguration*> configurations = ProjectConfigurations(*workspace);
    for (PmConfiguration* configuration : configurations)
        if (configuration && configuration != active)
            if (std::string found = SearchFileSet(*configuration, current, base, extensions); !found.empty())
                return found;

    // Configurations can expand to the same folders, so each folder name is walked once. The
    // active configuration comes up again in the last loop and is passed over quickly for the same
    // reason.
    std::set<std::string> searched;
    // A variable that cannot be expanded gives no folder to search.
    auto search = [&](const PmConfiguration& configuration, const char* variable, const char* subfolder) {
        std::string folder;
        if (!configuration.ExpandVar(variable, &folder) || folder.empty())
            return std::string();
        folder += subfolder;
        if (!searched.insert(folder).second)
            return std::string();
        return SearchFolder(folder, base, extensions);
    };
    auto searchConfiguration = [&](const PmConfiguration& configuration) {
        for (const auto& [variable, subfolder] : {std::pair{"$PROJ_DIR$", ""}, std::pair{"$TOOLKIT_DIR$", "\\inc\\"},
                                                   std::pair{"$TOOLKIT_DIR$", "\\src\\"}})
            if (std::string found = search(configuration, variable, subfolder); !found.empty())
                return found;
        return std::string();
    };
    if (std::string found = searchConfiguration(*active); !found.empty())
        return found;
    for (PmConfiguration* configuration : configurations)
        if (configuration)
            if (std::string found = searchConfiguration(*configuration); !found.empty())
                return found;
    return {};
}

// Lowers the name because FindFile expects that. C:\src\Motor.CPP looks for motor with .h, .hpp or
// no extension. The order in counterparts gives no preference; the search order of files and
// folders decides.
std::string PgSrcDriver::FindCounterpart(const std::string& path)
{
    std::string name, extension;
    SplitName(path, name, extension);
    const std::string lower = Lower(extension);
    std::vector<std::string> counterparts;
    if (lower == ".cpp" || lower == ".c" || lower == ".cc")
        counterparts = {".h", ".hpp", ""};
    else if (lower == ".h" || lower == ".hpp" || lower.empty())
        counterparts = {".cpp", ".c", ".cc"};
    else
        return {};
    return FindFile(path, Lower(name), counterparts);
}

// True means the command is one of the driver's and enabled has been set; for other ids enabled is
// untouched.
bool PgSrcDriver::OnUpdateCmd(uint32_t id, bool& enabled) const
{
    PgWorkspace* workspace = PgWorkspace::Instance();
    PmConfiguration* active = workspace ? workspace->ActiveConfiguration() : nullptr;
    switch (id) {
    case kCmdGoToDefinition:
        // SymbolAt stands last because it reads text from the editor; the tests before it spare
        // that when there is no browse information.
        enabled = active && active->BrowseInfoEnabled() && active->BrowseInfoAvailable() &&
                  !SymbolAt(ActiveView(), std::nullopt).empty();
        return true;
    case kCmdOpenInclude:
    case kCmdOpenCounterpart:
    case kCmdSwitchHeaderSource: {
        std::string path;
        // Enabled for any active file; whether a counterpart or include exists is found out when
        // the command runs, as that search can walk whole folders.
        enabled = active && ActiveFilePath(path);
        return true;
    }
    default: return false;
    }
}

void PgSrcDriver::GoToDefinition()
{
    IEditorView* view = ActiveView();
    // SymbolAt accepts a null view and gives an empty symbol, so the test below covers that case
    // too.
    const std::string symbol = SymbolAt(view, std::nullopt);
    PgWorkspace* workspace = PgWorkspace::Instance();
    PmConfiguration* active = workspace ? workspace->ActiveConfiguration() : nullptr;
    if (symbol.empty() || !active)
        return;
    std::vector<PmBrowseItem*> definitions;
    active->FindDefinitions(symbol, &definitions);
    if (definitions.empty()) {
        QApplication::beep();
        return;
    }
    PmBrowseItem* chosen = definitions.front();
    if (definitions.size() > 1) {
        PgResolveSymbolDlg dialog(symbol, definitions, nullptr);
        if (PgRunDialog(dialog) != QDialog::Accepted || !dialog.Chosen())
            return;
        chosen = dialog.Chosen();
    }
    // Back in the editor's history returns here.
    if (IfPositionHistory* history = IfPositionHistoryDB::Instance().GetHistory("NorvikScribepad"))
        history->AddPosition();
    // Must follow AddPosition: after the jump the history would record the definition instead of
    // the place left.
    OpenAt(chosen->File(), chosen->Line(), chosen->Column());
}

bool PgSrcDriver::OnCmdMsg(uint32_t id)
{
    switch (id) {
    case kCmdGoToDefinition:
        GoToDefinition();
        return true;
    case kCmdOpenCounterpart:
    case kCmdSwitchHeaderSource: {
        // Qt stacks override cursors, so each path out of the case must reach the matching
        // restoreOverrideCursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::string path;
        const std::string found = ActiveFilePath(path) ? FindCounterpart(path) : std::string();
        if (found.empty())
            Notify(ResString(PgRes::kStrNoCounterpart), false);
        else
            OpenInEditor(found);
        QApplication::restoreOverrideCursor();
        return true;
    }
    case kCmdOpenInclude: {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::string path;
        // In lower case because FindFile expects its base so; the message for a missing include
        // shows this form as well.
        const std::string include = Lower(IncludeNameAtCaret());
        if (ActiveFilePath(path) && !include.empty()) {
            std::string name, extension;
            // The folder part of the name is dropped: sys/types.h is searched as types with .h, in
            // whichever folder it lies.
            SplitName(include, name, extension);
            const std::string found = FindFile(path, name, {extension});
            if (found.empty())
                Notify(ResFormatStr(ResFormat(PgRes::kStrIncludeNotFound) % include), true);
            else
                OpenInEditor(found);
        }
        QApplication::restoreOverrideCursor();
        return true;
    }
    default: return false;
    }
}

void PgOpenSourceAt(const std::string& path, int line, int column)
{
    // Does nothing before CreateInstance and after Destroy.
    if (PgSrcDriver* driver = PgSrcDriver::Instance())
        driver->OpenAt(path, line, column);
}

bool PgIsSourceControlInUse()
{
    PgWorkspace* workspace = PgWorkspace::Instance();
    if (!workspace)
        return false;
    std::list<std::pair<std::string, PmProject*>> projects;
    workspace->GetProjectList(projects);
    // One project with a source-control binding is enough; an empty project list gives false.
    return std::any_of(projects.begin(), projects.end(), [](const auto& entry) { return entry.second->SccProject() != nullptr; });
}
