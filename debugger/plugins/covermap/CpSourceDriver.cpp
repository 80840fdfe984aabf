/*
 * Ties the coverage model to the text editor. The driver registers with the editor and owns one
 * plug-in object per view, made when a view is reported open or found by enumeration. Each plug-in
 * holds a plain pointer to the model's function list for its file, not a copy, so
 * RefreshFunctionLists has to fetch it again once the model's lists change.
 */
#include "debugger/plugins/covermap/CpSourceDriver.h"

#include <algorithm>

#include "debugger/plugins/covermap/CpCovermapData.h"
#include "platform/Paths.h"

CpEditorViewPlugIn::CpEditorViewPlugIn(CpSourceDriver& driver, IfUnknown* view) : object_(view) {
    // The reference gained here is held until the destructor. Without the interface view_ stays
    // null and the object does nothing, yet ViewClosed can still find it by object_.
    if (view) view_ = static_cast<IEditorView*>(view->QueryInterface(IfEditorViewCLSID()));
    if (!view_) return;
    view_->AddPlugIn(this);
    char name[260] = {};
    // One byte less than the buffer is offered, so the last of its 260 zeroed bytes still ends the
    // string. On failure file_ stays empty and the view gets no functions.
    if (view_->GetFileName(name, sizeof name - 1) == EdStatus::kOk) file_ = name;
    RefreshFunctions();
}

CpEditorViewPlugIn::~CpEditorViewPlugIn() {
    if (!view_) return;
    view_->RemovePlugIn(this);
    view_->Release();
}

void* CpEditorViewPlugIn::QueryInterface(const IfGuid& iid) {
    return iid == IfEditorViewPlugInCLSID() ? static_cast<IEditorViewPlugIn*>(this) : nullptr;
}

void CpEditorViewPlugIn::RefreshFunctions() {
    functions_ = file_.empty() ? nullptr : CpCovermapData::Instance().FunctionsOfFile(file_);
}

CpSourceDriver::CpSourceDriver() {
    if (IfUnknown* component = IfComponentRegistry::Lookup("scribepad")) {
        editor_ = static_cast<IScribepad*>(component->QueryInterface(IfScribepadCLSID()));
        component->Release();
    }
    if (editor_) editor_->AddPlugIn(static_cast<IScribepadPlugIn*>(this));
}

CpSourceDriver::~CpSourceDriver() {
    if (!editor_) return;
    // The plug-ins go first, since their destructors still call into their views, and the editor
    // is released last.
    views_.clear();
    editor_->RemovePlugIn(static_cast<IScribepadPlugIn*>(this));
    editor_->Release();
}

void* CpSourceDriver::QueryInterface(const IfGuid& iid) {
    return iid == IfScribepadPlugInCLSID() ? static_cast<IScribepadPlugIn*>(this) : nullptr;
}

void CpSourceDriver::ViewOpened(IfUnknown* view) {
    views_.push_back(std::make_unique<CpEditorViewPlugIn>(*this, view));
}

void CpSourceDriver::ViewClosed(IfUnknown* view) {
    // Views are matched by the object the editor passed in, not by the interface queried from it,
    // whose pointer may differ.
    const auto found =
        std::find_if(views_.begin(), views_.end(), [view](const auto& plugIn) { return plugIn->ViewObject() == view; });
    if (found != views_.end()) views_.erase(found);
}

void CpSourceDriver::AttachToOpenViews() {
    // The old plug-ins unregister before new ones are made, so that no view carries two.
    views_.clear();
    if (!editor_) return;
    IfUnknown* view = nullptr;
    std::vector<IfUnknown*> seen;
    // The enumeration goes from the newest view to the ones before it; a view seen twice ends it.
    for (std::uint16_t status = editor_->GetView(0, nullptr, &view);
         status == EdStatus::kOk && view && std::find(seen.begin(), seen.end(), view) == seen.end();
         status = editor_->GetView(4, view, &view)) {
        seen.push_back(view);
        views_.push_back(std::make_unique<CpEditorViewPlugIn>(*this, view));
    }
}

void CpSourceDriver::RefreshFunctionLists() {
    for (const auto& plugIn : views_) plugIn->RefreshFunctions();
}

void CpSourceDriver::GoToSource(const std::string& file, const DkSourcePosition& position) {
    if (!editor_) return;
    IfUnknown* document = nullptr;
    if (editor_->OpenFile(platform::ToPosixPath(file).c_str(), 1, &document) != EdStatus::kOk || !document) return;
    auto* view = static_cast<IEditorView*>(document->QueryInterface(IfEditorViewCLSID()));
    // Released before the null check, so the early return leaves no document reference behind.
    document->Release();
    if (!view) return;
    const EdIfPos caret{static_cast<std::int32_t>(position.GetLine()), static_cast<std::int32_t>(position.GetColumn())};
    view->SetCaret(&caret);
    view->Show(true);
    view->Release();
}
