/*
 * Lays a document out as rows of addresses, hex digits and, for groups of one unit, characters,
 * and converts between addresses and cells in both directions. An anchor and a caret hold the
 * selection; typing, deleting, cutting, pasting and replacing read it and hand an action to the
 * document instead of writing units themselves. Changes come back through OnDocUpdate, which moves
 * the selection when the change was not made by a running action, and publishes the cells to
 * redraw. BuildRow then reads a row again and splits it into coloured segments. The layout numbers
 * depend on the document's unit width and end address, so they are recalculated when a document is
 * set.
 */
#include "debugger/gui/hexview/HvAbstractView.h"

#include <algorithm>
#include <boost/format.hpp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "debugger/gui/hexview/HvActions.h"
#include "debugger/gui/hexview/HvClipboardBuffer.h"
#include "debugger/gui/hexview/HvGroupAccessor.h"
#include "debugger/gui/hexview/HvTexts.h"

namespace {

// RecomputeUnitsPerRow picks at most 16 units per row, and BuildRow reads a whole row into buffers
// sized from these two constants. A wider row or unit needs larger values here first.
constexpr std::uint32_t kWidestRow = 16;
constexpr std::uint32_t kWidestUnit = 4;

// Insert or overwrite: one mode for every hex view of the process, overwrite at the start.
bool gOverwrite = true;

// Calls body.template operator()<T>() with the unit type of a width; kNotPossible for others.
template <class Body>
std::uint32_t ForWidth(std::uint16_t width, Body body) {
    switch (width) {
    case 1: return body.template operator()<std::uint8_t>();
    case 2: return body.template operator()<std::uint16_t>();
    case 4: return body.template operator()<std::uint32_t>();
    default: return HvAbstractView::kNotPossible;
    }
}

// Reads one unit from a packed byte buffer in the host's byte order. The memcpy matters because
// the buffer gives no alignment guarantee for 2- or 4-byte loads. A width other than 1 or 2 is
// read as 4 bytes.
std::uint64_t UnitValue(const std::uint8_t* units, std::size_t index, unsigned width) {
    switch (width) {
    case 1: return units[index];
    case 2: {
        std::uint16_t v;
        std::memcpy(&v, units + 2 * index, 2);
        return v;
    }
    default: {
        std::uint32_t v;
        std::memcpy(&v, units + 4 * index, 4);
        return v;
    }
    }
}

// The counterpart of UnitValue: it keeps just the low bytes that fit the width, so a sign-extended
// value from ParsePattern is cut down here.
void PutUnit(std::uint8_t* units, std::size_t index, unsigned width, std::uint64_t value) {
    switch (width) {
    case 1: units[index] = static_cast<std::uint8_t>(value); break;
    case 2: {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(units + 2 * index, &v, 2);
        break;
    }
    default: {
        const auto v = static_cast<std::uint32_t>(value);
        std::memcpy(units + 4 * index, &v, 4);
        break;
    }
    }
}

// memcpy for buffers that may be empty (an empty vector's data may be null).
void CopyBytes(void* to, const void* from, std::size_t bytes) {
    if (bytes > 0) std::memcpy(to, from, bytes);
}

}  // namespace

std::string HvCaretStatusText(const std::string& address) {
    return (boost::format(HvText::kCaretStatus) % address).str();
}

// The row buffers get their largest size once, 16 * 4 = 64 bytes of units and 16 marks, so that
// BuildRow can reuse them for row after row.
HvAbstractView::HvAbstractView() : rowUnits_(kWidestRow * kWidestUnit), rowMarks_(kWidestRow) {
    anchor_.Init(this, 0, false);
    caret_.Init(this, 0, false);
}

HvAbstractView::~HvAbstractView() = default;

// Forwards to the virtual OnDocUpdate, so a derived view can extend or replace the reaction to
// document changes.
void HvAbstractView::HandleEvent(const HvAbstractDoc::Update& update, HvAbstractDoc*) { OnDocUpdate(update); }

void HvAbstractView::ToggleInsertMode() { gOverwrite = !gOverwrite; }

bool HvAbstractView::IsOverwriteMode() const { return gOverwrite; }

// With no document this and BytesPerUnit answer for plain bytes, so the layout can be calculated
// before SetDocument.
std::uint16_t HvAbstractView::BitsPerUnit() const { return document_ != nullptr ? document_->BitsPerUnit() : 8; }

std::uint16_t HvAbstractView::BytesPerUnit() const { return document_ != nullptr ? document_->BytesPerUnit() : 1; }

bool HvAbstractView::IsFixedSize() const { return false; }

// The document must not be null. The order matters: document_ is replaced before the layout and
// the positions are set, because both ask it for addresses and unit width, and the old document is
// unsubscribed first so that its events no longer reach this view.
void HvAbstractView::SetDocument(HvAbstractDoc* document) {
    if (document_ != nullptr) Unsubscribe(document_);
    document_ = document;
    byteOrder = document->DefaultByteOrder();
    RecalculateLayout();
    anchor_.Init(this, StartAddress(), true);
    caret_ = anchor_;
    Subscribe(document);
}

std::uint64_t HvAbstractView::StartAddress() const { return document_ != nullptr ? document_->StartAddress() : 0; }

