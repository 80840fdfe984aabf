#pragma once
#include <QIcon>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/session/DgNotifyDispatch.h"
#include "debugger/gui/session/ISrcDriver.h"
#include "debugger/kit/DkStatement.h"
#include "debugger/kit/DkUle.h"
#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IfDynamicCmd.h"

class DgSrcDriver;

// The debugger's plug-in in one editor view: the margin's tooltip lists the breakpoints of the
// line under the pointer, and while debugging the text's tooltip shows the value of the
// expression under it.
class DgEditorViewPlugIn : public IEditorViewPlugIn {
public:
    DgEditorViewPlugIn(DgSrcDriver& driver, IfUnknown* view);
    ~DgEditorViewPlugIn();
    DgEditorViewPlugIn(const DgEditorViewPlugIn&) = delete;
    DgEditorViewPlugIn& operator=(const DgEditorViewPlugIn&) = delete;

    IfUnknown* ViewObject() const { return object_; }
    IEditorView* View() const { return view_; }

    void* QueryInterface(const IfGuid& iid) override;
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 0; }
    void OnHover(IfUnknown*, const EdIfPos*) override {}
    // A source view brought to the front leaves disassembly mode.
    void OnActivate(IfUnknown*, bool active) override;
    bool GetToolTipText(IfUnknown* view, const EdIfPos* position, char* buffer) override;
    // The breakpoint commands, and while debugging the run and watch commands: categories + 2
    // items, or categories + 10 while debugging (ITEMS, when given, has room for them).
    void GetContextMenuItems(IfUnknown*, const EdIfPos*, std::uint16_t* count, EdContextMenuItem* items) override;

private:
    DgSrcDriver& driver_;
    IfUnknown* object_;
    IEditorView* view_ = nullptr;
};

// Ties a debug session to the IDE's editor: marks the current execution position and the code
// breakpoints in the source documents, keeps them current as execution, contexts and breakpoints
// change, and serves the editor-side commands (toggle and enable breakpoints, run to the cursor,
// set the next statement, QuickWatch and Watch of the word at the cursor). One driver exists per
// session, from its start (debug event 10) to its end (12); "SrcDriver" in the component
// registry lets the editor enumerate the breakpoint marks.
//
// The marks follow the kernel's user breakpoints through debug event 9. Before each change of its
// own the driver says what the change will need (the pending change); after every event 9 it
// returns to a full rebuild, so that a change made elsewhere rebuilds every mark.
class DgSrcDriver : public IfGlobalCmdTarget,
                    public IScribepadPlugIn,
                    public ISrcDriver,
                    public GeEvent<DgDebugEvent>::Handler {
public:
    enum Command : std::uint32_t {
        kToggleBreakpoint = 34399,
        kToggleBreakpointLine = 33284,  // the editor's double click in the margin
        kToggleCategoryFirst = 34429,
        kToggleCategoryLast = 34438,
        kToggleEnabled = 34426,
        kQuickWatch = 34428,
        kAddWatch = 34462,
        kShowCurrentPosition = 34401,
    };
    enum class PendingChange { kRebuild = 0, kAddMissing = 1, kDropDeleted = 2, kRefreshKinds = 3, kIgnore = 4 };
    // The current-position marker kinds (P1 to P6).
    enum Position {
        kStopOneRange,
        kStopOneRangeInstr,
        kStopTwoRanges,
        kStopTwoRangesInstr,
        kFrameOneRange,
        kFrameTwoRanges,
        kPositionKinds
    };
    static constexpr const char* kNextStatementText = "Next statement set. Program flow diverted.";

    DgSrcDriver();
    ~DgSrcDriver() override;
    DgSrcDriver(const DgSrcDriver&) = delete;
    DgSrcDriver& operator=(const DgSrcDriver&) = delete;

    void HandleEvent(const DgDebugEvent& event) override;

    // IScribepadPlugIn and ISrcDriver; references are not counted.
    void* QueryInterface(const IfGuid& iid) override;
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 0; }
    void ViewOpened(IfUnknown* view) override;
    void ViewClosed(IfUnknown* view) override;
    std::uint32_t EnumBreakpoints(IfUnknown** out) override;

    bool OnUpdateCmd(std::uint32_t id, bool& enabled) const override;

    bool CanUseCursor() const;
    bool RunToCursor();
    void SetNextStatement();
    void RefreshSteppingDisplay();
    void OpenDocument(const std::string& path);
    // The descriptions of the breakpoints of a view's line, one per line, into a buffer of 1024
    // characters; false when the line has none.
    bool GetBreakpointText(IEditorView& view, int line, char* buffer);

    void UpdateCurrentPosition(bool activate, bool show);
    void ShowCurrentPosition(bool activate);
    void UpdateBreakpointMarks();
    void RemovePositionMarks();
    void ToggleBreakpoint(std::optional<int> category, bool lineMode);
    void ToggleBreakpointEnabled();
    void QuickWatch();
    void AddWatch();

    // What the marks are, for the window tests: the breakpoint marks with their identifiers,
    // and the current-position marks.
    struct BreakpointMark {
        EdTextMark* handle = nullptr;
        std::uint32_t id = 0;
    };
    const std::vector<BreakpointMark>& BreakpointMarks() const { return marks_; }
    const std::vector<EdTextMark*>& PositionMarks() const { return positionMarks_; }
    std::int32_t PositionMarker(Position kind) const { return markerKinds_[kind]; }
    PendingChange Pending() const { return pending_; }
    bool HasEditor() const { return editor_ != nullptr; }

