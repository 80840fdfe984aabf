/*
 * Shows the debug session in the source editor and carries out the editor's breakpoint, run and
 * watch commands. The factory at the end makes one driver when a session starts and destroys it
 * when the session ends; in between, debug events make the driver redraw its position and
 * breakpoint marks. Commands start from the active view's cursor, resolve it to code and change
 * the kernel's breakpoints, not the marks. The marks follow when the kernel reports the change,
 * and `pending_`, set just before the kernel call, tells UpdateBreakpointMarks how much to redraw.
 */
#include "debugger/gui/session/DgSrcDriver.h"

#include <QApplication>
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "common/resources/ResString.h"
#include "debugger/gui/session/DgBreakQueries.h"
#include "debugger/gui/session/DgBreakpointIcons.h"
#include "debugger/gui/session/DgFlowController.h"
#include "debugger/gui/session/DgResolveSourceDlg.h"
#include "debugger/gui/session/DgSessionLinks.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkLog.h"
#include "platform/Paths.h"

namespace {

// The module's debug events the driver follows.
enum Event : std::uint32_t {
    // Events 1, 2 and 4 come through the queue at idle time; 7 and 9 to 12 are delivered at once
    // when they are raised on the GUI thread.
    kExecutionStarted = 1,
    kTargetReset = 2,
    kCurrentContextChanged = 4,
    kApplicationLoaded = 7,
    kBreakpointsChanged = 9,
    kSessionStarted = 10,
    kExitRequested = 11,
    kSessionEnding = 12,
};

constexpr std::uint32_t kGreen = 0xFF00, kYellow = 0xFFFF;  // 0x00BBGGRR
// Size in bytes of the tool tip buffer, terminating zero included; the buffer given to
// GetBreakpointText must be at least this large.
constexpr int kToolTipSize = 1024;
constexpr std::uint32_t kActivate = 1;

// Null outside a session, so users test it before each use.
std::unique_ptr<DgSrcDriver>& TheDriver() {
    static std::unique_ptr<DgSrcDriver> driver;
    return driver;
}

// Open the Disassembly window at the next stop without source (after a start or a reset).
bool openDisassembly = true;

void OpenWindow(const char* name, bool activate) {
    if (DgGetSessionLinks().openWindow) DgGetSessionLinks().openWindow(name, activate);
}

bool InstructionLevel() { return DgFlowController::Instance().GetSteppingLevel() == DgFlowController::kInstruction; }

// Letter case is ignored: "Main.c" and "main.c" count as one file.
bool SameFile(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

struct MarkInfo {
    std::string file;
    EdIfPos start, end;
};

// Asks the editor where a mark lies, as the driver keeps no position of its own. A null mark gives
// false, and `info.file` is set only on success.
bool ReadMark(IScribepad& editor, EdTextMark* mark, MarkInfo& info) {
    char path[IBreakpoint::kFileSize + 1] = {};
    if (!mark || editor.GetMarkInfo(mark, path, &info.start, &info.end) != EdStatus::kOk) return false;
    info.file = path;
    return true;
}

bool Before(const EdIfPos& a, const EdIfPos& b) { return a.line != b.line ? a.line < b.line : a.column < b.column; }

// The word around the caret: letters, digits, underscores and the characters of a member access.
std::string WordAtCaret(IEditorView& view) {
    // A selection within one line is taken as it stands. One over several lines, or one whose text
    // cannot be fetched, falls back to the word at its end position.
    EdIfPos start, end;
    bool selected = false;
    if (view.GetSelection(&start, &end, &selected) != EdStatus::kOk) return std::string();
    if (selected && start.line == end.line) {
        char text[256] = {};
        std::uint32_t needed = 0;
        if (view.GetSelectedText(sizeof text - 1, text, &needed) == EdStatus::kOk) return text;
    }
    char line[1024] = {};
    std::uint32_t needed = 0;
    if (view.GetLineText(end.line, sizeof line - 1, line, &needed) != EdStatus::kOk) return std::string();
    const std::string text(line);
    const auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // Columns count from 1 and the string from 0. In "a = count;" a caret at column 7 gives index
    // 6; the loops below widen it to 4 and 9, which yields "count". The clamps keep a caret at
    // column 0 or past the line's end inside the string.
    std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(std::max(end.column - 1, 0)), text.size());
    std::size_t first = at, last = at;
    while (first > 0 && isWord(text[first - 1])) --first;
    while (last < text.size() && isWord(text[last])) ++last;
    // Empty when no word character touches the caret.
    return text.substr(first, last - first);
}

}  // namespace

// The source ranges of the statements the kernel finds at a position, in the kernel's order. The
// result is empty when the lookup fails or finds no code, and callers treat both alike; statements
// without a range are left out.
std::vector<DkSourceRange> DgCodeRanges(const DkSourcePosition& position) {
    std::vector<DkStatement> statements;
    std::vector<DkSourceRange> ranges;
    if (DkStatement::ListAtSource(position, statements) != 0) return ranges;
    for (const DkStatement& statement : statements) {
        DkSourceRange range;
        if (statement.GetSourceRange(range)) ranges.push_back(range);
    }
    return ranges;
}

// Null while no session is running; the pointer ends with the session and must not be kept beyond
// it.
DgSrcDriver* DgGetSrcDriver() { return TheDriver().get(); }

// ---- the editor view plug-in -------------------------------------------------------------------