std::uint64_t HvAbstractView::EndAddress() const { return document_ != nullptr ? document_->EndAddress() : 0; }

// Resets scrolling and derives the column widths from the document. The address gets 2, 4 or 8
// digits: an end of 0xFF gives 2, 0x100 gives 4 and 0x10000 gives 8. The 3 extra columns are the
// one space before and two after the address that BuildRow prints. Returns whether the units per
// row changed.
bool HvAbstractView::RecalculateLayout() {
    topRow = FirstRow();
    leftColumn = 0;
    digitsPerUnit = 2u * BytesPerUnit();
    const std::uint64_t end = EndAddress();
    const std::uint32_t digits = end < 0x100 ? 2 : end < 0x10000 ? 4 : 8;
    addressWidth = digits + 3;
    return RecomputeUnitsPerRow(visibleColumns);
}

// Divides the columns left beside the address by the cost of one unit: its digits, its share of
// the group gap and, with groups of one, its character. For bytes with an 11-column address and a
// character gap of 2, a unit costs 1 + 2 + 1 = 4, so 77 columns leave 64 and give 16 units, while
// 76 columns give 15.75 and fall to 8. Below 8 the answer is 4 even if the row is then wider than
// the window.
bool HvAbstractView::RecomputeUnitsPerRow(std::uint64_t columns) {
    const bool single = unitsPerGroup == 1;
    const double width = static_cast<double>(groupGap) / unitsPerGroup + digitsPerUnit + (single ? 1 : 0);
    const double room = static_cast<double>(columns) - addressWidth - (single ? charGap : 0);
    // The small addition keeps a row that fits exactly from being lost to rounding, since a gap
    // shared by three units has no exact binary value.
    const double n = room / width + 0.0005;
    const std::uint32_t old = unitsPerRow;
    unitsPerRow = n >= 16 ? 16 : n >= 8 ? 8 : 4;
    return unitsPerRow != old;
}

// Changes the number alone and refuses anything outside 1 to 4. The units per row and the
// selection still follow the old grouping until the caller updates them, as ChangeUnitsPerGroup
// does.
bool HvAbstractView::SetUnitsPerGroup(std::uint32_t n) {
    if (n < 1 || n > 4) return false;
    unitsPerGroup = n;
    return true;
}

// Fetches the selection before regrouping and sets it again afterwards, so that SetSelection snaps
// it with the new group size. Pending addresses are kept, which lets a later regrouping start from
// the unsnapped selection rather than from an already rounded one.
bool HvAbstractView::ChangeUnitsPerGroup(std::uint32_t n) {
    HvPosition a, c;
    GetSelection(a, c);
    if (!SetUnitsPerGroup(n)) return false;
    RecomputeUnitsPerRow(visibleColumns);
    SetSelection(a, c, true);
    HvPosition from, to;
    from.Init(this, StartAddress(), true);
    to.Init(this, EndAddress(), true);
    PublishRange(from, to, false);
    return true;
}

// Each complete group is followed by a gap, the last one included: 16 one-byte units in groups of
// 4 take 16 * 2 + 4 * 1 = 36 columns with a gap of 1.
std::uint64_t HvAbstractView::HexAreaWidth() const {
    return std::uint64_t(unitsPerRow) * digitsPerUnit + (unitsPerRow / unitsPerGroup) * groupGap;
}

std::uint64_t HvAbstractView::RowWidth() const {
    return addressWidth + HexAreaWidth() + (unitsPerGroup == 1 ? charGap + unitsPerRow : 0);
}

// Rows are numbered from address 0, not from the start of the document, so a row number times
// unitsPerRow is the address of its first cell. A start of 0x1008 with 16 units per row lies in
// row 0x100.
std::uint64_t HvAbstractView::FirstRow() const { return StartAddress() / unitsPerRow; }

// The end address is that of the last unit, and partly filled rows count as well: 0x18 to 0x27
// with 16 units per row touches rows 1 and 2, giving 2 although it holds just 16 units.
std::uint64_t HvAbstractView::RowCount() const {
    if (EndAddress() <= StartAddress()) return 0;
    return EndAddress() / unitsPerRow - StartAddress() / unitsPerRow + 1;
}

std::uint64_t HvAbstractView::AreaStartColumn(std::uint32_t area) const {
    return area == HvPosition::kHexArea ? addressWidth : addressWidth + HexAreaWidth() + charGap;
}

// The end column is exclusive: it is the first column after the area.
std::uint64_t HvAbstractView::AreaEndColumn(std::uint32_t area) const {
    const std::uint64_t hexEnd = addressWidth + HexAreaWidth();
    return area == HvPosition::kHexArea ? hexEnd : hexEnd + charGap + unitsPerRow;
}

