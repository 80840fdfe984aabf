/*
 * Gives other components access to the editor and its views through interface objects that answer
 * with EdStatus codes. One editor object registers itself as "scribepad" and keeps the open views
 * in order of activation, the newest last. A view object hooks itself into an EdMfcView, reports
 * its opening and closing to the editor object, and passes hover, tool tip, activation and context
 * menu requests on to plug-ins. EdIfPos positions count from 1, those inside from 0. Plug-in lists
 * are copied before the calls, so a plug-in may add or remove itself meanwhile.
 */
#include "ide/editor/EdInterfaceObjs.h"

#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/resources/ResFormat.h"
#include "ide/editor/EdMfcView.h"
#include "ide/editor/EdPackage.h"
#include "ide/editor/EdPrompt.h"
#include "ide/editor/EdResources.h"
#include "ide/editor/EdSplitterWnd.h"
#include "ide/editor/EdTextMark.h"
#include "ide/editor/core/EdFileIO.h"
#include "ide/editor/core/EdLangAnalyzer.h"
#include "ide/framework/gui/IfMessageBox.h"

namespace {

// A path made absolute without touching the disk's links; false when it cannot be.
bool MakeAbsolute(const std::string& path, std::string& absolute)
{
    // An empty path is passed through as it is, and "." or ".." parts stay in the result; a
    // relative path is joined to the current directory.
    if (path.empty() || path[0] == '/') {
        absolute = path;
    } else {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return false;
        absolute = std::string(cwd) + "/" + path;
    }
    return absolute.size() < PATH_MAX;
}

// Copies TEXT into BUFFER of SIZE bytes (at most SIZE - 1, terminated when room is left).
void CopyOut(const std::string& text, uint32_t size, char* buffer, uint32_t* needed)
{
    // Reported even without a buffer, so that a caller can ask for the size first. It counts the
    // terminator and the whole text, not the part copied.
    if (needed)
        *needed = static_cast<uint32_t>(text.size() + 1);
    if (!buffer || size == 0)
        return;
    // One byte is held back for the terminator: "hello" with a size of 4 gives "hel" and a zero,
    // while needed says 6.
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// The pointer that QueryInterface returns goes into the list together with its reference, which
// RemoveFrom gives back. A null object and one that lacks the interface get the same status.
template <class PlugIn>
uint16_t AddTo(std::vector<PlugIn*>& list, IfUnknown* object, const IfGuid& iid)
{
    auto* plugIn = object ? static_cast<PlugIn*>(object->QueryInterface(iid)) : nullptr;
    if (!plugIn)
        return EdStatus::kNoPlugInInterface;
    list.push_back(plugIn);
    return EdStatus::kOk;
}

// Asks for the interface again, because the list holds interface pointers; the plug-in must
// therefore return the same pointer as when it was added.
template <class PlugIn>
uint16_t RemoveFrom(std::vector<PlugIn*>& list, IfUnknown* object, const IfGuid& iid)
{
    auto* plugIn = object ? static_cast<PlugIn*>(object->QueryInterface(iid)) : nullptr;
    if (!plugIn)
        return EdStatus::kNoPlugInInterface;
    const auto count = std::count(list.begin(), list.end(), plugIn);
    // Gives back the reference from the lookup just made. The one held by the list keeps the
    // plug-in alive until the second Release below, which comes after the entry is erased.
    plugIn->Release();
    if (count == 0)
        return EdStatus::kFailed;
    list.erase(std::remove(list.begin(), list.end(), plugIn), list.end());
    plugIn->Release();
    return EdStatus::kOk;
}

IfUnknown* AsUnknown(EdViewInterfaceObj* view) { return view; }

}  // namespace

// ---- the editor

EdEditorInterfaceObj& EdEditorInterfaceObj::Instance()
{
    static EdEditorInterfaceObj editor;
    return editor;
}

EdEditorInterfaceObj::EdEditorInterfaceObj() { IfComponentRegistry::Register("scribepad", this); }

EdEditorInterfaceObj::~EdEditorInterfaceObj()
{
    // Another object may have taken the name since, and its entry must stay.
    if (IfComponentRegistry::Lookup("scribepad") == this)
        IfComponentRegistry::Unregister("scribepad");
}

void* EdEditorInterfaceObj::QueryInterface(const IfGuid& iid) { return iid == IfScribepadCLSID() ? this : nullptr; }

void EdEditorInterfaceObj::ViewOpened(EdViewInterfaceObj* view)
{
    views_.push_back(view);
    for (IScribepadPlugIn* plugIn : std::vector<IScribepadPlugIn*>(plugIns_))
        plugIn->ViewOpened(view);
}

void EdEditorInterfaceObj::ViewClosed(EdViewInterfaceObj* view)
{
    // Taken out before the plug-ins are told, so one that asks for a view during the call can't
    // get the closing one.
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
    for (IScribepadPlugIn* plugIn : std::vector<IScribepadPlugIn*>(plugIns_))
        plugIn->ViewClosed(view);
}

// Moves the view to the end, which marks it as the newest: with A, B, C listed, activating A gives
// B, C, A.
void EdEditorInterfaceObj::ViewActivated(EdViewInterfaceObj* view)
{
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
    views_.push_back(view);
}

// Bit 0 of flags asks for the window to be shown and focused; without it the file is opened and
// its view returned, but this method doesn't mark the view as the newest. A null path is treated
// as an empty one.
uint16_t EdEditorInterfaceObj::OpenFile(const char* path, uint32_t flags, IfUnknown** view)
{
    if (view)
        *view = nullptr;
    std::string absolute;
    if (!MakeAbsolute(path ? path : "", absolute))
        return EdStatus::kFailed;
    EdSplitterWnd* window = EdDocTemplate::OpenForComponent(absolute, static_cast<int>(flags & 1));
    if (!window)
        return EdStatus::kFailed;
    EdViewInterfaceObj& shown = window->ActiveView()->Interface();
    if (flags & 1) {
        window->show();
        window->ActiveView()->setFocus();
        // The window system may give the focus later: the view is the newest one now.
        ViewActivated(&shown);
    }
    if (view)
        *view = &shown;
    return EdStatus::kOk;
}

uint16_t EdEditorInterfaceObj::SaveAll(bool ask) { return EdMfcDocument::SaveModifiedDocuments(ask) ? EdStatus::kOk : EdStatus::kFailed; }

// Deals with the documents in turn and doesn't stop at a refusal: a cancelled question or a failed
// save keeps that document open, No closes it unsaved, and the status tells at the end whether one
// stayed.
uint16_t EdEditorInterfaceObj::CloseAll()
{
    bool stayed = false;
    for (EdMfcDocument* doc : std::vector<EdMfcDocument*>(EdMfcDocument::Documents())) {
        if (doc->IsModified()) {
            const std::string name = doc->DisplayTitle();
            const int answer = EdPrompt::Ask(ResFormatStr(ResFormat(EdRes::kStrAskToSave) % name), 3 | 0x30);
            if (answer == IF_IDCANCEL || (answer == IF_IDYES && !doc->DoFileSave())) {
                stayed = true;
                continue;
            }
        }
        // A document may be shown in several windows, so all widgets are searched. deleteLater
        // puts the deletion off, because deleting a window here would also destroy children still
        // waiting in the list being walked.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* window = qobject_cast<EdSplitterWnd*>(w); window && &window->Document() == doc)
                window->deleteLater();
    }
    // Carries out the deletions now, so the windows are gone when the caller gets the result.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return stayed ? EdStatus::kDocumentsOpen : EdStatus::kOk;
}

// Selector 0 gives the newest view, 1 and 2 the same one but only while it is active or has the
// focus, and 4 the view listed before the one passed in. Once out itself is known to be valid, it
// is null on every failure.
uint16_t EdEditorInterfaceObj::GetView(int selector, IfUnknown* view, IfUnknown** out)
{
    if (!out)
        return EdStatus::kNullArgument;
    *out = nullptr;
    if (selector == 3)
        return EdStatus::kNotSupported;
    if (selector < 0 || selector > 4)
        return EdStatus::kUnknownSelector;
    if (views_.empty())
        return EdStatus::kNoView;
    EdViewInterfaceObj* newest = views_.back();
    EdViewInterfaceObj* chosen = nullptr;
    switch (selector) {
    case 0: chosen = newest; break;
    case 1: chosen = newest->IsActiveView() ? newest : nullptr; break;
    case 2: chosen = newest->HasFocus() ? newest : nullptr; break;
    case 4: {
        // Starting from the newest and passing each result back in walks through the views: with
        // A, B, C listed, C gives B, B gives A, and A, being first, ends in kNoView.
        auto at = std::find_if(views_.begin(), views_.end(), [view](EdViewInterfaceObj* v) { return AsUnknown(v) == view; });
        if (at != views_.end() && at != views_.begin())
            chosen = *(at - 1);
        break;
    }
    default: break;
    }
    if (!chosen)
        return EdStatus::kNoView;
    *out = chosen;
    return EdStatus::kOk;
}

uint16_t EdEditorInterfaceObj::RegisterMarkType(int32_t backgroundKind, uint32_t backgroundColour, int32_t textKind, uint32_t textColour,
                                                int16_t priority, uint16_t flags, const QIcon* icon, int32_t* number)
{
    EdMarkType type{backgroundKind, backgroundColour, textKind, textColour, priority, flags, icon ? *icon : QIcon(), 0};
    const int32_t registered = EdMarkTypeTable::Instance().Register(type);
    if (number)
        *number = registered;
    return EdStatus::kOk;
}

uint16_t EdEditorInterfaceObj::UnregisterMarkType(int32_t number)
{
    EdMarkTypeTable::Instance().Remove(number);
    return EdStatus::kOk;
}

uint16_t EdEditorInterfaceObj::CreateMark(const char* path, const EdIfPos* start, const EdIfPos* end, int32_t type, EdTextMark** mark)
{
    if (!mark || !start || !end)
        return EdStatus::kNullArgument;
    *mark = nullptr;
    std::string absolute;
    if (!MakeAbsolute(path ? path : "", absolute))
        return EdStatus::kNotFound;
    if (!EdMarkTypeTable::Instance().Has(type))
        return EdStatus::kUnknownMarkType;
    *mark = new EdTextMark(absolute, {start->line - 1, start->column - 1}, {end->line - 1, end->column - 1}, type);
    return EdStatus::kOk;
}

uint16_t EdEditorInterfaceObj::DeleteMark(EdTextMark* mark)
{
    delete mark;
    return EdStatus::kOk;
}

uint16_t EdEditorInterfaceObj::GetMarkType(EdTextMark* mark, int32_t* type)
{
    if (!mark || !type)
        return EdStatus::kNullArgument;
    *type = mark->GetType();
    return EdStatus::kOk;
}

uint16_t EdEditorInterfaceObj::ShowMark(EdTextMark* mark, uint32_t flags)
{
    if (!mark)
        return EdStatus::kNullArgument;
    // Taken first: opening the file activates its view, and whoever owns the mark may replace
    // its marks when a view becomes active (the debugger redraws its position marks).
    const std::string file = mark->GetFileName();
    const EdMarkPos at = mark->GetStart();
    IfUnknown* unknown = nullptr;
    if (OpenFile(file.c_str(), flags, &unknown) != EdStatus::kOk || !unknown)
        return EdStatus::kNotFound;
    auto* view = static_cast<IEditorView*>(unknown->QueryInterface(IfEditorViewCLSID()));
    if (!view)
        return EdStatus::kNotFound;
    // Back to counting from 1, since SetCaret subtracts 1 again.
    const EdIfPos position{at.line + 1, at.column + 1};
    return view->SetCaret(&position);
}

uint16_t EdEditorInterfaceObj::GetMarkInfo(EdTextMark* mark, char* path, EdIfPos* start, EdIfPos* end)
{
    if (!mark)
        return EdStatus::kNullArgument;
    // The path buffer must have room for 260 bytes: a longer name is cut to 259 and terminated.
    // Like start and end, it may be null.
    if (path)
        CopyOut(mark->GetFileName(), 260, path, nullptr);
    const EdMarkPos a = mark->GetStart(), b = mark->GetEnd();
    if (start)
        *start = {a.line + 1, a.column + 1};
    if (end)
        *end = {b.line + 1, b.column + 1};
    return EdStatus::kOk;
}

uint16_t EdEditorInterfaceObj::AddPlugIn(IfUnknown* plugIn) { return AddTo(plugIns_, plugIn, IfScribepadPlugInCLSID()); }
uint16_t EdEditorInterfaceObj::RemovePlugIn(IfUnknown* plugIn) { return RemoveFrom(plugIns_, plugIn, IfScribepadPlugInCLSID()); }

uint16_t EdEditorInterfaceObj::RefreshToolTips()
{
    for (EdViewInterfaceObj* view : views_)
        view->ResetToolTip();
    return EdStatus::kOk;
}

uint16_t EdEditorInterfaceObj::AddFileExtensions(int language, const char* list)
{
    return EdMfcDocument::AddFileExtensions(language, list ? list : "") ? EdStatus::kOk : EdStatus::kBadExtension;
}

uint16_t EdEditorInterfaceObj::RemoveFileExtensions(int, const char* list)
{
    return EdMfcDocument::RemoveFileExtensions(list ? list : "") ? EdStatus::kOk : EdStatus::kBadExtension;
}

uint16_t EdEditorInterfaceObj::AddKeywordFile(int language, const char* path)
{
    if (language == 0)
        return EdStatus::kLanguageZero;
    if (language != 1 && language != 2)
        return EdStatus::kUnknownLanguage;
    std::vector<std::string>& files = EdKeywords::AddedFiles(language);
    const std::string file = path ? path : "";
    // Paths are compared as given, so two spellings of one file are two entries, and removal needs
    // the spelling used when adding.
    if (std::find(files.begin(), files.end(), file) != files.end())
        return EdStatus::kKeywordFileRegistered;
    files.push_back(file);
    language == 1 ? EdKeywords::RebuildCKeywords() : EdKeywords::RebuildAsmKeywords();
    return EdStatus::kOk;
}

uint16_t EdEditorInterfaceObj::RemoveKeywordFile(int language, const char* path)
{
    if (language == 0)
        return EdStatus::kLanguageZero;
    if (language != 1 && language != 2)
        return EdStatus::kUnknownLanguage;
    std::vector<std::string>& files = EdKeywords::AddedFiles(language);
    const auto found = std::find(files.begin(), files.end(), std::string(path ? path : ""));
    if (found == files.end())
        return EdStatus::kNotFound;
    files.erase(found);
    language == 1 ? EdKeywords::RebuildCKeywords() : EdKeywords::RebuildAsmKeywords();
    return EdStatus::kOk;
}

// Answers kLanguageZero for 0, 1 and 2 alike and kUnknownLanguage for the rest; the pointers
// aren't used.
uint16_t EdEditorInterfaceObj::Unsupported23(int language, void*, void*, void*)
{
    return language >= 0 && language <= 2 ? EdStatus::kLanguageZero : EdStatus::kUnknownLanguage;
}

// ---- a view

EdViewInterfaceObj::EdViewInterfaceObj(EdMfcView& view) : view_(view)
{
    // The hooks capture this object, so the destructor has to clear them, and the view must
    // outlive the object.
    view_.onHover = [this](unsigned line, long long column) { NotifyHover(static_cast<int>(line), static_cast<int>(column)); };
    view_.toolTipText = [this](long long line, long long column) {
        std::string text;
        GetToolTipText(static_cast<int>(line), static_cast<int>(column), &text);
        return text;
    };
    view_.onActivate = [this](bool active) { OnActivate(active); };
    view_.contextItems = [this](unsigned line, long long column) {
        std::vector<EdContextMenuItem> items;
        std::vector<EdMfcView::ContextItem> shown;
        // A plug-in may fill the text array to its last byte without a terminator, so strnlen
        // bounds the read. Bit 0 of kind becomes the first member of the shown item.
        if (GetContextMenuItems(static_cast<int>(line), static_cast<int>(column), &items))
            for (const EdContextMenuItem& item : items)
                shown.push_back({(item.kind & 1) != 0, item.id, std::string(item.text, strnlen(item.text, sizeof item.text))});
        return shown;
    };
    // Comes last, so plug-ins told of the view find its hooks in place.
    EdEditorInterfaceObj::Instance().ViewOpened(this);
}

EdViewInterfaceObj::~EdViewInterfaceObj()
{
    // Cleared first, so that nothing the plug-ins do in ViewClosed can call back into this object
    // through the view.
    view_.onHover = nullptr;
    view_.toolTipText = nullptr;
    view_.onActivate = nullptr;
    view_.contextItems = nullptr;
    EdEditorInterfaceObj::Instance().ViewClosed(this);
}

void* EdViewInterfaceObj::QueryInterface(const IfGuid& iid) { return iid == IfEditorViewCLSID() ? this : nullptr; }

uint16_t EdViewInterfaceObj::GetSelection(EdIfPos* start, EdIfPos* end, bool* nonEmpty)
{
    const auto selection = view_.Logic().GetSelection();
    if (start)
        *start = {static_cast<int32_t>(selection.start.line) + 1, static_cast<int32_t>(selection.start.column) + 1};
    if (end)
        *end = {static_cast<int32_t>(selection.end.line) + 1, static_cast<int32_t>(selection.end.column) + 1};
    if (nonEmpty)
        *nonEmpty = selection.nonEmpty;
    return EdStatus::kOk;
}

uint16_t EdViewInterfaceObj::SetSelection(const EdIfPos* start, const EdIfPos* end)
{
    if (!start || !end)
        return EdStatus::kNullArgument;
    EdAbstractViewW& logic = view_.Logic();
    const EdDisplayPos a = logic.NarrowToDisplay(static_cast<unsigned>(std::max(0, start->line - 1)), std::max(0, start->column - 1));
    const EdDisplayPos b = logic.NarrowToDisplay(static_cast<unsigned>(std::max(0, end->line - 1)), std::max(0, end->column - 1));
    // The first move sets the caret without extending, the second extends from there, so the caret
    // ends up at end, even if end lies before start.
    logic.MoveCaretTo(a.line, a.column, false);
    logic.MoveCaretTo(b.line, b.column, true);
    view_.EnsureCaretVisible(true);
    return EdStatus::kOk;
}

uint16_t EdViewInterfaceObj::MoveCaret(int motion, bool extend)
{
    // Other motions are ignored and still answered with kOk.
    if (motion >= 0 && motion <= 9)
        view_.Logic().MoveCaret(motion, extend);
    return EdStatus::kOk;
}

uint16_t EdViewInterfaceObj::GetSelectedText(uint32_t size, char* buffer, uint32_t* needed)
{
    EdString text;
    view_.Logic().GetSelectedText(text);
    CopyOut(EdEncodeUtf8(text), size, buffer, needed);
    return EdStatus::kOk;
}

uint16_t EdViewInterfaceObj::GetLineText(int line, uint32_t size, char* buffer, uint32_t* needed)
{
    EdTextBufferW& buffer_ = view_.Document().Buffer();
    // A line outside 1 to LineCount gives an empty text with kOk, so needed is 1 then.
    const std::string text = line >= 1 && static_cast<unsigned>(line) <= buffer_.LineCount()
                                 ? EdEncodeUtf8(buffer_.LineText(static_cast<unsigned>(line - 1)))
                                 : std::string();
    CopyOut(text, size, buffer, needed);
    return EdStatus::kOk;
}

uint16_t EdViewInterfaceObj::ActivateFrame()
{
    view_.ActivateFrame();
    return EdStatus::kOk;
}

bool EdViewInterfaceObj::IsActiveView() { return view_.IsActiveView(); }

uint16_t EdViewInterfaceObj::SetFocus()
{
    view_.SetFocus();
    return EdStatus::kOk;
}

bool EdViewInterfaceObj::HasFocus() { return view_.HasFocus(); }
void* EdViewInterfaceObj::GetFrameWindow() { return view_.GetFrameWindow(); }

uint16_t EdViewInterfaceObj::GetFileName(char* buffer, uint32_t size)
{
    if (!buffer)
        return EdStatus::kNullArgument;
    CopyOut(view_.Document().PathName(), size, buffer, nullptr);
    return EdStatus::kOk;
}

uint16_t EdViewInterfaceObj::SetCaret(const EdIfPos* position)
{
    if (!position)
        return EdStatus::kNullArgument;
    EdAbstractViewW& logic = view_.Logic();
    const EdDisplayPos at = logic.NarrowToDisplay(static_cast<unsigned>(std::max(0, position->line - 1)), std::max(0, position->column - 1));
    logic.MoveCaretTo(at.line, at.column, false);
    view_.EnsureCaretVisible(true);
    return EdStatus::kOk;
}

uint16_t EdViewInterfaceObj::GetLineLength(int line, int32_t* length)
{
    if (!length)
        return EdStatus::kNullArgument;
    // The line counts from 0 here; one outside 0 to LineCount - 1 has length 0.
    EdTextBufferW& buffer = view_.Document().Buffer();
    *length = line >= 0 && static_cast<unsigned>(line) < buffer.LineCount() ? static_cast<int32_t>(buffer.LineLength(static_cast<unsigned>(line))) : 0;
    return EdStatus::kOk;
}

uint16_t EdViewInterfaceObj::AddPlugIn(IfUnknown* plugIn) { return AddTo(plugIns_, plugIn, IfEditorViewPlugInCLSID()); }
uint16_t EdViewInterfaceObj::RemovePlugIn(IfUnknown* plugIn) { return RemoveFrom(plugIns_, plugIn, IfEditorViewPlugInCLSID()); }

// Uses the mark's position alone, so the caller must pick a view that shows the mark's file.
uint16_t EdViewInterfaceObj::GoToMark(EdTextMark* mark)
{
    if (!mark)
        return EdStatus::kNullArgument;
    const EdMarkPos at = mark->GetStart();
    const EdIfPos position{at.line + 1, at.column + 1};
    return SetCaret(&position);
}

uint16_t EdViewInterfaceObj::ResetToolTip()
{
    view_.ResetToolTip();
    return EdStatus::kOk;
}

uint16_t EdViewInterfaceObj::Show(bool show)
{
    view_.Show(show);
    return EdStatus::kOk;
}

void EdViewInterfaceObj::NotifyHover(int line, int column)
{
    const EdIfPos position{line + 1, column + 1};
    for (IEditorViewPlugIn* plugIn : std::vector<IEditorViewPlugIn*>(plugIns_))
        plugIn->OnHover(this, &position);
}

bool EdViewInterfaceObj::GetToolTipText(int line, int column, std::string* text)
{
    if (!text)
        return false;
    text->clear();
    // A margin point keeps its column -1.
    const EdIfPos position{line + 1, column < 0 ? column : column + 1};
    // Texts are joined in the order the plug-ins were added, with nothing in between: "int x" and
    // "= 5" give "int x= 5". The buffer is fresh for each plug-in, and strnlen covers one that
    // fills all 1024 bytes.
    for (IEditorViewPlugIn* plugIn : std::vector<IEditorViewPlugIn*>(plugIns_)) {
        char buffer[1024] = {};
        if (plugIn->GetToolTipText(this, &position, buffer))
            text->append(buffer, strnlen(buffer, sizeof buffer));
    }
    return !text->empty();
}

void EdViewInterfaceObj::OnActivate(bool active)
{
    // Updated first, so a plug-in that asks GetView for selector 0 gets this view.
    EdEditorInterfaceObj::Instance().ViewActivated(this);
    for (IEditorViewPlugIn* plugIn : std::vector<IEditorViewPlugIn*>(plugIns_))
        plugIn->OnActivate(this, active);
}

bool EdViewInterfaceObj::GetContextMenuItems(int line, int column, std::vector<EdContextMenuItem>* items)
{
    if (!items)
        return false;
    items->clear();
    const EdIfPos position{line + 1, column + 1};
    for (IEditorViewPlugIn* plugIn : std::vector<IEditorViewPlugIn*>(plugIns_)) {
        EdContextMenuItem filled[50];
        uint16_t count = 0;
        plugIn->GetContextMenuItems(this, &position, &count, filled);
        // The count comes from the plug-in and is held to the size of the array: a count of 60
        // copies 50 entries.
        items->insert(items->end(), filled, filled + std::min<uint16_t>(count, 50));
    }
    return !items->empty();
}