DgEditorViewPlugIn::DgEditorViewPlugIn(DgSrcDriver& driver, IfUnknown* view) : driver_(driver), object_(view) {
    // The interface obtained here is held until the destructor releases it. `object_` keeps the
    // pointer the editor passed in, by which ViewClosed and ActiveView find this plug-in again.
    if (view) view_ = static_cast<IEditorView*>(view->QueryInterface(IfEditorViewCLSID()));
    if (view_) view_->AddPlugIn(this);
}

DgEditorViewPlugIn::~DgEditorViewPlugIn() {
    if (!view_) return;
    // The plug-in leaves the view while the view is still held; after Release the pointer may be
    // dead.
    view_->RemovePlugIn(this);
    view_->Release();
}

// No reference is counted for the caller: the driver's list owns the plug-in and alone decides
// when it goes.
void* DgEditorViewPlugIn::QueryInterface(const IfGuid& iid) {
    return iid == IfEditorViewPlugInCLSID() ? static_cast<IEditorViewPlugIn*>(this) : nullptr;
}

bool DgEditorViewPlugIn::GetToolTipText(IfUnknown*, const EdIfPos* position, char* buffer) {
    if (!view_ || !position || !buffer) return false;
    // A negative column stands for no place in the text; the tip then describes the breakpoints of
    // the line instead of a value.
    if (position->column < 0) return driver_.GetBreakpointText(*view_, position->line, buffer);
    const DgSessionLinks& links = DgGetSessionLinks();
    if (!DgIsApplicationLoaded() || !links.hoverText) return false;
    const std::string text = links.hoverText(*view_, *position);
    // At most 1023 bytes and the terminating zero are written, so the buffer must hold 1024.
    // Longer text is cut.
    const std::size_t length = std::min<std::size_t>(text.size(), 1023);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return length != 0;
}

void DgEditorViewPlugIn::OnActivate(IfUnknown*, bool active) {
    if (active) DgFlowController::Instance().LeaveDisassemblyMode();
}

void DgEditorViewPlugIn::GetContextMenuItems(IfUnknown*, const EdIfPos*, std::uint16_t* count,
                                             EdContextMenuItem* items) {
    // The menu is built in full first, because both outputs are optional: a caller can pass null
    // `items` to learn the count alone. A given array must have room for every entry.
    std::vector<EdContextMenuItem> made;
    const auto add = [&made](std::uint32_t id, const std::string& text) {
        EdContextMenuItem item;
        // Id 0 marks a separator, which is kind 1; commands are kind 0.
        item.kind = id == 0 ? 1 : 0;
        item.id = id;
        std::strncpy(item.text, text.c_str(), sizeof item.text - 1);
        made.push_back(item);
    };
    add(0, "");
    const std::vector<DkBreakCategoryHandle*> categories = DgBreakQueries::CategoriesOfType(DgBreakQueries::kCodeType);
    // Entry i gets the id kToggleCategoryFirst + i, which OnCmdMsg turns back into the category
    // index. The bound keeps ids inside the reserved range, so categories beyond it get no entry.
    // The category is named only when there is a choice.
    for (std::size_t i = 0;
         i < categories.size() && i <= DgSrcDriver::kToggleCategoryLast - DgSrcDriver::kToggleCategoryFirst; ++i)
        add(DgSrcDriver::kToggleCategoryFirst + static_cast<std::uint32_t>(i),
            categories.size() > 1 ? "Toggle Breakpoint (" + DgBreakQueries::CategoryName(categories[i]) + ")"
                                  : std::string("Toggle Breakpoint"));
    add(DgSrcDriver::kToggleEnabled, "Enable/Disable Breakpoint");
    // These commands need a loaded program; the breakpoint commands above also work before one is
    // loaded.
    if (DgIsApplicationLoaded()) {
        add(0, "");
        add(DgFlowController::kSetNextStatement, "Set Next Statement");
        add(0, "");
        add(DgSrcDriver::kQuickWatch, "QuickWatch...");
        add(DgSrcDriver::kAddWatch, "Add to Watch");
        add(0, "");
        add(DgSrcDriver::kShowCurrentPosition, "Move to PC");
        add(DgFlowController::kRunToCursor, "Run to Cursor");
    }
    if (count) *count = static_cast<std::uint16_t>(made.size());
    if (items) std::copy(made.begin(), made.end(), items);
}

// ---- the driver ---------------------------------------------------------------------------------