// Finds the position for a cell, starting from the first unit of the row and moving by whole
// units. Negative rows and columns count as 0, so dragging out of the window is allowed. Groups of
// more than one unit have no character area, which is why the hint is then forced to the hex area.
// With wholeGroup set the result is the first or last unit of the group, depending on groupStart.
HvPosition HvAbstractView::PositionFromCell(std::int64_t row, std::int64_t column, int hint, bool wholeGroup,
                                            bool groupStart) const {
    if (unitsPerGroup > 1) hint = 0;
    row = std::max<std::int64_t>(row, 0);
    column = std::max<std::int64_t>(column, 0);
    HvPosition p;
    p.Init(this, std::uint64_t(unitsPerRow) * static_cast<std::uint64_t>(row), true);
    const std::int64_t c = column - static_cast<std::int64_t>(addressWidth);
    const auto hexWidth = static_cast<std::int64_t>(HexAreaWidth());
    if (c < 0) {
        p.area = hint == 1 ? HvPosition::kCharArea : HvPosition::kHexArea;
        return p;
    }
    // The first half of the gap between the areas still counts as hex. With a gap of 2, the column
    // directly after the hex area stays in it and the next one belongs to the characters.
    if (c >= hexWidth + static_cast<std::int64_t>(charGap / 2)) {
        if (hint == 0) {
            // Moving a full row on gives the address that also starts the next row; endOfRow tells
            // the two places apart and marks this one as the end of the row that was hit.
            p.MoveBy(unitsPerRow);
            p.endOfRow = 1;
            return p;
        }
        const std::int64_t k = std::max<std::int64_t>(c - hexWidth - charGap, 0);
        p.area = HvPosition::kCharArea;
        if (k > static_cast<std::int64_t>(unitsPerRow)) {
            p.MoveBy(unitsPerRow);
            p.endOfRow = 1;
        } else {
            p.MoveBy(k);
        }
        return p;
    }
    // A selection that began among the characters stays there: over the hex area it gets the start
    // of the row in the character area.
    if (hint == 1) {
        p.area = HvPosition::kCharArea;
        return p;
    }
    p.area = HvPosition::kHexArea;
    // One group with its gap takes g columns. For single bytes with a gap of 1, g is 3: column 7
    // of the area gives group 2, unit 0, so unit 2. Column 8 is the gap after that unit and gives
    // u = 1, so unit 3, the position behind it.
    const std::int64_t g = std::int64_t(unitsPerGroup) * digitsPerUnit + groupGap;
    const std::int64_t group = c / g;
    std::int64_t u = std::min<std::int64_t>((c % g) / digitsPerUnit, unitsPerGroup);
    if (wholeGroup) u = groupStart ? 0 : unitsPerGroup - 1;
    p.MoveBy(group * unitsPerGroup + u);
    if (c >= hexWidth) p.endOfRow = 1;
    return p;
}

// The reverse of PositionFromCell. With 1-byte units in groups of 2 and a gap of 1, unit 5 of a
// row is in group 2 and second in it, so it starts at 2 * 5 + 1 * 2 = 12 columns after the
// address. The digit within the unit is added on request only, and not in the character area.
void HvAbstractView::CellFromPosition(const HvPosition& p, bool withDigit, std::uint64_t& row,
                                      std::uint64_t& column) const {
    row = p.Row();
    if (p.area == HvPosition::kCharArea) {
        column = AreaStartColumn(HvPosition::kCharArea) + p.ColumnInRow();
        return;
    }
    const auto k = static_cast<std::uint16_t>(p.ColumnInRow());
    column = addressWidth + (k / unitsPerGroup) * (std::uint64_t(unitsPerGroup) * digitsPerUnit + groupGap) +
             (k % unitsPerGroup) * digitsPerUnit + (withDigit ? p.digit : 0);
}

// Describes a selection as a part of the first row, a number of full rows and a part of the last
// row, whichever way round the positions come. A selection from row 2 to row 5 has 2 full rows.
// Within a single row, fullRows and lastRowEnd stay 0 and firstRowEnd holds the end. The area
// columns are those of the lower position.
HvAbstractView::Shape HvAbstractView::SelectionShape(HvPosition p1, HvPosition p2) const {
    if (!p1.LessOrEqual(p2)) std::swap(p1, p2);
    Shape shape{};
    shape.areaStart = AreaStartColumn(p1.area);
    shape.areaEnd = AreaEndColumn(p1.area);
    CellFromPosition(p1, false, shape.firstRow, shape.firstColumn);
    std::uint64_t lastRow = 0, lastColumn = 0;
    CellFromPosition(p2, false, lastRow, lastColumn);
    if (lastRow == shape.firstRow) {
        shape.firstRowEnd = lastColumn;
        return shape;
    }
    shape.firstRowEnd = shape.areaEnd;
    shape.fullRows = lastRow - shape.firstRow - 1;
    shape.lastRowEnd = lastColumn;
    return shape;
}

// Rounds the address down to its group: address 7 in groups of 4 gives 4 to 8, the end being
// exclusive. Returns true when there is no group to edit, false when there is one.
bool HvAbstractView::GroupBounds(const HvPosition& p, HvPosition& start, HvPosition& end) const {
    start = p;
    start.SetAddress(std::uint64_t(unitsPerGroup) * (p.address / unitsPerGroup));
    end = start;
    end.SetAddress(start.address + unitsPerGroup);
    // The empty group at the end position has nothing to edit.
    return start.address > EndAddress();
}

