/*
 * Puts the editor and its views behind abstract interfaces, so other modules can drive them
 * without knowing the MFC-side classes. Most calls return a 16-bit status and hand their results
 * back through pointer arguments. The editor object keeps a list of view objects, which the views
 * update through ViewOpened, ViewActivated and ViewClosed. Both classes hold their own list of
 * plug-ins as plain pointers. Lifetime follows the module or the view and not the callers, so
 * reference counts have no effect here.
 */
#pragma once
#include <vector>

#include "ide/editor/IScribepad.h"

class EdMfcView;
class EdViewInterfaceObj;

// The editor as other modules reach it: one object per module, registered as "scribepad" for
// the module's lifetime. It is not reference counted.
class EdEditorInterfaceObj : public IScribepad {
public:
    static EdEditorInterfaceObj& Instance();
    ~EdEditorInterfaceObj();

    void* QueryInterface(const IfGuid& iid) override;
    // Fixed answers: a caller may pair AddRef and Release as usual, but the 0 from Release does
    // not mean that the object is gone.
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 0; }
    uint16_t OpenFile(const char* path, uint32_t flags, IfUnknown** view) override;
    uint16_t SaveAll(bool ask) override;
    uint16_t CloseAll() override;
    uint16_t GetView(int selector, IfUnknown* view, IfUnknown** out) override;
    uint16_t RegisterMarkType(int32_t backgroundKind, uint32_t backgroundColour, int32_t textKind, uint32_t textColour, int16_t priority,
                              uint16_t flags, const QIcon* icon, int32_t* number) override;
    uint16_t UnregisterMarkType(int32_t number) override;
    uint16_t CreateMark(const char* path, const EdIfPos* start, const EdIfPos* end, int32_t type, EdTextMark** mark) override;
    uint16_t DeleteMark(EdTextMark* mark) override;
    // Keeps its place in the interface and reports kNotSupported without looking at its arguments.
    uint16_t Unsupported11(void*, void*) override { return EdStatus::kNotSupported; }
    uint16_t GetMarkType(EdTextMark* mark, int32_t* type) override;
    uint16_t ShowMark(EdTextMark* mark, uint32_t flags) override;
    uint16_t GetMarkInfo(EdTextMark* mark, char* path, EdIfPos* start, EdIfPos* end) override;
    uint16_t AddPlugIn(IfUnknown* plugIn) override;
    uint16_t RemovePlugIn(IfUnknown* plugIn) override;
    uint16_t RefreshToolTips() override;
    uint16_t AddFileExtensions(int language, const char* list) override;
    uint16_t RemoveFileExtensions(int language, const char* list) override;
    uint16_t Unsupported20(void*, void*, void*, void*) override { return EdStatus::kNotSupported; }
    uint16_t AddKeywordFile(int language, const char* path) override;
    uint16_t RemoveKeywordFile(int language, const char* path) override;
    uint16_t Unsupported23(int language, void*, void*, void*) override;

    // The views' side: appended when made, moved to the end when activated.
    void ViewOpened(EdViewInterfaceObj* view);
    // The list holds plain pointers, so a view object has to be reported here before it is
    // destroyed.
    void ViewClosed(EdViewInterfaceObj* view);
    void ViewActivated(EdViewInterfaceObj* view);

private:
    // Private, so outside code gets the object through Instance().
    EdEditorInterfaceObj();
    // Ordered by use, latest last: after opening A, B and C and then activating A, the order is B,
    // C, A. The vector does not own the objects.
    std::vector<EdViewInterfaceObj*> views_;
    std::vector<IScribepadPlugIn*> plugIns_;
};

// One editor view as other modules reach it; it lives as long as its view.
class EdViewInterfaceObj : public IEditorView {
public:
    // Keeps a reference to the view and takes no ownership, so the view must exist for as long as
    // calls can arrive here.
    explicit EdViewInterfaceObj(EdMfcView& view);
    ~EdViewInterfaceObj();
    EdMfcView& View() const { return view_; }

    void* QueryInterface(const IfGuid& iid) override;
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 0; }
    uint16_t GetSelection(EdIfPos* start, EdIfPos* end, bool* nonEmpty) override;
    uint16_t SetSelection(const EdIfPos* start, const EdIfPos* end) override;
    uint16_t MoveCaret(int motion, bool extend) override;
    uint16_t GetSelectedText(uint32_t size, char* buffer, uint32_t* needed) override;
    // Unlike the Unsupported slots of the editor object, this one ignores its argument and reports
    // success.
    uint16_t Unused7(void*) override { return EdStatus::kOk; }
    uint16_t GetLineText(int line, uint32_t size, char* buffer, uint32_t* needed) override;
    uint16_t ActivateFrame() override;
    bool IsActiveView() override;
    uint16_t SetFocus() override;
    bool HasFocus() override;
    void* GetFrameWindow() override;
    uint16_t GetFileName(char* buffer, uint32_t size) override;
    uint16_t SetCaret(const EdIfPos* position) override;
    uint16_t GetLineLength(int line, int32_t* length) override;
    uint16_t AddPlugIn(IfUnknown* plugIn) override;
    uint16_t RemovePlugIn(IfUnknown* plugIn) override;
    uint16_t GoToMark(EdTextMark* mark) override;
    uint16_t ResetToolTip() override;
    uint16_t Show(bool show) override;
    void NotifyHover(int line, int column) override;
    bool GetToolTipText(int line, int column, std::string* text) override;
    void OnActivate(bool active) override;
    bool GetContextMenuItems(int line, int column, std::vector<EdContextMenuItem>* items) override;

private:
    EdMfcView& view_;
    // Plain pointers: destroying the vector neither deletes nor releases the plug-ins.
    std::vector<IEditorViewPlugIn*> plugIns_;
};
