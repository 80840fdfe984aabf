#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ide/framework/gui/IfComponentRegistry.h"

class EdTextMark;
class QIcon;

// The editor's component interfaces, as other modules call them: the editor ("scribepad" in
// the component registry) and its views. The slot order is a contract shared with the IDE's
// editor dispatch. Positions count lines and columns from 1, columns in bytes of the narrow
// (UTF-8) text; every operation but a few answers a status word.
namespace EdStatus {
enum : uint16_t {
    kOk = 0, kFailed = 1, kNotFound = 2, kUnknownMarkType = 5, kNotSupported = 6, kNoView = 8, kUnknownSelector = 9,
    kNullArgument = 10, kNoPlugInInterface = 11, kUnknownLanguage = 12, kLanguageZero = 13, kKeywordFileRegistered = 14,
    kBadExtension = 15, kDocumentsOpen = 16,
};
}  // namespace EdStatus

struct EdIfPos {
    int32_t line = 0, column = 0;
};

// One item a view plug-in adds to the context menu: bit 0 of KIND marks a separator.
struct EdContextMenuItem {
    uint32_t kind = 0;
    uint32_t id = 0;
    char text[256] = {};
};

class IScribepad : public IfUnknown {
public:
    virtual uint16_t OpenFile(const char* path, uint32_t flags, IfUnknown** view) = 0;
    virtual uint16_t SaveAll(bool ask) = 0;
    virtual uint16_t CloseAll() = 0;
    // 0 the newest view, 1 it when it is the active view, 2 it when it has the focus, 4 the
    // view activated before VIEW.
    virtual uint16_t GetView(int selector, IfUnknown* view, IfUnknown** out) = 0;
    virtual uint16_t RegisterMarkType(int32_t backgroundKind, uint32_t backgroundColour, int32_t textKind, uint32_t textColour,
                                      int16_t priority, uint16_t flags, const QIcon* icon, int32_t* number) = 0;
    virtual uint16_t UnregisterMarkType(int32_t number) = 0;
    virtual uint16_t CreateMark(const char* path, const EdIfPos* start, const EdIfPos* end, int32_t type, EdTextMark** mark) = 0;
    virtual uint16_t DeleteMark(EdTextMark* mark) = 0;
    virtual uint16_t Unsupported11(void*, void*) = 0;
    virtual uint16_t GetMarkType(EdTextMark* mark, int32_t* type) = 0;
    virtual uint16_t ShowMark(EdTextMark* mark, uint32_t flags) = 0;
    virtual uint16_t GetMarkInfo(EdTextMark* mark, char* path, EdIfPos* start, EdIfPos* end) = 0;
    virtual uint16_t AddPlugIn(IfUnknown* plugIn) = 0;
    virtual uint16_t RemovePlugIn(IfUnknown* plugIn) = 0;
    virtual uint16_t RefreshToolTips() = 0;
    virtual uint16_t AddFileExtensions(int language, const char* list) = 0;
    virtual uint16_t RemoveFileExtensions(int language, const char* list) = 0;
    virtual uint16_t Unsupported20(void*, void*, void*, void*) = 0;
    virtual uint16_t AddKeywordFile(int language, const char* path) = 0;
    virtual uint16_t RemoveKeywordFile(int language, const char* path) = 0;
    virtual uint16_t Unsupported23(int language, void*, void*, void*) = 0;

protected:
    ~IScribepad() = default;
};

class IEditorView : public IfUnknown {
public:
    virtual uint16_t GetSelection(EdIfPos* start, EdIfPos* end, bool* nonEmpty) = 0;
    virtual uint16_t SetSelection(const EdIfPos* start, const EdIfPos* end) = 0;
    // 0/1 a character left/right, 2/3 line start/end, 4/5 a line up/down, 6/7 text start/end,
    // 8/9 a word left/right.
    virtual uint16_t MoveCaret(int motion, bool extend) = 0;
    virtual uint16_t GetSelectedText(uint32_t size, char* buffer, uint32_t* needed) = 0;
    virtual uint16_t Unused7(void*) = 0;
    virtual uint16_t GetLineText(int line, uint32_t size, char* buffer, uint32_t* needed) = 0;
    virtual uint16_t ActivateFrame() = 0;
    virtual bool IsActiveView() = 0;
    virtual uint16_t SetFocus() = 0;
    virtual bool HasFocus() = 0;
    virtual void* GetFrameWindow() = 0;
    virtual uint16_t GetFileName(char* buffer, uint32_t size) = 0;
    virtual uint16_t SetCaret(const EdIfPos* position) = 0;
    // LINE counts from 0 here; the length in characters.
    virtual uint16_t GetLineLength(int line, int32_t* length) = 0;
    virtual uint16_t AddPlugIn(IfUnknown* plugIn) = 0;
    virtual uint16_t RemovePlugIn(IfUnknown* plugIn) = 0;
    virtual uint16_t GoToMark(EdTextMark* mark) = 0;
    virtual uint16_t ResetToolTip() = 0;
    virtual uint16_t Show(bool show) = 0;
    // Called by the view itself (0-based display positions).
    virtual void NotifyHover(int line, int column) = 0;
    virtual bool GetToolTipText(int line, int column, std::string* text) = 0;
    virtual void OnActivate(bool active) = 0;
    virtual bool GetContextMenuItems(int line, int column, std::vector<EdContextMenuItem>* items) = 0;

protected:
    ~IEditorView() = default;
};

// Implemented by other modules: told of every view that opens and closes.
class IScribepadPlugIn : public IfUnknown {
public:
    virtual void ViewOpened(IfUnknown* view) = 0;
    virtual void ViewClosed(IfUnknown* view) = 0;

protected:
    ~IScribepadPlugIn() = default;
};

// Implemented by other modules per view. Slots 3, 4, 8 and 9 belong to the layout; the editor
// calls the hover, activation, tooltip and context-menu slots.
class IEditorViewPlugIn : public IfUnknown {
public:
    virtual void Reserved3(void*, void*, void*) {}
    virtual void Reserved4(void*) {}
    virtual void OnHover(IfUnknown* view, const EdIfPos* position) = 0;
    virtual void OnActivate(IfUnknown* view, bool active) = 0;
    // BUFFER holds 1024 bytes.
    virtual bool GetToolTipText(IfUnknown* view, const EdIfPos* position, char* buffer) = 0;
    virtual void Reserved8(void*, void*, void*) {}
    virtual void Reserved9(void*, void*, void*, void*, void*) {}
    // ITEMS holds 50; COUNT comes in as 0 and goes out as the number filled.
    virtual void GetContextMenuItems(IfUnknown* view, const EdIfPos* position, uint16_t* count, EdContextMenuItem* items) = 0;

protected:
    ~IEditorViewPlugIn() = default;
};