// Works from the pending addresses and snaps them to group borders. The anchor is rounded away
// from the caret, so its group is included, and the caret goes to the nearest border. In groups of
// 4, anchor 5 and caret 10 become 4 and 12; with the two exchanged, anchor 10 and caret 5 become
// 12 and 4. With keepPending the unsnapped addresses are stored again, so the next call rounds
// from them.
void HvAbstractView::SetSelection(const HvPosition& a, const HvPosition& c, bool keepPending) {
    anchor_ = a;
    caret_ = c;
    if (a.pending == c.pending) {
        anchor_.Commit();
        caret_.Commit();
    } else {
        const std::uint64_t g = unitsPerGroup;
        const std::uint64_t ga = a.pending <= c.pending ? a.pending / g : (a.pending + g - 1) / g;
        const std::uint64_t gc = (c.pending + g / 2) / g;
        // Both ends rounded to the same border, as with anchor 4 and caret 5 in groups of 4, so no
        // whole group is covered and the selection collapses at the anchor.
        if (ga == gc) {
            anchor_.SetAddress(a.pending);
            caret_ = anchor_;
        } else {
            anchor_.SetAddress(g * ga);
            caret_.SetAddress(g * gc);
            if (keepPending) {
                anchor_.pending = a.pending;
                caret_.pending = c.pending;
            }
        }
    }
    if (unitsPerGroup >= 2) anchor_.area = caret_.area = HvPosition::kHexArea;
}

void HvAbstractView::GetSelection(HvPosition& a, HvPosition& c) const {
    a = anchor_;
    c = caret_;
}

// Publishes the cells of the current selection. Callers that change it call this before and after,
// so the old highlight is removed as well as the new one drawn. For a selection made backwards,
// the from position lies after the to position.
void HvAbstractView::NotifySelection() { PublishRange(anchor_, caret_, false); }

void HvAbstractView::PublishRange(const HvPosition& from, const HvPosition& to, bool toEnd) {
    Update update;
    update.kind = kRedrawRange;
    update.from = from;
    update.to = to;
    update.toEnd = toEnd;
    UpdateEvent::Notify(update, this);
}

void HvAbstractView::PublishAll() {
    Update update;
    update.kind = kRedrawAll;
    UpdateEvent::Notify(update, this);
}

// Works out the caret's new position and then either collapses the selection there or, with
// extend, leaves the anchor in place. The amount counts units for forward and back and rows for
// the row and page commands, so the caller supplies the page height. Without extend, forward and
// back first drop an existing selection to its higher or lower end and ignore the amount.
void HvAbstractView::MoveCaret(int command, bool extend, std::uint64_t amount) {
    HvPosition p = caret_;
    const bool selection = !anchor_.Equals(caret_);
    switch (command) {
    case kForward:
        if (!extend && selection)
            p = Higher();
        else
            p.MoveBy(static_cast<std::int64_t>(amount));
        break;
    case kBack:
        if (!extend && selection)
            p = Lower();
        else
            p.MoveBack(amount);
        break;
    case kRowUp:
    case kPageUp: p.MoveBack(std::uint64_t(unitsPerRow) * amount); break;
    case kRowDown:
    case kPageDown: p.MoveBy(static_cast<std::int64_t>(std::uint64_t(unitsPerRow) * amount)); break;
    case kDocumentStart: p.SetAddress(StartAddress()); break;
    case kDocumentEnd: p.SetAddress(EndAddress() + 1); break;
    case kRowStart: p.MoveBack(p.ColumnInRow()); break;
    case kRowEnd:
        // A full row ends at the address where the next one starts, marked by endOfRow. With 16
        // units per row and a last unit at 0x1F, the caret at 0x13 goes to 0x20. If the last unit
        // is 0x1D the row is short, and the caret goes to 0x1E without the mark.
        if (p.address - p.ColumnInRow() + unitsPerRow <= EndAddress() + 1) {
            p.MoveBy(static_cast<std::int64_t>(unitsPerRow - p.ColumnInRow()));
            p.endOfRow = 1;
        } else {
            p.SetAddress(EndAddress() + 1);
        }
        break;
    default: break;
    }
    if (!extend) {
        NotifySelection();
        SetSelection(p, p, true);
        NotifySelection();
        return;
    }
    // When extending, the cells between the old and the new place of each end are published, not
    // the whole selection. The anchor is included because snapping to groups can move it when the
    // caret crosses to its other side.
    const HvPosition oldAnchor = anchor_, oldCaret = caret_;
    SetSelection(anchor_, p, true);
    PublishRange(oldAnchor, anchor_, false);
    PublishRange(oldCaret, caret_, false);
}