DgSrcDriver::DgSrcDriver() {
    // The looked-up component is released once its editor interface is held. Without an editor the
    // driver still exists, but it draws nothing and its cursor commands find no view.
    if (IfUnknown* component = IfComponentRegistry::Lookup("scribepad")) {
        editor_ = static_cast<IScribepad*>(component->QueryInterface(IfScribepadCLSID()));
        component->Release();
    }
    if (editor_) {
        editor_->AddPlugIn(static_cast<IScribepadPlugIn*>(this));
        currentIcon_ = DgLoadIcon(DgIcon::kCurrentPosition);
        frameIcon_ = DgLoadIcon(DgIcon::kFramePosition);
        struct Kind {
            std::int32_t style;
            std::uint32_t colour;
            const QIcon* icon;
        };
        // UpdateCurrentPosition picks from markerKinds_ by a Position value, so these rows must
        // stand in the order of that enumeration.
        const Kind kinds[kPositionKinds] = {{2, kGreen, &currentIcon_}, {2, kGreen, nullptr},
                                            {1, kGreen, &currentIcon_}, {1, kGreen, nullptr},
                                            {2, kYellow, &frameIcon_},  {1, kYellow, &frameIcon_}};
        for (int i = 0; i < kPositionKinds; ++i)
            editor_->RegisterMarkType(kinds[i].style, kinds[i].colour, 0, 0, 2, 1, kinds[i].icon, &markerKinds_[i]);
        // The breakpoint mark types have to be registered before UpdateBreakpointMarks below
        // creates marks with them.
        DgBreakpointIconTable::Get().RegisterMarkers(editor_);
        IfUnknown* view = nullptr;
        // Views that were open before the driver existed get their plug-in here; later ones come
        // through ViewOpened. Each call goes on from the view before it, and meeting a view a
        // second time ends the walk, so a list that wraps round cannot loop for ever.
        std::vector<IfUnknown*> seen;
        for (std::uint16_t status = editor_->GetView(0, nullptr, &view);
             status == EdStatus::kOk && view && std::find(seen.begin(), seen.end(), view) == seen.end();
             status = editor_->GetView(4, view, &view)) {
            seen.push_back(view);
            viewPlugIns_.push_back(std::make_unique<DgEditorViewPlugIn>(*this, view));
        }
        // Breakpoints can exist before the driver does, so the first update draws them all.
        pending_ = PendingChange::kRebuild;
        UpdateBreakpointMarks();
    }
    // Registered last, when the driver is complete, and also when there is no editor.
    IfComponentRegistry::Register("SrcDriver", static_cast<ISrcDriver*>(this));
}

// Undoes the constructor. The name goes first so that nobody looks up a driver that is being taken
// down. Marks are deleted while their types are still registered, and the view plug-ins leave
// their views before the editor is released.
DgSrcDriver::~DgSrcDriver() {
    IfComponentRegistry::Unregister("SrcDriver");
    if (!editor_) return;
    RemovePositionMarks();
    RemoveBreakpointMarks();
    editor_->RemovePlugIn(static_cast<IScribepadPlugIn*>(this));
    viewPlugIns_.clear();
    for (std::int32_t kind : markerKinds_) editor_->UnregisterMarkType(kind);
    DgBreakpointIconTable::Release();
    editor_->Release();
}

ResHandle DgSrcDriver::ModuleInstance() const { return DbuGetResourceInstance(); }

void* DgSrcDriver::QueryInterface(const IfGuid& iid) {
    // Requests for the unknown interface take the same base as the editor plug-in, so they always
    // yield one and the same pointer.
    if (iid == IfScribepadPlugInCLSID() || iid == DgUnknownIID()) return static_cast<IScribepadPlugIn*>(this);
    if (iid == DgSrcDriverIID()) return static_cast<ISrcDriver*>(this);
    return nullptr;
}

void DgSrcDriver::ViewOpened(IfUnknown* view) {
    viewPlugIns_.push_back(std::make_unique<DgEditorViewPlugIn>(*this, view));
}

void DgSrcDriver::ViewClosed(IfUnknown* view) {
    const auto found = std::find_if(viewPlugIns_.begin(), viewPlugIns_.end(),
                                    [view](const auto& plugIn) { return plugIn->ViewObject() == view; });
    // Erasing destroys the plug-in, which takes itself off the view and releases it.
    if (found != viewPlugIns_.end()) viewPlugIns_.erase(found);
}

// Hands out a snapshot of the breakpoint marks. A breakpoint whose mark could not be created, or
// which the editor no longer reports, is left out; without an editor the list is empty.
std::uint32_t DgSrcDriver::EnumBreakpoints(IfUnknown** out) {
    std::vector<DgEnumBreakpoints::Mark> marks;
    for (const BreakpointMark& mark : marks_) {
        MarkInfo info;
        if (editor_ && ReadMark(*editor_, mark.handle, info))
            marks.push_back({info.file, info.start, info.end, mark.id});
    }
    auto* enumerator = new DgEnumBreakpoints(marks);
    if (out) *out = static_cast<IfUnknown*>(enumerator->QueryInterface(DgUnknownIID()));
    // The driver gives up its own reference and keeps none, so the enumerator then belongs to
    // whoever took `out`.
    enumerator->Release();
    return 0;
}

void DgSrcDriver::HandleEvent(const DgDebugEvent& event) {
    switch (event.code) {
    case kExecutionStarted:
        // Once the program runs, the old position no longer holds; the next context change draws
        // the new one.
        RemovePositionMarks();
        openDisassembly = true;
        break;
    case kTargetReset: openDisassembly = true; break;
    case kCurrentContextChanged: {
        // Contexts reported before the load are ignored and do not use up the first stop.
        if (!DgIsApplicationLoaded()) break;
        bool activate = false;
        // Only the first stop of a driver's life switches to source stepping and activates the
        // editor, and only if that stop has source. A first stop without source uses the chance up
        // as well.
        if (!firstStopSeen_) {
            firstStopSeen_ = true;
            std::vector<std::pair<DkSourcePosition, DkSourcePosition>> ranges;
            const DkContext current = DkContext::GetCurrentContext();
            if (current.GetHandle() && current.GetSourceRanges(ranges) != 0 && !ranges.empty()) {
                DgFlowController::Instance().SetSteppingLevel(DgFlowController::kSource);
                activate = true;
            }
        }
        UpdateCurrentPosition(activate, true);
        if (editor_) editor_->RefreshToolTips();
        break;
    }
    case kBreakpointsChanged:
        // The update must read `pending_` before it is reset. Back at kRebuild, the next change
        // made by anyone else, who sets no `pending_`, is redrawn in full.
        UpdateBreakpointMarks();
        pending_ = PendingChange::kRebuild;
        break;
    default: break;
    }
}

