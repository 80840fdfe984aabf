#pragma once
#include "ide/editor/IScribepad.h"

class PgSrcDriver;

// The project manager's entries in one editor view's context menu: the #include file of the
// line or the header/source switch, and go to the definition of the word under the click. The
// source driver owns it; the editor's references count nothing.
class PgEditorViewPlugIn : public IEditorViewPlugIn {
public:
    PgEditorViewPlugIn(PgSrcDriver& owner, IfUnknown* view);
    ~PgEditorViewPlugIn();
    PgEditorViewPlugIn(const PgEditorViewPlugIn&) = delete;
    PgEditorViewPlugIn& operator=(const PgEditorViewPlugIn&) = delete;

    IEditorView* View() const { return view_; }
    // The object the view was given as (the editor names views by it).
    IfUnknown* ViewObject() const { return object_; }

    void* QueryInterface(const IfGuid& iid) override;
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 0; }
    void OnHover(IfUnknown*, const EdIfPos*) override {}
    void OnActivate(IfUnknown*, bool) override {}
    bool GetToolTipText(IfUnknown*, const EdIfPos*, char*) override { return false; }
    void GetContextMenuItems(IfUnknown* view, const EdIfPos* position, uint16_t* count, EdContextMenuItem* items) override;

private:
    PgSrcDriver& owner_;
    IfUnknown* object_;
    IEditorView* view_ = nullptr;
};