// Reacts to changes of the document. While actionRunning is set the selection is left alone and
// just the redraw is published.
void HvAbstractView::OnDocUpdate(const HvAbstractDoc::Update& update) {
    const HvGroupAccessor accessor(document_, byteOrder, unitsPerGroup);
    if (update.kind == HvAbstractDoc::kContentsChanged) {
        if (!actionRunning) {
            std::uint64_t removed = update.address, removedCount = update.removedCount;
            std::uint64_t inserted = update.address, insertedCount = update.insertedCount;
            accessor.MapRange(removed, removedCount);
            accessor.MapRange(inserted, insertedCount);
            const HvPosition lo = Lower(), hi = Higher();
            // The change reaches the start of the selection or lies behind it. If it also starts
            // no later than the selection's end, the selection collapses behind the inserted
            // units; a change completely after the selection leaves it as it is.
            if (removed + removedCount >= lo.address) {
                if (hi.address >= inserted) {
                    NotifySelection();
                    HvPosition p;
                    p.Init(this, inserted + insertedCount, true);
                    SetSelection(p, p, true);
                }
            } else if (removedCount != insertedCount) {
                // The change lies wholly before the selection, which moves with its units: 2
                // removed and 5 inserted shift it by 3. The unsigned difference wraps when more is
                // removed, and the cast turns it into the negative shift. No separate redraw is
                // needed, since the one below runs from the change to the end.
                const auto shift = static_cast<std::int64_t>(insertedCount - removedCount);
                HvPosition a, c;
                a.Init(this, anchor_.address + shift, true);
                c.Init(this, caret_.address + shift, true);
                a.area = anchor_.area;
                c.area = caret_.area;
                SetSelection(a, c, true);
            }
        }
        HvPosition from;
        from.Init(this, update.address, true);
        if (update.removedCount == update.insertedCount) {
            std::uint64_t start = update.address, count = update.insertedCount;
            accessor.MapRange(start, count);
            from.SetAddress(start);
            HvPosition to;
            to.Init(this, start + count, true);
            PublishRange(from, to, false);
        } else {
            // The document already has its new length, so a shrunken one needs the lost units
            // added, or the cells that became empty would keep their old text. With a last unit at
            // 0x0F after removing 4, this gives 0x0F + 4 + 1 = 0x14, one past the old last unit.
            const std::uint64_t oldEnd =
                EndAddress() +
                (update.removedCount > update.insertedCount ? update.removedCount - update.insertedCount : 0) + 1;
            HvPosition to;
            to.Init(this, oldEnd, false);
            PublishRange(from, to, true);
        }
    } else if (update.kind == HvAbstractDoc::kRangeChanged) {
        if (!actionRunning) {
            HvPosition a = anchor_, c = caret_;
            a.Clamp();
            c.Clamp();
            SetSelection(a, c, true);
        }
        PublishAll();
    }
}

// Creates the overwrite or insert action for the current mode and gives up ownership of it to the
// document's AddAction.
template <class T>
std::uint32_t HvAbstractView::MakeTyped(std::uint32_t ch) {
    std::unique_ptr<HvAction> action;
    if (IsOverwriteMode())
        action = std::make_unique<HvCharOverwriteAction<T>>(document_, this, ch);
    else
        action = std::make_unique<HvCharInsertAction<T>>(document_, this, ch);
    document_->AddAction(action.release(), this);
    return kDone;
}

std::uint32_t HvAbstractView::TypeCharacter(std::uint32_t ch) {
    if (document_ == nullptr) return kRefused;
    if (caret_.area == HvPosition::kHexArea && HvHexDigitValue(ch) < 0) return kRefused;
    // Overwriting needs an existing unit under the caret; the position behind the last unit has
    // none, so typing there works in insert mode only.
    if (IsOverwriteMode() && Lower().address > EndAddress()) return kRefused;
    return ForWidth(BytesPerUnit(), [&]<class T>() { return MakeTyped<T>(ch); });
}

// Deleting and cutting make the units behind the selection move up, so both are refused in
// overwrite mode.
std::uint32_t HvAbstractView::DeleteUnits(std::uint32_t kind) {
    if (document_ == nullptr || IsOverwriteMode()) return kRefused;
    return ForWidth(BytesPerUnit(), [&]<class T>() {
        document_->AddAction(new HvDeleteInsertAction<T>(document_, this, kind), this);
        return kDone;
    });
}

std::uint32_t HvAbstractView::Cut() {
    if (document_ == nullptr || IsOverwriteMode()) return kRefused;
    return ForWidth(BytesPerUnit(), [&]<class T>() {
        document_->AddAction(new HvCutInsertAction<T>(document_, this), this);
        return kDone;
    });
}

// Stores the layout along with the units, because Paste compares it before using the bytes.
void HvAbstractView::Copy() {
    if (document_ == nullptr) return;
    const std::uint64_t count = Higher().address - Lower().address;
    const unsigned width = BytesPerUnit();
    std::vector<std::uint8_t> units(count * width);
    std::uint64_t got = 0;
    HvGroupAccessor(document_, byteOrder, unitsPerGroup)
        .Read(Lower().address, count, units.data(), nullptr, got, nullptr);
    HvClipboardBuffer::Instance().Fill(units.data(), static_cast<std::uint32_t>(units.size()), byteOrder, BitsPerUnit(),
                                       BytesPerUnit(), static_cast<std::uint16_t>(unitsPerGroup));
}