// The editor's answer serves only to find the matching plug-in, whose interface is returned. That
// interface stays the plug-in's, so callers do not release it. Null means no editor, no active
// view or a view without plug-in.
IEditorView* DgSrcDriver::ActiveView() const {
    if (!editor_) return nullptr;
    IfUnknown* view = nullptr;
    if (editor_->GetView(1, nullptr, &view) != EdStatus::kOk || !view) return nullptr;
    for (const auto& plugIn : viewPlugIns_)
        if (plugIn->ViewObject() == view) return plugIn->View();
    return nullptr;
}

bool DgSrcDriver::CanUseCursor() const { return ActiveView() != nullptr; }

// The position is the end of the selection, where the caret is. A view without a file name has
// none, because a breakpoint needs a file.
std::optional<DgSrcDriver::Cursor> DgSrcDriver::CursorPosition() const {
    IEditorView* view = ActiveView();
    if (!view) return std::nullopt;
    EdIfPos start, caret;
    bool selected = false;
    char path[IBreakpoint::kFileSize + 1] = {};
    if (view->GetSelection(&start, &caret, &selected) != EdStatus::kOk ||
        view->GetFileName(path, IBreakpoint::kFileSize) != EdStatus::kOk || !*path)
        return std::nullopt;
    return Cursor{
        DkSourcePosition(path, static_cast<std::uint32_t>(caret.line), static_cast<std::uint32_t>(caret.column)), view};
}

void DgSrcDriver::RemovePositionMarks() {
    if (editor_)
        for (EdTextMark* mark : positionMarks_) editor_->DeleteMark(mark);
    positionMarks_.clear();
}

void DgSrcDriver::RemoveBreakpointMarks() {
    if (editor_)
        for (const BreakpointMark& mark : marks_)
            if (mark.handle) editor_->DeleteMark(mark.handle);
    marks_.clear();
}

// Redraws the marks of the current context. `show` brings the position into view and `activate`
// also gives its window the focus. One or two source ranges are drawn; with more than two nothing
// is drawn and no window is opened.
void DgSrcDriver::UpdateCurrentPosition(bool activate, bool show) {
    if (!editor_) return;
    RemovePositionMarks();
    const DkContext current = DkContext::GetCurrentContext();
    std::vector<std::pair<DkSourcePosition, DkSourcePosition>> ranges;
    if (current.GetHandle()) current.GetSourceRanges(ranges);
    if (ranges.size() == 1 || ranges.size() == 2) {
        const bool one = ranges.size() == 1;
        Position kind;
        // The look tells the place where the program stopped from another frame of the stack. If
        // it stopped in f and the user selects its caller main, the contexts differ and a frame
        // kind is used, which does not depend on the stepping level.
        if (current == DkContext::GetStopContext()) {
            const bool instruction = InstructionLevel();
            kind = one ? (instruction ? kStopOneRangeInstr : kStopOneRange)
                       : (instruction ? kStopTwoRangesInstr : kStopTwoRanges);
        } else {
            kind = one ? kFrameOneRange : kFrameTwoRanges;
        }
        for (const auto& [from, to] : ranges) {
            if (from.GetFile().empty()) continue;
            const EdIfPos start{static_cast<std::int32_t>(from.GetLine()), static_cast<std::int32_t>(from.GetColumn())};
            const EdIfPos end{static_cast<std::int32_t>(to.GetLine()), static_cast<std::int32_t>(to.GetColumn())};
            EdTextMark* mark = nullptr;
            if (editor_->CreateMark(platform::ToPosixPath(from.GetFile()).c_str(), &start, &end, markerKinds_[kind],
                                    &mark) == EdStatus::kOk &&
                mark)
                positionMarks_.push_back(mark);
        }
        if (show) ShowCurrentPosition(activate);
        // Source was found, so a later context without any does not bring up the Disassembly
        // window until the next start or reset sets the flag again. The branch below clears it
        // too, which makes the window open once per start.
        openDisassembly = false;
    } else if (ranges.empty() && openDisassembly) {
        OpenWindow("Disassembly", true);
        openDisassembly = false;
    }
}

void DgSrcDriver::ShowCurrentPosition(bool activate) {
    if (!editor_ || positionMarks_.empty()) return;
    // At instruction level the Disassembly window takes the focus; the editor only scrolls to the
    // mark.
    if (InstructionLevel()) {
        editor_->ShowMark(positionMarks_.front(), 0);
        OpenWindow("Disassembly", activate);
    } else {
        editor_->ShowMark(positionMarks_.front(), activate ? kActivate : 0);
    }
}

void DgSrcDriver::RefreshSteppingDisplay() {
    if (!DgIsApplicationLoaded() || !firstStopSeen_) return;
    // Mark kinds depend on the stepping level, so they are drawn anew; not showing the position
    // keeps the editor from scrolling.
    UpdateCurrentPosition(false, false);
    const DgSessionLinks& links = DgGetSessionLinks();
    if (links.disassemblyWindowExists && links.disassemblyWindowExists() && links.synchronizeDisassembly)
        links.synchronizeDisassembly(InstructionLevel());
}

void DgSrcDriver::OpenDocument(const std::string& path) {
    IfUnknown* view = nullptr;
    if (editor_) editor_->OpenFile(platform::ToPosixPath(path).c_str(), 0, &view);
}

