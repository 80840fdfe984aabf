#pragma once
#include <memory>
#include <string>
#include <vector>

#include "debugger/kit/DkStatement.h"
#include "ide/editor/IScribepad.h"

struct CpFunctionRecord;
class CpSourceDriver;

// The coverage plug-in of one editor view: it knows the functions of the view's source file
// from the coverage model. The editor's calls into it show nothing.
class CpEditorViewPlugIn : public IEditorViewPlugIn {
public:
    CpEditorViewPlugIn(CpSourceDriver& driver, IfUnknown* view);
    ~CpEditorViewPlugIn();
    CpEditorViewPlugIn(const CpEditorViewPlugIn&) = delete;
    CpEditorViewPlugIn& operator=(const CpEditorViewPlugIn&) = delete;

    void* QueryInterface(const IfGuid& iid) override;
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 0; }
    void OnHover(IfUnknown*, const EdIfPos*) override {}
    void OnActivate(IfUnknown*, bool) override {}
    bool GetToolTipText(IfUnknown*, const EdIfPos*, char*) override { return false; }
    void GetContextMenuItems(IfUnknown*, const EdIfPos*, std::uint16_t*, EdContextMenuItem*) override {}

    void RefreshFunctions();
    IfUnknown* ViewObject() const { return object_; }
    const std::string& FileName() const { return file_; }
    const std::vector<CpFunctionRecord*>* Functions() const { return functions_; }

private:
    IfUnknown* object_;
    IEditorView* view_ = nullptr;
    std::string file_;
    const std::vector<CpFunctionRecord*>* functions_ = nullptr;
};

// The coverage window's link to the text editor ("scribepad" in the component registry): it
// opens a statement's source at its position, and keeps one plug-in on every open editor view.
// Without an editor it does nothing. References are not counted.
class CpSourceDriver : public IScribepadPlugIn {
public:
    CpSourceDriver();
    ~CpSourceDriver();
    CpSourceDriver(const CpSourceDriver&) = delete;
    CpSourceDriver& operator=(const CpSourceDriver&) = delete;

    void* QueryInterface(const IfGuid& iid) override;
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 0; }
    void ViewOpened(IfUnknown* view) override;
    void ViewClosed(IfUnknown* view) override;

    void AttachToOpenViews();
    void RefreshFunctionLists();
    // Opens the file in the editor with the caret at the position (lines and columns from 1).
    void GoToSource(const std::string& file, const DkSourcePosition& position);

    bool HasEditor() const { return editor_ != nullptr; }
    size_t ViewPlugInCount() const { return views_.size(); }
    const CpEditorViewPlugIn& ViewPlugIn(size_t i) const { return *views_[i]; }
    bool EditorMarks() const { return marks_; }
    void ToggleEditorMarks() { marks_ = !marks_; }

private:
    IScribepad* editor_ = nullptr;
    std::vector<std::unique_ptr<CpEditorViewPlugIn>> views_;
    bool marks_ = false;
};
