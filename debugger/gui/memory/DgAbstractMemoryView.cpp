/*
 * Keeps a hex view in step with a memory buffer that shows one zone at a time. Each zone has its
 * own stored anchor and caret: changing zone saves the selection being left and brings back the
 * one kept for the new zone. Going to an expression or restoring a state switches the zone first
 * and sets the selection afterwards, since an address has meaning only within a zone. One record
 * shared by the views carries the state from one to the next.
 */
#include "debugger/gui/memory/DgAbstractMemoryView.h"

#include <algorithm>

#include "common/shellkit/IfContentStorage.h"
#include "debugger/gui/memory/DgMemoryBuffer.h"
#include "debugger/gui/session/DgBreakQueries.h"
#include "debugger/kit/DkUle.h"

namespace {

// The location kind of a breakpoint on a range of data.
constexpr std::uint32_t kRangeBreakpoint = 4;

}  // namespace

DgAbstractMemoryView::LastState& DgAbstractMemoryView::Last() {
    static LastState state;
    return state;
}

// The qualified calls reach the base class's own mode. The override in this class answers true
// regardless, so testing that would leave a base still in insert mode untouched.
void DgAbstractMemoryView::ToggleInsertMode() {
    // Insert never leaves overwrite mode here.
    if (!HvAbstractView::IsOverwriteMode()) HvAbstractView::ToggleInsertMode();
}

// The buffer must not be null. Each zone is selected in turn because StartAddress answers for the
// selected one; zone 0 is left selected at the end.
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
    // The selection has to be stored before SelectZone moves the buffer. Both vectors are indexed
    // by zone number, as AttachBuffer filled them.
    GetSelection(anchors_[current], carets_[current]);
    buffer_->SelectZone(index);
    byteOrder = buffer_->DefaultByteOrder();
    Last().byteOrder = byteOrder;
    Last().valid = true;
    RecalculateLayout();
    SetSelection(anchors_[static_cast<std::size_t>(index)], carets_[static_cast<std::size_t>(index)], true);
    RecomputeUnitsPerRow(visibleColumns);
}

// The result is 0 both for a match on the first name and for no match, so GoTo compares the name
// again.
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
    // The text is resolved and checked before the view is touched, so a false result leaves zone
    // and selection as they were. Of several locations the first is used.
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
    // With size 0 both ends of the selection meet. A size of 4 at 0x100 selects from 0x100 to
    // 0x104.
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
    // The buffer is switched directly because ChangeZone would write the zone's default byte order
    // into the very record that last refers to, losing the saved order before it is read below.
    if (buffer_ == nullptr || !buffer_->SelectZone(last.zone)) return;
    HvPosition a, c;
    a.Init(this, last.anchor, true);
    c.Init(this, last.caret, true);
    SetSelection(a, c, true);
    ChangeUnitsPerGroup(last.unitsPerGroup);
    if (last.valid) byteOrder = last.byteOrder;
    RecalculateLayout();
}

bool DgAbstractMemoryView::SaveState(IfContentStorage& storage) const {
    storage.Save(2, "ZoneNumber", buffer_ ? buffer_->ZoneIndex() : 0);
    storage.Save(2, "SelectionAnchor", static_cast<std::int64_t>(Anchor().address));
    storage.Save(2, "SelectionEnd", static_cast<std::int64_t>(Caret().address));
    storage.Save(2, "UnitsPerGroup", static_cast<int>(unitsPerGroup));
    storage.Save(2, "EndianMode", byteOrder);
    storage.Save(2, "DataCovEnabled", buffer_ && buffer_->IsDataCoverageEnabled());
    storage.Save(2, "DataCovShown", buffer_ && buffer_->IsDataCoverageShown());
    return true;
}

bool DgAbstractMemoryView::RestoreState(IfContentStorage& storage) {
    if (buffer_ == nullptr) return false;
    int zone = 0, units = 1;
    std::int64_t anchor = 0, caret = 0;
    bool order = false, coverage = false, shown = false;
    storage.Restore("ZoneNumber", zone, 0);
    storage.Restore("SelectionAnchor", anchor, std::int64_t{0});
    storage.Restore("SelectionEnd", caret, std::int64_t{0});
    storage.Restore("UnitsPerGroup", units, 1);
    storage.Restore("DataCovEnabled", coverage, false);
    storage.Restore("DataCovShown", shown, false);
    if (zone < 0 || zone >= buffer_->ZoneCount()) return false;
    ChangeZone(zone);
    // The fallback is the restored zone's default, so this is read after ChangeZone. It is
    // assigned to byteOrder further down, since ChangeZone has just reset that.
    storage.Restore("EndianMode", order, buffer_->DefaultByteOrder());
    HvPosition a, c;
    a.Init(this, static_cast<std::uint64_t>(anchor), true);
    c.Init(this, static_cast<std::uint64_t>(caret), true);
    SetSelection(a, c, true);
    if (units < 1 || !ChangeUnitsPerGroup(static_cast<std::uint32_t>(units))) return false;
    byteOrder = order;
    buffer_->EnableDataCoverage(coverage);
    if (buffer_->IsDataCoverageEnabled()) buffer_->ShowDataCoverage(shown);
    RecalculateLayout();
    return true;
}

bool DgAbstractMemoryView::CreateBreakpointOnSelection(DkBreakCategoryHandle* category) {
    if (buffer_ == nullptr || category == nullptr) return false;
    // The caret may lie before the anchor: anchor 0x20 and caret 0x10 give 16 bytes from 0x10.
    const std::uint64_t low = std::min(Anchor().address, Caret().address);
    const std::uint64_t high = std::max(Anchor().address, Caret().address);
    const DkAbsoluteUle range(DcLocation(buffer_->CurrentZone(), low), static_cast<std::uint32_t>(high - low));
    DkUserBreakpointHandle* breakpoint = DgBreakQueries::Create(category, range, kRangeBreakpoint);
    return breakpoint && DgBreakQueries::SetEnabled(breakpoint, true);
}