// Draws one breakpoint. Only breakpoints on a source position whose category has an icon entry get
// a mark; the others return without an entry in marks_.
void DgSrcDriver::AddMark(DkUserBreakpointHandle* breakpoint) {
    const DkUle ule = DgBreakQueries::Ule(breakpoint);
    if (!ule.GetHandle() || ule.GetKind() != DkUle::kSource) return;
    const DgBreakpointIconEntry* entry =
        DgBreakpointIconTable::Get().Find(DgBreakQueries::CategoryName(DgBreakQueries::Category(breakpoint)));
    if (!entry) return;
    const bool enabled = DgBreakQueries::IsEnabled(breakpoint);
    const DkSourcePosition position = ule.AsSourceUle().GetSourcePosition();
    EdIfPos start{static_cast<std::int32_t>(position.GetLine()), static_cast<std::int32_t>(position.GetColumn())};
    // Before the load the mark is a bare point at the requested position. With code known it
    // covers the first code range, which can start on another line or name another file, and uses
    // the highlighted type.
    EdIfPos end = start;
    std::string file = position.GetFile();
    bool highlight = false;
    if (DgIsApplicationLoaded()) {
        const std::vector<DkSourceRange> ranges = DgCodeRanges(position);
        if (!ranges.empty()) {
            const DkSourceRange& range = ranges.front();
            start = {static_cast<std::int32_t>(range.GetStart().GetLine()),
                     static_cast<std::int32_t>(range.GetStart().GetColumn())};
            end = {static_cast<std::int32_t>(range.GetEnd().GetLine()),
                   static_cast<std::int32_t>(range.GetEnd().GetColumn())};
            if (!range.GetStart().GetFile().empty()) file = range.GetStart().GetFile();
            highlight = true;
        }
    }
    EdTextMark* mark = nullptr;
    if (editor_->CreateMark(platform::ToPosixPath(file).c_str(), &start, &end, entry->Marker(enabled, highlight),
                            &mark) != EdStatus::kOk)
        mark = nullptr;
    // The entry is kept even when the editor made no mark: kAddMissing then does not try the same
    // breakpoint again at each change. Users of marks_ therefore have to expect a null handle.
    marks_.push_back({mark, DgBreakQueries::Id(breakpoint)});
}

// Brings marks_ in line with the kernel's code breakpoints, doing only the work that `pending_`
// names. It leaves `pending_` alone; HandleEvent resets it after the call.
void DgSrcDriver::UpdateBreakpointMarks() {
    if (!editor_) return;
    const std::vector<DkUserBreakpointHandle*> breakpoints = DgBreakQueries::OfKind(DgBreakQueries::kCodeType);
    const auto markOf = [this](std::uint32_t id) {
        return std::find_if(marks_.begin(), marks_.end(), [id](const BreakpointMark& m) { return m.id == id; });
    };
    switch (pending_) {
    case PendingChange::kRebuild:
        RemoveBreakpointMarks();
        for (DkUserBreakpointHandle* breakpoint : breakpoints) AddMark(breakpoint);
        break;
    case PendingChange::kAddMissing:
        for (DkUserBreakpointHandle* breakpoint : breakpoints)
            if (markOf(DgBreakQueries::Id(breakpoint)) == marks_.end()) AddMark(breakpoint);
        break;
    case PendingChange::kDropDeleted:
        for (auto it = marks_.begin(); it != marks_.end();) {
            // The id is copied because the erase below ends the entry it comes from.
            const std::uint32_t id = it->id;
            const bool exists = std::any_of(breakpoints.begin(), breakpoints.end(),
                                            [id](DkUserBreakpointHandle* b) { return DgBreakQueries::Id(b) == id; });
            if (exists) {
                ++it;
                continue;
            }
            if (it->handle) editor_->DeleteMark(it->handle);
            it = marks_.erase(it);
        }
        break;
    case PendingChange::kRefreshKinds:
        for (DkUserBreakpointHandle* breakpoint : breakpoints) {
            auto mark = markOf(DgBreakQueries::Id(breakpoint));
            if (mark == marks_.end() || !mark->handle) continue;
            const DgBreakpointIconEntry* entry =
                DgBreakpointIconTable::Get().Find(DgBreakQueries::CategoryName(DgBreakQueries::Category(breakpoint)));
            if (!entry) continue;
            // Marks that already have the wanted type are left alone, so only the breakpoints that
            // changed are redrawn.
            const std::int32_t wanted = entry->Marker(DgBreakQueries::IsEnabled(breakpoint), DgIsApplicationLoaded());
            std::int32_t kind = 0;
            if (editor_->GetMarkType(mark->handle, &kind) != EdStatus::kOk || kind == wanted) continue;
            MarkInfo info;
            // The new mark goes where the old one lies now, so its place has to be read before it
            // is deleted.
            if (!ReadMark(*editor_, mark->handle, info)) continue;
            editor_->DeleteMark(mark->handle);
            // Cleared first: if CreateMark fails, the entry holds null and not the deleted mark.
            mark->handle = nullptr;
            editor_->CreateMark(info.file.c_str(), &info.start, &info.end, wanted, &mark->handle);
        }
        break;
    case PendingChange::kIgnore: break;
    }
}