protected:
    ResHandle ModuleInstance() const override;
    bool OnCmdMsg(std::uint32_t id) override;

private:
    struct Cursor {
        DkSourcePosition position;
        IEditorView* view = nullptr;
    };
    std::optional<Cursor> CursorPosition() const;
    IEditorView* ActiveView() const;
    void RemoveBreakpointMarks();
    void AddMark(DkUserBreakpointHandle* breakpoint);
    std::vector<std::size_t> MarksAt(const DkSourcePosition& position, bool lineMode) const;
    void AddBreakpoint(int category, const DkSourcePosition& position);
    bool AddOne(DkBreakCategoryHandle* category, const DkSourceUle& ule);

    IScribepad* editor_ = nullptr;
    std::vector<EdTextMark*> positionMarks_;
    std::vector<std::unique_ptr<DgEditorViewPlugIn>> viewPlugIns_;
    std::vector<BreakpointMark> marks_;
    PendingChange pending_ = PendingChange::kRebuild;
    std::int32_t markerKinds_[kPositionKinds] = {};
    QIcon currentIcon_;
    QIcon frameIcon_;
    bool firstStopSeen_ = false;
};

// Makes the session's source driver at the session's start and ends it with the session; it
// updates the breakpoint marks once an application is loaded (waiting for the session to say
// so) and removes the current position when the session is about to end. One object of the
// module, made when the module is loaded.
class SrcDriverFactory : public GeEvent<DgDebugEvent>::Handler {
public:
    void HandleEvent(const DgDebugEvent& event) override;
    ~SrcDriverFactory() override;

private:
    std::unique_ptr<QTimer> deferred_;
};

// The session's driver, or null.
DgSrcDriver* DgGetSrcDriver();

// The code instances of a source position as location expressions: one, or the ones the user
// picks (the current function's first when `preferCurrentFunction`); the number output.
std::uint32_t DgResolveSourcePosition(const DkSourcePosition& position, std::vector<DkSourceUle>& out,
                                      bool preferCurrentFunction);
// Runs the target to the expressions' code; the kernel's status.
std::uint16_t DgGoToSourceUles(const std::vector<DkSourceUle>& ules);
// The code ranges of a source position: the source ranges of its statements, in the kernel's
// order.
std::vector<DkSourceRange> DgCodeRanges(const DkSourcePosition& position);