// Byte order, unit size and grouping must equal those of the copy, as the bytes are taken over
// without conversion.
std::uint32_t HvAbstractView::Paste() {
    if (document_ == nullptr) return kRefused;
    const HvClipboardBuffer& clip = HvClipboardBuffer::Instance();
    if ((clip.byteOrder != 0) != byteOrder || clip.bitsPerUnit != BitsPerUnit() ||
        clip.bytesPerUnit != BytesPerUnit() || clip.unitsPerGroup != unitsPerGroup)
        return kRefused;
    const std::uint64_t count = clip.byteLength / BytesPerUnit();
    // Overwriting may not run past the last unit: with the end at 0x0F and the selection starting
    // at 0x0C, 4 units fit and 5 are refused.
    if (IsOverwriteMode() && Lower().address + count > EndAddress() + 1) return kRefused;
    const std::vector<std::uint8_t> units = clip.units;
    return ForWidth(BytesPerUnit(), [&]<class T>() {
        std::vector<T> typed(count);
        CopyBytes(typed.data(), units.data(), count * sizeof(T));
        if (IsOverwriteMode())
            document_->AddAction(new HvPasteOverwriteAction<T>(document_, this, typed.data(), count), this);
        else
            document_->AddAction(new HvPasteInsertAction<T>(document_, this, typed.data(), count), this);
        return kDone;
    });
}

// The text must give every digit of the group, with no spaces: 2-byte units in groups of 2 need
// exactly 8 hex digits. A position in the character area answers kNotPossible.
std::uint32_t HvAbstractView::SetGroupHex(const HvPosition& p, const std::string& text) {
    if (document_ == nullptr || text.size() != std::size_t(digitsPerUnit) * unitsPerGroup ||
        !std::all_of(text.begin(), text.end(),
                     [](char c) { return HvHexDigitValue(static_cast<unsigned char>(c)) >= 0; }))
        return kRefused;
    if (p.area == HvPosition::kCharArea) return kNotPossible;
    HvPattern pattern;
    if (!ParsePattern(text, true, pattern)) return kRefused;
    return ForWidth(BytesPerUnit(), [&]<class T>() {
        std::vector<T> units(pattern.count);
        CopyBytes(units.data(), pattern.units.data(), pattern.count * sizeof(T));
        document_->AddAction(new HvOverwriteGroupAction<T>(document_, this, units.data(), pattern.count), this);
        return kDone;
    });
}

// Joins the digits of the group without spaces, the form SetGroupHex accepts. If the read fails,
// the text is left unchanged.
std::uint32_t HvAbstractView::GetGroupHex(const HvPosition& p, std::string& text) {
    const unsigned width = BytesPerUnit();
    std::vector<std::uint8_t> units(std::size_t(unitsPerGroup) * width);
    std::uint64_t got = 0;
    if (HvGroupAccessor(document_, byteOrder, unitsPerGroup)
            .Read(p.address, unitsPerGroup, units.data(), nullptr, got, nullptr) != 0)
        return kNotPossible;
    text.clear();
    for (std::uint32_t i = 0; i < unitsPerGroup; ++i) text += FormatUnit(units.data(), i);
    return kDone;
}

std::string HvAbstractView::FormatUnit(const std::uint8_t* units, std::size_t index) const {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*llx", static_cast<int>(std::min<unsigned>(2 * BytesPerUnit(), 8)),
                  static_cast<unsigned long long>(UnitValue(units, index, BytesPerUnit())));
    return buffer;
}

// An unsupported width leaves the pattern untouched; later failures leave it empty. Hex text must
// fill whole units and hold at most 0xFFFF of them, with the highest digit first: for 2-byte units
// "12 34" is the single unit 0x1234, and "12 3" is refused. An empty text is accepted with a count
// of 0, so callers must deal with that.
bool HvAbstractView::ParsePattern(const std::string& text, bool hex, HvPattern& pattern) const {
    const unsigned width = BytesPerUnit();
    if (width != 1 && width != 2 && width != 4) return false;
    pattern = {};
    if (!hex) {
        pattern.count = text.size();
        pattern.units.resize(text.size() * width);
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Characters are sign-extended to the unit width: a byte 0xE9 becomes 0xFFE9 in a
            // 2-byte unit.
            const auto sign = static_cast<std::int64_t>(static_cast<signed char>(text[i]));
            PutUnit(pattern.units.data(), i, width, static_cast<std::uint64_t>(sign));
        }
        return true;
    }
    std::string digits;
    for (char c : text) {
        if (c != ' ') digits += c;
    }
    const std::size_t perUnit = 2 * width;
    if (digits.size() % perUnit != 0 || digits.size() / perUnit > 0xFFFF ||
        !std::all_of(digits.begin(), digits.end(),
                     [](char c) { return HvHexDigitValue(static_cast<unsigned char>(c)) >= 0; }))
        return false;
    pattern.count = digits.size() / perUnit;
    pattern.units.resize(pattern.count * width);
    for (std::size_t i = 0; i < pattern.count; ++i) {
        std::uint64_t value = 0;
        for (std::size_t d = 0; d < perUnit; ++d)
            value = value * 16 + HvHexDigitValue(static_cast<unsigned char>(digits[i * perUnit + d]));
        PutUnit(pattern.units.data(), i, width, value);
    }
    return true;
}

// With a selection, typically the previous match, the search starts one step beyond its lower end,
// so the same match is not found again. With only a caret it starts right there.
std::uint64_t HvAbstractView::FindStart(bool forward) const {
    const HvGroupAccessor accessor(document_, byteOrder, unitsPerGroup);
    const HvPosition& s = Lower();
    if (anchor_.address == caret_.address) return s.address;
    if (forward) return accessor.Offset(s.address, 1);
    return s.address == 0 ? 1 : accessor.Offset(s.address, -1);
}