// Finds the marks at a position and returns their indices in marks_, which hold only until marks_
// changes. marks_ has entries only when there is an editor, so editor_ is not tested here.
std::vector<std::size_t> DgSrcDriver::MarksAt(const DkSourcePosition& position, bool lineMode) const {
    std::vector<std::size_t> found;
    const EdIfPos at{static_cast<std::int32_t>(position.GetLine()), static_cast<std::int32_t>(position.GetColumn())};
    const std::string file = platform::ToPosixPath(position.GetFile());
    for (std::size_t i = 0; i < marks_.size(); ++i) {
        MarkInfo info;
        if (!marks_[i].handle || !ReadMark(*editor_, marks_[i].handle, info) || !SameFile(info.file, file)) continue;
        bool match;
        if (info.start.line == info.end.line && info.start.column == info.end.column)
            match = info.start.line == at.line;
        else if (lineMode)
            match = info.start.line <= at.line && at.line <= info.end.line;
        else
            match = !Before(at, info.start) && !Before(info.end, at);
        if (match) found.push_back(i);
    }
    return found;
}

// Creates one breakpoint and enables it; false when either fails, and then no breakpoint is left
// behind. `pending_` is set before each kernel call because a change notified on the GUI thread is
// handled before the call returns.
bool DgSrcDriver::AddOne(DkBreakCategoryHandle* category, const DkSourceUle& ule) {
    // Creation alone draws nothing; the mark comes with the enabling below, so it appears in its
    // final state.
    pending_ = PendingChange::kIgnore;
    DkUserBreakpointHandle* made = DgBreakQueries::Create(category, ule, 1);
    if (!made) {
        // No breakpoint was made, so kIgnore must not swallow the next change from elsewhere.
        pending_ = PendingChange::kRebuild;
        return false;
    }
    pending_ = PendingChange::kAddMissing;
    DgBreakQueries::SetEnabled(made, true);
    if (DgBreakQueries::IsEnabled(made)) return true;
    // Enabling may already have drawn a mark; this mode removes it along with the breakpoint.
    pending_ = PendingChange::kDropDeleted;
    DgBreakQueries::Delete(made);
    return false;
}

void DgSrcDriver::AddBreakpoint(int category, const DkSourcePosition& position) {
    // With no category for code breakpoints there is nothing to make: the command is refused.
    DkBreakCategoryHandle* kind = DgBreakQueries::CodeCategory(category);
    if (!kind) {
        DgWarningBeep();
        return;
    }
    // Without a loaded program there is no code to resolve against: one breakpoint is made at the
    // position as given.
    if (!DgIsApplicationLoaded()) {
        if (!AddOne(kind, DkSourceUle(position))) DgWarningBeep();
        return;
    }
    std::vector<DkSourceUle> ules;
    // This may ask the user. A cancelled dialog leaves `ules` empty, so nothing is made and no
    // beep sounds.
    DgResolveSourcePosition(position, ules, false);
    bool failed = false;
    // AddOne is called for each instance, whatever became of the ones before it; several failures
    // still give one beep.
    for (const DkSourceUle& ule : ules) failed |= !AddOne(kind, ule);
    if (failed) DgWarningBeep();
}

// Deletes the breakpoints at the cursor or, if there are none, adds one. Without a category the
// deletion takes breakpoints of any category and an addition uses category 0. With one,
// breakpoints of other categories on the same spot stay.
void DgSrcDriver::ToggleBreakpoint(std::optional<int> category, bool lineMode) {
    std::optional<Cursor> cursor = CursorPosition();
    if (!editor_ || !cursor) return;
    DkSourcePosition position = cursor->position;
    if (DgIsApplicationLoaded()) {
        const std::vector<DkSourceRange> ranges = DgCodeRanges(position);
        if (ranges.empty()) {
            DgWarningBeep();
            return;
        }
        position = DkSourcePosition(position.GetFile(), ranges.front().GetStart().GetLine(),
                                    ranges.front().GetStart().GetColumn());
    }
    const std::vector<std::size_t> at = MarksAt(position, lineMode);
    if (at.empty()) {
        AddBreakpoint(category.value_or(0), position);
        return;
    }
    const std::string wanted = category ? DgBreakQueries::CategoryName(DgBreakQueries::CodeCategory(*category)) : "";
    std::vector<std::uint32_t> ids;
    // Ids are collected up front because each deletion can change marks_ at once, which would make
    // the indices in `at` wrong.
    for (std::size_t i : at) ids.push_back(marks_[i].id);
    bool deleted = false, refused = false;
    for (DkUserBreakpointHandle* breakpoint : DgBreakQueries::OfKind(DgBreakQueries::kCodeType)) {
        if (std::find(ids.begin(), ids.end(), DgBreakQueries::Id(breakpoint)) == ids.end()) continue;
        if (category && DgBreakQueries::CategoryName(DgBreakQueries::Category(breakpoint)) != wanted) continue;
        const PendingChange before = pending_;
        // Set anew for each deletion, since the handled event puts `pending_` back to kRebuild.
        pending_ = PendingChange::kDropDeleted;
        if (DgBreakQueries::Delete(breakpoint)) {
            deleted = true;
        } else {
            // A refused deletion is taken to bring no event, so the earlier mode is put back for
            // the next one.
            pending_ = before;
            refused = true;
        }
    }
    if (refused) DgWarningBeep();
    // Nothing of the asked category was here. Toggling category 1 on a spot that holds only
    // category 0 thus adds a second breakpoint there. A refused deletion must not end in an
    // addition.
    if (category && !deleted && !refused) AddBreakpoint(*category, position);
}

