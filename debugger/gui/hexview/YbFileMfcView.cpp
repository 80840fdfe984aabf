#include "debugger/gui/hexview/YbFileMfcView.h"

#include "debugger/gui/hexview/YbMfcDoc.h"

// The view logic is a member, made before the base uses it only through its pointer.
YbFileMfcView::YbFileMfcView(YbMfcDoc* document, QWidget* parent) : HvMfcView(&logic_, parent), document_(document) {}

void YbFileMfcView::OnInitialUpdate() {
    HvMfcView::OnInitialUpdate(document_->GetHvDoc());
    logic_.SetFileBuffer(&document_->Buffer());
}

bool YbFileMfcView::OnCmdMsg(std::uint32_t id) {
    const bool handled = HvMfcView::OnCmdMsg(id);
    if (id == kCmdUndo && !document_->Buffer().CanUndo()) document_->SetModifiedFlag(false);
    return handled;
}
