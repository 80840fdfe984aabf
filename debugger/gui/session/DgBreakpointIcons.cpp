/*
 * Supplies the breakpoint and position icons, the editor markers made from them, and the objects
 * that describe breakpoints to the source driver's interfaces. A single table maps category names
 * to icons and to the marker numbers of one editor at a time. DgEnumBreakpoints hands out
 * DgBreakpoint objects; both are reference counted and delete themselves when the last reference
 * is released.
 */
#include "debugger/gui/session/DgBreakpointIcons.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cstring>

#include "debugger/gui/session/DgBreakQueries.h"

namespace {

constexpr IfGuid kSrcDriverIID{0x6570FB57, 0xBE8C, 0x415E, {0x9C, 0xD0, 0xB4, 0x7D, 0x41, 0x42, 0x73, 0x0C}};
constexpr IfGuid kEnumBreakpointsIID{0x87820FB3, 0x5360, 0x4323, {0xB8, 0x94, 0x69, 0x4D, 0x88, 0xDA, 0x4A, 0x08}};
constexpr IfGuid kBreakpointIID{0x2D9829A9, 0x9517, 0x4F2A, {0x94, 0x09, 0xE1, 0xE3, 0xFD, 0xF8, 0xF3, 0x40}};
// Both QueryInterface methods accept this identifier besides their own.
constexpr IfGuid kUnknownIID{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Holds the table behind a pointer so that Release can destroy it; a later Get then builds a new
// one from the categories of that moment.
std::unique_ptr<DgBreakpointIconTable>& TheTable() {
    static std::unique_ptr<DgBreakpointIconTable> table;
    return table;
}

QIcon Draw(DgIcon icon) {
    QPixmap pixmap(16, 13);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (icon) {
    case DgIcon::kBreakpoint:
        painter.setPen(QColor(128, 0, 0));
        painter.setBrush(QColor(220, 0, 0));
        painter.drawEllipse(QRectF(2.5, 1.5, 10, 10));
        break;
    case DgIcon::kDisabledBreakpoint:
        painter.setPen(QPen(QColor(220, 0, 0), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(2.5, 1.5, 10, 10));
        break;
    // Both positions share one arrow and differ only in the fill, yellow for the current position
    // and green for a frame.
    case DgIcon::kCurrentPosition:
    case DgIcon::kFramePosition: {
        // The shaft runs from x 1 to 8 between y 4 and 9; the head widens to y 1 and 12 and ends
        // in the tip at (14, 6.5).
        const QPointF arrow[] = {{1, 4}, {8, 4}, {8, 1}, {14, 6.5}, {8, 12}, {8, 9}, {1, 9}};
        painter.setPen(QColor(64, 64, 0));
        painter.setBrush(icon == DgIcon::kCurrentPosition ? QColor(255, 255, 0) : QColor(0, 200, 0));
        painter.drawPolygon(arrow, 7);
        break;
    }
    }
    return QIcon(pixmap);
}

}  // namespace

const IfGuid& DgSrcDriverIID() { return kSrcDriverIID; }
const IfGuid& DgEnumBreakpointsIID() { return kEnumBreakpointsIID; }
const IfGuid& DgBreakpointIID() { return kBreakpointIID; }
const IfGuid& DgUnknownIID() { return kUnknownIID; }

QIcon DgLoadIcon(DgIcon icon) { return Draw(icon); }

DgBreakpointIconTable& DgBreakpointIconTable::Get() {
    if (!TheTable()) TheTable().reset(new DgBreakpointIconTable());
    return *TheTable();
}

void DgBreakpointIconTable::Release() {
    if (!TheTable()) return;
    // The markers go first, because their numbers are stored in the table and are lost with it.
    TheTable()->UnregisterMarkers();
    TheTable().reset();
}

DgBreakpointIconTable::DgBreakpointIconTable() {
    // The kernel names a category's icons only through one of its breakpoints (its marker-name
    // slots take a breakpoint), and the table is made before there are any; every category of
    // this system names the built-in ones ("DEFAULT"), and the module ships no others.
    for (DkBreakCategoryHandle* category : DgBreakQueries::CategoriesOfType(DgBreakQueries::kCodeType)) {
        // Indexing creates the entry on first use; categories with the same name share one.
        DgBreakpointIconEntry& entry = entries_[DgBreakQueries::CategoryName(category)];
        entry.enabledIcon = DgLoadIcon(DgIcon::kBreakpoint);
        entry.disabledIcon = DgLoadIcon(DgIcon::kDisabledBreakpoint);
    }
}

void DgBreakpointIconTable::RegisterMarkers(IScribepad* editor) {
    // One set of marker numbers is kept, so those of the former editor are given back before new
    // ones overwrite them. Passing null therefore only unregisters.
    UnregisterMarkers();
    editor_ = editor;
    if (!editor_) return;
    using E = DgBreakpointIconEntry;
    for (auto& [name, entry] : entries_) {
        // The editor is given the address of a marker slot to fill. Slot 0 belongs to the style
        // with the highlight colour and slot 1 to the plain style, for the enabled and the
        // disabled icon alike.
        editor_->RegisterMarkType(E::kEnabledStyle, E::kHighlightColour, 0, 0, 2, 1, &entry.enabledIcon,
                                  &entry.enabledMarkers[0]);
        editor_->RegisterMarkType(E::kPlainStyle, 0, 0, 0, 2, 1, &entry.enabledIcon, &entry.enabledMarkers[1]);
        editor_->RegisterMarkType(E::kDisabledStyle, E::kHighlightColour, 0, 0, 2, 1, &entry.disabledIcon,
                                  &entry.disabledMarkers[0]);
        editor_->RegisterMarkType(E::kPlainStyle, 0, 0, 0, 2, 1, &entry.disabledIcon, &entry.disabledMarkers[1]);
    }
}

void DgBreakpointIconTable::UnregisterMarkers() {
    // Without an editor there is nothing to give back, so repeated calls do nothing. Otherwise the
    // editor is called for each marker, so it must still exist: call this, or Release, before
    // destroying it.
    if (!editor_) return;
    for (auto& [name, entry] : entries_)
        for (std::int32_t* markers : {entry.enabledMarkers, entry.disabledMarkers})
            for (int i = 0; i < 2; ++i) {
                editor_->UnregisterMarkType(markers[i]);
                markers[i] = 0;
            }
    editor_ = nullptr;
}

const DgBreakpointIconEntry* DgBreakpointIconTable::Find(const std::string& category) const {
    // Looks the name up without creating an entry, unlike the indexing in the constructor. The
    // pointer leads into the table and ends with it.
    const auto found = entries_.find(category);
    return found == entries_.end() ? nullptr : &found->second;
}

DgBreakpoint::DgBreakpoint(const std::string& file, EdIfPos start, EdIfPos end, std::uint32_t value)
    : start_(start), end_(end), value_(value) {
    std::memset(file_, 0, sizeof file_);
    // A name longer than the buffer is cut to its size; a shorter one is followed by the zeros
    // written above.
    std::memcpy(file_, file.data(), std::min(file.size(), sizeof file_));
}

void* DgBreakpoint::QueryInterface(const IfGuid& iid) {
    if (iid != kBreakpointIID && iid != kUnknownIID) return nullptr;
    // The pointer handed out carries its own reference, which the caller has to release.
    AddRef();
    return static_cast<IBreakpoint*>(this);
}

unsigned long DgBreakpoint::Release() {
    // The count is copied first, because the member cannot be read once the object has deleted
    // itself.
    const unsigned long left = --references_;
    if (left == 0) delete this;
    return left;
}

bool DgBreakpoint::GetPositions(EdIfPos* start, EdIfPos* end) {
    if (start) *start = start_;
    if (end) *end = end_;
    return true;
}

bool DgBreakpoint::GetFile(char* buffer) {
    // Copies the whole fixed-size array whatever the length of the name, so the caller's buffer
    // must be at least that large.
    if (buffer) std::memcpy(buffer, file_, sizeof file_);
    return true;
}

DgEnumBreakpoints::DgEnumBreakpoints(const std::vector<Mark>& marks) {
    for (const Mark& mark : marks) elements_.push_back(new DgBreakpoint(mark.file, mark.start, mark.end, mark.value));
}

DgEnumBreakpoints::~DgEnumBreakpoints() {
    // Gives up the list's own reference only; an element that a caller still holds lives on after
    // the enumeration.
    for (DgBreakpoint* element : elements_) element->Release();
}

void* DgEnumBreakpoints::QueryInterface(const IfGuid& iid) {
    if (iid != kEnumBreakpointsIID && iid != kUnknownIID) return nullptr;
    AddRef();
    return static_cast<IEnumBreakpoints*>(this);
}

unsigned long DgEnumBreakpoints::Release() {
    const unsigned long left = --references_;
    if (left == 0) delete this;
    return left;
}

// Hands out up to `count` elements from the cursor on, and returns 0 only when it could supply
// them all. With five elements, the cursor at 3 and a count of 4, it hands out two, sets `fetched`
// to 2 and returns 1. A null `out` still moves the cursor.
std::uint32_t DgEnumBreakpoints::Next(std::uint32_t count, IfUnknown** out, std::uint32_t* fetched) {
    std::uint32_t handed = 0;
    while (handed < count && cursor_ < elements_.size()) {
        DgBreakpoint* element = elements_[cursor_++];
        if (out) out[handed] = static_cast<IfUnknown*>(element->QueryInterface(kUnknownIID));
        ++handed;
    }
    if (fetched) *fetched = handed;
    return handed == count ? 0 : 1;
}

std::uint32_t DgEnumBreakpoints::Skip(std::uint32_t count) {
    // Stops at the end of the list: with five elements and the cursor at 3, skipping 4 leaves it
    // at 5. The result is 0 in that case too.
    cursor_ = std::min(elements_.size(), cursor_ + count);
    return 0;
}

std::uint32_t DgEnumBreakpoints::Reset() {
    cursor_ = 0;
    return 0;
}

std::uint32_t DgEnumBreakpoints::Clone(IfUnknown** out) {
    auto* copy = new DgEnumBreakpoints();
    for (DgBreakpoint* element : elements_) {
        // The copy shares the elements instead of duplicating them, and its destructor releases
        // each one, so each needs a further reference here.
        element->AddRef();
        copy->elements_.push_back(element);
    }
    if (out) *out = static_cast<IfUnknown*>(copy->QueryInterface(kUnknownIID));
    // Drops the reference held here, leaving the caller with the one QueryInterface added. With a
    // null `out` none was added, and the copy is destroyed at this point.
    copy->Release();
    return 0;
}