void DgSrcDriver::ToggleBreakpointEnabled() {
    std::optional<Cursor> cursor = CursorPosition();
    if (!editor_ || !cursor) return;
    DkSourcePosition position = cursor->position;
    if (DgIsApplicationLoaded()) {
        const std::vector<DkSourceRange> ranges = DgCodeRanges(position);
        if (ranges.empty()) {
            DgWarningBeep();
            return;
        }
        position = DkSourcePosition(position.GetFile(), ranges.front().GetStart().GetLine(),
                                    ranges.front().GetStart().GetColumn());
    }
    // Unlike adding, this needs an existing mark: a cursor away from any breakpoint is refused
    // with a beep.
    const std::vector<std::size_t> at = MarksAt(position, false);
    if (at.empty()) {
        DgWarningBeep();
        return;
    }
    // Handles are looked up before anything changes, while the indices in `at` still hold.
    std::vector<DkUserBreakpointHandle*> breakpoints;
    for (std::size_t i : at)
        if (DkUserBreakpointHandle* b = DgBreakQueries::FindCode(marks_[i].id)) breakpoints.push_back(b);
    // All breakpoints at the spot end up in one state. If one is enabled and one disabled, both
    // become disabled; the next call enables both.
    const bool anyEnabled = std::any_of(breakpoints.begin(), breakpoints.end(), DgBreakQueries::IsEnabled);
    for (DkUserBreakpointHandle* breakpoint : breakpoints) {
        // Inside the loop because each handled change resets the mode to kRebuild.
        pending_ = PendingChange::kRefreshKinds;
        DgBreakQueries::SetEnabled(breakpoint, !anyEnabled);
    }
}

bool DgSrcDriver::RunToCursor() {
    std::optional<Cursor> cursor = CursorPosition();
    if (!cursor) return false;
    std::vector<DkSourceUle> ules;
    // Instances in the current function are preferred, which often spares the user the dialog. No
    // code, a cancelled dialog and a run that does not return status 0 all end in the beep.
    if (DgResolveSourcePosition(cursor->position, ules, true) != 0 && DgGoToSourceUles(ules) == 0) return true;
    DgWarningBeep();
    return false;
}

void DgSrcDriver::SetNextStatement() {
    std::optional<Cursor> cursor = CursorPosition();
    if (!cursor) return;
    // Only the first code location of the line is used; an empty list means that the position has
    // no code.
    const std::vector<DcLocation> code = DkSourceUle(cursor->position).GetLocations(true);
    if (code.empty()) {
        DgWarningBeep();
        return;
    }
    // The stop context is moved, whichever frame the user has selected.
    if (DkContext::GetStopContext().SetLocation(code.front()) != 0) {
        DgWarningBeep();
        return;
    }
    DkLogWarning(kNextStatementText);
}

void DgSrcDriver::QuickWatch() {
    IEditorView* view = ActiveView();
    const std::string word = view ? WordAtCaret(*view) : std::string();
    const DgSessionLinks& links = DgGetSessionLinks();
    // With no word at the caret, or no link to take it, the QuickWatch window opens without an
    // expression. AddWatch does nothing in that case.
    if (!word.empty() && links.quickWatch)
        links.quickWatch(word);
    else
        OpenWindow("QuickWatch", true);
}

void DgSrcDriver::AddWatch() {
    IEditorView* view = ActiveView();
    const std::string word = view ? WordAtCaret(*view) : std::string();
    if (!word.empty() && DgGetSessionLinks().addWatch) DgGetSessionLinks().addWatch(word);
}