void HvAbstractView::SelectFound(std::uint64_t found, std::uint64_t count) {
    HvPosition from, to;
    from.Init(this, found, true);
    to.Init(this, found + count, true);
    NotifySelection();
    SetSelection(from, to, true);
    NotifySelection();
}

std::uint32_t HvAbstractView::FindPattern(const HvFindRequest& request) {
    const std::uint16_t width = BytesPerUnit();
    if (document_ == nullptr || (width != 1 && width != 2 && width != 4)) return kNotFound;
    HvPattern pattern;
    if (!ParsePattern(request.pattern, request.hex != 0, pattern)) return kBadPattern;
    std::uint64_t found = 0, foundCount = 0;
    const std::uint16_t status = HvGroupAccessor(document_, byteOrder, unitsPerGroup)
                                     .Find(pattern.count, pattern.units.data(), FindStart(request.forward != 0), found,
                                           foundCount, request.poller, request.forward != 0);
    if (status == HvAbstractDoc::kFound) {
        SelectFound(found, foundCount);
        return kFound;
    }
    return status == HvAbstractDoc::kStopped ? kStopped : kNotFound;
}

// Replaces in two steps. Unless the selection is exactly the next match from its lower end, that
// match is just selected and kFound returned with nothing changed; calling again with the same
// request then replaces it. This lets the user see a match before it is altered.
std::uint32_t HvAbstractView::ReplacePattern(const HvReplaceRequest& request) {
    const std::uint16_t width = BytesPerUnit();
    if (document_ == nullptr || unitsPerGroup != 1 || (width != 1 && width != 2 && width != 4)) return kNotFound;
    HvPattern find, repl;
    if (!ParsePattern(request.find, request.hex != 0, find) ||
        !ParsePattern(request.replacement, request.hex != 0, repl))
        return kBadPattern;
    if (IsFixedSize() && find.count != repl.count) return kLengthsDiffer;
    const HvPosition lo = Lower(), hi = Higher();
    std::uint64_t found = 0, foundCount = 0;
    const HvGroupAccessor accessor(document_, byteOrder, unitsPerGroup);
    if (accessor.Find(find.count, find.units.data(), lo.address, found, foundCount, request.poller, true) != 0)
        return kNotFound;
    if (found != lo.address || hi.address - lo.address != find.count) {
        SelectFound(found, foundCount);
        return kFound;
    }
    return ForWidth(width, [&]<class T>() -> std::uint32_t {
        std::vector<T> f(find.count), r(repl.count);
        // ForWidth picks a T as wide as the units ParsePattern packed, so the byte size of the
        // pattern equals count * sizeof(T) and fills the typed vector exactly.
        CopyBytes(f.data(), find.units.data(), find.units.size());
        CopyBytes(r.data(), repl.units.data(), repl.units.size());
        auto* action =
            new HvReplaceAction<T>(document_, this, f.data(), find.count, r.data(), repl.count, request.poller);
        // The action is touched again only if AddAction reports success. Its poller belongs to the
        // request, so it is cleared before returning and the action does not keep it beyond this
        // call.
        if (!document_->AddAction(action, this)) return kNotFound;
        action->ClearPoller();
        switch (action->State()) {
        case HvReplaceState::kStopped: return kStopped;
        case HvReplaceState::kDone: return kFound;
        default: return kNotFound;
        }
    });
}

std::uint32_t HvAbstractView::ReplaceAllPatterns(const HvReplaceRequest& request) {
    const std::uint16_t width = BytesPerUnit();
    if (document_ == nullptr || (width != 1 && width != 2 && width != 4)) return kNotFound;
    HvPattern find, repl;
    if (!ParsePattern(request.find, request.hex != 0, find) ||
        !ParsePattern(request.replacement, request.hex != 0, repl))
        return kBadPattern;
    // Memory cannot change its size: refused before anything is written, as a single replace is.
    if (IsFixedSize() && find.count != repl.count) return kLengthsDiffer;
    // An empty search text parses successfully, so it has to be stopped here, before an action is
    // created. An empty replacement is let through.
    if (find.count == 0) return kNotFound;
    return ForWidth(width, [&]<class T>() -> std::uint32_t {
        std::vector<T> f(find.count), r(repl.count);
        CopyBytes(f.data(), find.units.data(), find.units.size());
        CopyBytes(r.data(), repl.units.data(), repl.units.size());
        auto* action =
            new HvReplaceAllAction<T>(document_, this, f.data(), find.count, r.data(), repl.count, request.poller);
        if (!document_->AddAction(action, this)) return kNotFound;
        action->ClearPoller();
        // Replacements may lie anywhere in the document, and a stopped run may have made some, so
        // everything is redrawn before the state is looked at.
        PublishAll();
        switch (action->State()) {
        case HvReplaceState::kStopped: return kStopped;
        case HvReplaceState::kDone: return kFound;
        default: return kNotFound;
        }
    });
}

void HvAbstractView::Undo() {
    if (document_ != nullptr) document_->Undo(this);
}

void HvAbstractView::Redo() {
    if (document_ != nullptr) document_->Redo(this);
}

