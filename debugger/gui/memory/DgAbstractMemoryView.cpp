#include "debugger/gui/memory/DgAbstractMemoryView.h"

#include "debugger/gui/memory/DgMemoryBuffer.h"
#include "debugger/kit/DkUle.h"

DgAbstractMemoryView::LastState& DgAbstractMemoryView::Last() {
    static LastState state;
    return state;
}

void DgAbstractMemoryView::ToggleInsertMode() {
    // Insert never leaves overwrite mode here.
    if (!HvAbstractView::IsOverwriteMode()) HvAbstractView::ToggleInsertMode();
}

void DgAbstractMemoryView::AttachBuffer(DgMemoryBuffer* buffer) {
    buffer_ = buffer;
    anchors_.clear();
    carets_.clear();
    for (int i = 0; i < buffer->ZoneCount(); ++i) {
        buffer->SelectZone(i);
        HvPosition p;
        p.Init(this, buffer->StartAddress(), false);
        anchors_.push_back(p);
        carets_.push_back(p);
    }
    buffer->SelectZone(0);
    byteOrder = buffer->DefaultByteOrder();
}

void DgAbstractMemoryView::ChangeZone(int index) {
    if (buffer_ == nullptr || index < 0 || index >= buffer_->ZoneCount()) return;
    const auto current = static_cast<std::size_t>(buffer_->ZoneIndex());
    GetSelection(anchors_[current], carets_[current]);
    buffer_->SelectZone(index);
    byteOrder = buffer_->DefaultByteOrder();
    Last().byteOrder = byteOrder;
    Last().valid = true;
    RecalculateLayout();
    SetSelection(anchors_[static_cast<std::size_t>(index)], carets_[static_cast<std::size_t>(index)], true);
    RecomputeUnitsPerRow(visibleColumns);
}

int DgAbstractMemoryView::ZoneIndexByName(const std::string& name) const {
    std::vector<std::string> names;
    if (buffer_ != nullptr) buffer_->ZoneNames(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return 0;
}

bool DgAbstractMemoryView::GoTo(const std::string& text, bool selectObject) {
    if (buffer_ == nullptr) return false;
    const DkUle expression = DkUle::FromTextInZone(text, buffer_->CurrentZone().GetId());
    if (expression.GetHandle() == nullptr) return false;
    const std::vector<DcLocation> locations = expression.GetLocations(true);
    if (locations.empty()) return false;
    const DcLocation at = locations.front();
    // Only a zone the buffer shows is memory to go to.
    const int index = ZoneIndexByName(at.GetZone().GetName());
    std::vector<std::string> names;
    buffer_->ZoneNames(names);
    if (names.empty() || names[static_cast<std::size_t>(index)] != at.GetZone().GetName()) return false;
    if (index != buffer_->ZoneIndex()) ChangeZone(index);
    const std::uint64_t size = selectObject && expression.GetKind() == DkUle::kExpression ? expression.Update() : 0;
    NotifySelection();
    HvPosition from, to;
    from.Init(this, at.GetAddress(), true);
    to.Init(this, at.GetAddress() + size, true);
    SetSelection(from, to, true);
    NotifySelection();
    return true;
}

void DgAbstractMemoryView::SaveLastState() const {
    LastState& last = Last();
    if (buffer_ != nullptr) last.zone = buffer_->ZoneIndex();
    last.anchor = Anchor().address;
    last.caret = Caret().address;
    last.unitsPerGroup = unitsPerGroup;
    last.byteOrder = byteOrder;
    last.valid = true;
}

void DgAbstractMemoryView::RestoreLastState() {
    const LastState& last = Last();
    if (buffer_ == nullptr || !buffer_->SelectZone(last.zone)) return;
    HvPosition a, c;
    a.Init(this, last.anchor, true);
    c.Init(this, last.caret, true);
    SetSelection(a, c, true);
    ChangeUnitsPerGroup(last.unitsPerGroup);
    if (last.valid) byteOrder = last.byteOrder;
    RecalculateLayout();
}