bool DgSrcDriver::GetBreakpointText(IEditorView& view, int line, char* buffer) {
    char path[IBreakpoint::kFileSize + 1] = {};
    if (!editor_ || !buffer || view.GetFileName(path, IBreakpoint::kFileSize) != EdStatus::kOk) return false;
    std::string text;
    // Line mode, so that column 1 finds breakpoints whose code starts further right. Several
    // breakpoints on the line each get a line of the tip.
    for (std::size_t i : MarksAt(DkSourcePosition(path, static_cast<std::uint32_t>(line), 1), true)) {
        DkUserBreakpointHandle* breakpoint = DgBreakQueries::FindCode(marks_[i].id);
        if (!breakpoint) continue;
        if (!text.empty()) text += '\n';
        text += DgBreakQueries::Text(breakpoint, true);
    }
    if (text.empty()) return false;
    // One byte is kept back for the terminating zero, so at most 1023 bytes of text are copied.
    const std::size_t n = std::min<std::size_t>(text.size(), kToolTipSize - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return true;
}

// True means that the command was one of the driver's, even if it was then refused with a beep;
// false passes it on to other handlers.
bool DgSrcDriver::OnCmdMsg(std::uint32_t id) {
    switch (id) {
    case kToggleBreakpoint: ToggleBreakpoint(std::nullopt, false); return true;
    case kToggleBreakpointLine: ToggleBreakpoint(std::nullopt, true); return true;
    case kToggleEnabled: ToggleBreakpointEnabled(); return true;
    case kQuickWatch: QuickWatch(); return true;
    case kAddWatch: AddWatch(); return true;
    case kShowCurrentPosition: ShowCurrentPosition(true); return true;
    default: break;
    }
    // The offset in the range is the category index: kToggleCategoryFirst + 2 toggles category 2.
    if (id >= kToggleCategoryFirst && id <= kToggleCategoryLast) {
        ToggleBreakpoint(static_cast<int>(id - kToggleCategoryFirst), false);
        return true;
    }
    return false;
}

bool DgSrcDriver::OnUpdateCmd(std::uint32_t id, bool& enabled) const {
    const bool view =
        id == kToggleBreakpoint || id == kToggleEnabled || (id >= kToggleCategoryFirst && id <= kToggleCategoryLast);
    if (view) {
        // Without an active view the state is left to others.
        if (!CanUseCursor()) return false;
        enabled = true;
        return true;
    }
    if (id == kQuickWatch || id == kAddWatch || id == kShowCurrentPosition) {
        // These are claimed with or without an active view; they depend only on the load.
        enabled = DgIsApplicationLoaded();
        return true;
    }
    return false;
}

// ---- the factory --------------------------------------------------------------------------------

SrcDriverFactory::~SrcDriverFactory() = default;

void SrcDriverFactory::HandleEvent(const DgDebugEvent& event) {
    switch (event.code) {
    case kSessionStarted:
        // The old driver has to be gone before the new one is built. Assigning directly would run
        // the old destructor last, and it would unregister the "SrcDriver" name that the new
        // driver had just taken.
        TheDriver().reset();
        TheDriver() = std::make_unique<DgSrcDriver>();
        openDisassembly = true;
        break;
    case kApplicationLoaded:
        if (!TheDriver()) break;
        // With the flag already set the marks can move onto the code ranges right away.
        if (DgApplicationLoadedFlag()) {
            TheDriver()->UpdateBreakpointMarks();
            break;
        }
        // The session flags the application as loaded after this event: the marks wait for it.
        deferred_ = std::make_unique<QTimer>();
        deferred_->setInterval(100);
        QObject::connect(deferred_.get(), &QTimer::timeout, [this] {
            // Asked again every 100 ms until the flag is set; the timer then stops itself and the
            // marks are drawn once.
            if (!DgApplicationLoadedFlag()) return;
            deferred_->stop();
            if (TheDriver()) TheDriver()->UpdateBreakpointMarks();
        });
        deferred_->start();
        break;
    case kExitRequested:
        // Breakpoint marks stay until the session ends; only the position marks go here.
        if (TheDriver()) TheDriver()->RemovePositionMarks();
        break;
    case kSessionEnding:
        // The timer goes before the driver, so no more polling happens for a session that is over.
        deferred_.reset();
        TheDriver().reset();
        break;
    default: break;
    }
}

namespace {

// The module's factory, alive while the module is loaded.
SrcDriverFactory theFactory;

}  // namespace

// ---- resolving source positions -----------------------------------------------------------------

std::uint32_t DgResolveSourcePosition(const DkSourcePosition& position, std::vector<DkSourceUle>& out,
                                      bool preferCurrentFunction) {
    // Fills `out` with what the caller shall act on and returns its size; 0 means that nothing was
    // found or that the user cancelled. The choice falls in a fixed order: a single instance, then
    // the current function if preferred, then the option to take all, and last the dialog.
    out.clear();
    std::vector<DkSourceUle> instances;
    DkExpandSourceLocation(position, instances);
    if (instances.size() <= 1) {
        out = instances;
        return static_cast<std::uint32_t>(out.size());
    }
    std::string current;
    const DkContext context = DkContext::GetCurrentContext();
    if (context.GetHandle()) current = context.GetFunction().GetName();
    // Kept parallel to `instances`, one name each, even if it is empty, because the dialog's row
    // numbers index both.
    std::vector<std::string> names;
    for (const DkSourceUle& instance : instances) {
        std::string name;
        instance.GetFunctionName(name);
        names.push_back(name);
    }
    if (preferCurrentFunction)
        for (std::size_t i = 0; i < instances.size(); ++i)
            if (names[i] == current) {
                // The first instance in the current function wins and no question is asked.
                out.push_back(instances[i]);
                return 1;
            }
    const DgSessionLinks& links = DgGetSessionLinks();
    if (links.alwaysPickAllInstances && links.alwaysPickAllInstances()) {
        // The bare position stands for all instances together, so one entry is enough; the
        // dialog's All answer gives the same.
        out.push_back(DkSourceUle(position));
        return 1;
    }
    DgResolveSourceDlg dialog(names, current, QApplication::activeWindow());
    const int result = dialog.exec();
    if (result == DgResolveSourceDlg::kAll) out.push_back(DkSourceUle(position));
    if (result == DgResolveSourceDlg::kSelected)
        for (int i : dialog.Selected()) out.push_back(instances[static_cast<std::size_t>(i)]);
    // The check box counts with either positive answer but not after Cancel. Once stored, the
    // option skips the dialog from the next call on.
    if (result != DgResolveSourceDlg::kCancel && dialog.AlwaysPickAll() && links.setAlwaysPickAllInstances)
        links.setAlwaysPickAllInstances(true);
    return static_cast<std::uint32_t>(out.size());
}

std::uint16_t DgGoToSourceUles(const std::vector<DkSourceUle>& ules) {
    // Not 0, so that callers, which take 0 for success, see a failure.
    if (ules.empty()) return 0xffff;
    // Chosen instances run to their own code locations, gathered into one list so that the program
    // can stop at any of them. A single entry without a function is a plain source position, which
    // the kernel resolves itself.
    if (ules.size() > 1 || ules.front().GetFunction().GetHandle()) {
        std::vector<DcLocation> code;
        for (const DkSourceUle& ule : ules)
            for (const DcLocation& location : ule.GetLocations(true)) code.push_back(location);
        return DkGoToLocations(code);
    }
    return DkGoToSource(ules.front().GetSourcePosition());
}