void HvAbstractView::BeginUpdate() {
    if (document_ != nullptr) document_->BeginUpdate();
}

void HvAbstractView::EndUpdate() {
    if (document_ != nullptr) document_->EndUpdate();
}

// Builds the text of one row, starting a new segment whenever the mark of a unit differs from that
// of the previous one. The address, the padding and the characters use the colours of state 0. A
// row outside the document gives a single segment without text.
void HvAbstractView::BuildRow(HvRow& segments, std::uint64_t row) {
    segments.clear();
    HvRowSegment segment;
    HvGetCellColors(0, segment);
    if (document_ == nullptr || row < StartAddress() / unitsPerRow || row > EndAddress() / unitsPerRow) {
        segments.push_back(segment);
        return;
    }
    const unsigned width = BytesPerUnit();
    std::vector<std::uint8_t> unreadable(unitsPerRow, 0);
    // The marks are reused between rows and must be cleared, or units could show the colours of an
    // earlier row.
    std::fill(rowMarks_.begin(), rowMarks_.end(), 0);
    std::uint64_t got = 0;
    const std::uint16_t status =
        HvGroupAccessor(document_, byteOrder, unitsPerGroup)
            .Read(row * unitsPerRow, unitsPerRow, rowUnits_.data(), rowMarks_.data(), got, unreadable.data());
    // The loops below index row buffers by this count, so it may not exceed one row.
    got = std::min<std::uint64_t>(got, unitsPerRow);
    char buffer[32];
    // The low 32 bits are printed, as the column has room for 8 digits at most.
    std::snprintf(buffer, sizeof buffer, " %0*lx  ", static_cast<int>(addressWidth - 3),
                  static_cast<unsigned long>((row * unitsPerRow) & 0xFFFFFFFFu));
    segment.text = buffer;
    std::size_t length = 0;
    // Length counts the characters of the segments already stored, which the padding below needs
    // to know how far the row has got.
    auto append = [&] {
        length += segment.text.size();
        segments.push_back(segment);
    };
    for (std::uint64_t i = 0; i < got; ++i) {
        if (rowMarks_[i] != segment.state) {
            append();
            segment = HvRowSegment();
            HvGetCellColors(rowMarks_[i], segment);
        }
        // A failed read shows dashes for all units of the row, a single unreadable unit only for
        // itself. The dashes take as many columns as the digits, so the cells stay aligned.
        if (status != 0 || unreadable[i] != 0)
            segment.text.append(digitsPerUnit, '-');
        else
            segment.text += FormatUnit(rowUnits_.data(), i);
        if ((i + 1) % unitsPerGroup == 0) segment.text += ' ';
    }
    // Closes a coloured segment first, so that its colours do not spread over the padding and the
    // character area.
    if (segment.state != 0) {
        append();
        segment = HvRowSegment();
        HvGetCellColors(0, segment);
    }
    const std::size_t hexEnd = addressWidth + HexAreaWidth();
    // Fills a short row up to the end of the hex area so that the characters line up. With 10 of
    // 16 bytes and an 11-column address, the text has 11 + 30 = 41 columns and gets 18 spaces to
    // reach 59.
    if (length + segment.text.size() < hexEnd) segment.text.append(hexEnd - length - segment.text.size(), ' ');
    if (unitsPerGroup == 1) {
        segment.text.append(charGap, ' ');
        for (std::uint64_t i = 0; i < got; ++i) {
            const std::uint64_t value = UnitValue(rowUnits_.data(), i, width);
            // The whole unit is compared, not its low byte: in 2-byte units 0x0041 shows as A and
            // 0x0141 as a dot.
            if (status != 0 || unreadable[i] != 0)
                segment.text += '-';
            else
                segment.text += value < 0x20 || value >= 0x80 ? '.' : static_cast<char>(value);
        }
        segment.text.append(unitsPerRow - got, ' ');
    }
    segments.push_back(segment);
}

// The higher end of a selection is exclusive, so one is subtracted to show the last selected unit:
// 0x10 to 0x14 reads "sel 00000010-00000013". Only the caret's address goes through MapAddress.
std::string HvAbstractView::StatusText() const {
    if (anchor_.address == caret_.address) {
        const HvGroupAccessor accessor(document_, byteOrder, unitsPerGroup);
        return HvCaretStatusText(
            FormatAddress(document_ != nullptr ? accessor.MapAddress(caret_.address) : caret_.address));
    }
    return "sel " + FormatAddress(Lower().address) + "-" + FormatAddress(Higher().address - 1);
}

// Addresses are padded to 8 digits and grow beyond that only when they need more than 32 bits:
// 0x123456789 is printed as "1" followed by "23456789". The lower half keeps its zeros, so no
// digit is lost.
std::string HvAbstractView::FormatAddress(std::uint64_t address) {
    char buffer[32];
    if (address <= 0xFFFFFFFFu)
        std::snprintf(buffer, sizeof buffer, "%08x", static_cast<unsigned>(address));
    else
        std::snprintf(buffer, sizeof buffer, "%x%08x", static_cast<unsigned>(address >> 32),
                      static_cast<unsigned>(address & 0xFFFFFFFFu));
    return buffer;
}
