/*
 * Turns one memory zone into a limited list of rows for a symbolic memory view and answers cell
 * reads and edits on them. RebuildRows walks the addresses around a location; where it finds a C
 * variable, LayoutVariable, LayoutValue, LayoutArray and LayoutStruct break it down recursively
 * into scalar rows, and the memory between variables becomes raw rows. A zone change goes out as
 * two events, before and after the state changes, and drops the rows, so the listener has to call
 * RebuildRows before GetRow yields real rows again.
 */
#include "debugger/gui/memory/DgSymMemoryAbstractView.h"

#include <algorithm>
#include <cstdio>

#include "common/resources/ResStringTable.h"
#include "debugger/kit/DkRegister.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/kit/DkType.h"
#include "debugger/kit/DkUle.h"

using dkit::DcLocation;

namespace {

constexpr ResStringEntry kTexts[] = {
    {19576, "Location"}, {19577, "Data"}, {19578, "Variable"},
    {19579, "Value"},    {19580, "Type"}, {19581, "Symbolic Memory"},
};

DkCType TypeOf(const DkValue& value) { return DkCType(value.GetType().first); }

std::string TypeName(const DkCType& type) {
    std::string name;
    type.GetName(name);
    return name;
}

std::string Hex(std::uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::string DgSymMemoryText(std::uint32_t id) {
    static const ResStringTable table(kTexts);
    const std::optional<std::string_view> text = table.FindString(id);
    return text ? std::string(*text) : std::string("<?not found?>");
}

// Takes the debugger context of this moment, which DataText later reads memory through. Location,
// name, value and address text keep what they had, so the layout code calls this on a fresh row
// before filling it in.
void DgSymMemoryRow::Reset() {
    raw = true;
    size = 0;
    real = false;
    padding = false;
    changed = false;
    dataText.clear();
    context = DkContext::GetCurrentContext();
}

std::string DgSymMemoryRow::AddressText() {
    if (addressText.empty()) {
        // The zone's end sets the width, so that addresses in one zone line up: with an end of
        // 0xFFFF, address 0x20 becomes 0x0020. The 8 digits are a minimum, and a longer address is
        // printed in full.
        const std::uint64_t end = location.GetZone().GetEnd();
        addressDigits = end < 0x100 ? 2 : end < 0x10000 ? 4 : 8;
        addressText = Hex(location.GetAddress(), addressDigits);
    }
    return addressText;
}

std::string DgSymMemoryRow::DataText() {
    if (!dataText.empty()) return dataText;
    if (size != 1 && size != 2 && size != 4 && size != 8) return dataText = "??";
    const auto bits = static_cast<std::uint32_t>(size * 8);
    std::uint64_t unit = 0;
    std::uint8_t status = 0;
    // A failed read returns dashes, 0x---- for 2 bytes, without storing them in dataText, so the
    // next request tries the read again.
    if (context.ReadMemory(bits, location, 1, &unit, bits, &status) != 0)
        return dataText = "0x" + std::string(static_cast<std::size_t>(size * 2), '-');
    // Clears the bits above the unit before printing. 8-byte units skip this, since shifting a
    // 64-bit value by 64 is undefined in C++.
    if (bits < 64) unit &= (std::uint64_t{1} << bits) - 1;
    return dataText = Hex(unit, static_cast<int>(size * 2));
}

std::string DgSymMemoryRow::ValueText() const {
    // A padding byte has no value of its own.
    if (raw || padding || !value || !value->GetHandle()) return std::string();
    std::string text;
    return value->Format(text, 0, true) == 0 ? text : std::string("??");
}

std::string DgSymMemoryRow::CellText(std::int32_t kind) {
    switch (kind) {
    case kAddress: return AddressText();
    case kData: return DataText();
    case kSize: return std::to_string(size);
    case kType: return raw ? std::string() : typeText;
    case kName: return padding ? name + " <pad>" : name;
    case kValue: return ValueText();
    default: return std::string();
    }
}

bool DgSymMemoryRow::Assign(const std::string& text) {
    if (raw || padding || !value || !value->GetHandle() || !value->HasLocation()) return false;
    DkExpression expression;
    DkValue result;
    if (expression.Compile(text, false) != 0 || expression.Evaluate(result, false) != 0) return false;
    if (value->Assign(result) != 0) return false;
    // Makes the next DataText read the memory again. Other rows over the same memory keep their
    // texts until a rebuild.
    dataText.clear();
    return true;
}

DgSymMemoryAbstractView::DgSymMemoryAbstractView() {
    columns_ = {
        {DgSymMemoryText(19576), DgSymMemoryRow::kAddress, 0, -1, "DefaultFixed", false},
        {DgSymMemoryText(19577), DgSymMemoryRow::kData, 1, -1, "DefaultFixed", true},
        {DgSymMemoryText(19578), DgSymMemoryRow::kName, 2, 120, "DefaultProportional", false},
        {DgSymMemoryText(19579), DgSymMemoryRow::kValue, 3, 60, "DefaultProportional", true},
        {DgSymMemoryText(19580), DgSymMemoryRow::kType, 4, 75, "DefaultProportional", false},
    };
    // The Memory window's filter: the kit's zone record has no memory flag, so a zone with a
    // range that can be selected counts as memory.
    std::vector<DkZone> all;
    DkZone::GetAllZones(all);
    for (const DkZone& zone : all) {
        if (!zone.IsSelectable() || zone.GetEnd() < zone.GetStart()) continue;
        zones_.push_back(zone);
        zoneNames_.push_back(zone.GetName());
    }
    if (!zones_.empty()) currentZone_ = zones_.front();
    currentLocation_ = DcLocation(currentZone_, 0);
    rows_.reserve(budget_);
}

DgSymMemoryAbstractView::~DgSymMemoryAbstractView() = default;

void DgSymMemoryAbstractView::Send(std::int32_t kind, bool goTo) {
    DgSymMemoryViewEvent event;
    event.kind = kind;
    event.zone = currentZone_;
    event.zoneIndex = currentZoneIndex_;
    event.location = currentLocation_;
    event.goTo = goTo;
    DgSymMemoryViewSubject::Notify(event, this);
}

void DgSymMemoryAbstractView::OnDebugEvent(const DgDebugEvent& event) {
    switch (event.code) {
    case 0:
        running_ = false;
        Send(DgSymMemoryViewEvent::kTargetStopped);
        break;
    case 1:
        running_ = true;
        Send(DgSymMemoryViewEvent::kTargetRunning);
        break;
    case 4:
    case 15: Send(DgSymMemoryViewEvent::kContentChanged); break;
    default: break;
    }
}

void DgSymMemoryAbstractView::GoToExpression(const std::string& text) {
    const DkUle expression = DkUle::FromTextInZone(text, currentZone_.GetId());
    if (!expression.GetHandle()) return;
    const std::vector<DcLocation> locations = expression.GetLocations(true);
    if (locations.empty()) return;
    DcLocation at = locations.front();
    DkRegisterInfo info;
    // A location that the kit knows as a register is swapped for that register's memory address,
    // so a register can be followed into memory.
    if (DkRegister::FindByLocation(at, info) == 0)
        at = DcLocation(info.memoryLocation.zone, info.memoryLocation.address);
    // Only a zone of the window's list is memory to go to.
    if (std::find(zoneNames_.begin(), zoneNames_.end(), at.GetZone().GetName()) == zoneNames_.end()) return;
    GoToLocation(at);
}

void DgSymMemoryAbstractView::GoToLocation(const DcLocation& location) {
    // The order matters: kZoneChanging must go out while the old zone is still set, because the
    // view files its scroll position under that zone. The rows are dropped before kZoneChanged, so
    // that the view finds no valid row and cannot merely select one of the old zone.
    Send(DgSymMemoryViewEvent::kZoneChanging);
    currentZoneIndex_ = ZoneIndexOf(location.GetZone().GetName());
    if (!zones_.empty()) currentZone_ = zones_[static_cast<std::size_t>(currentZoneIndex_)];
    currentLocation_ = location;
    InvalidateRows();
    Send(DgSymMemoryViewEvent::kZoneChanged, true);
}

void DgSymMemoryAbstractView::SelectZone(int index) {
    if (index == currentZoneIndex_ || index < 0 || static_cast<std::size_t>(index) >= zones_.size()) return;
    Send(DgSymMemoryViewEvent::kZoneChanging);
    currentZoneIndex_ = index;
    currentZone_ = zones_[static_cast<std::size_t>(index)];
    currentLocation_ = DcLocation(currentZone_, currentZone_.GetStart());
    InvalidateRows();
    Send(DgSymMemoryViewEvent::kZoneChanged, false);
}

// An anchor of -1 makes IsRowIndexValid refuse every index until the next rebuild. The cache flag
// has to fall with the rows, since cachedRow_ points into rows_.
void DgSymMemoryAbstractView::InvalidateRows() {
    rows_.clear();
    anchor_ = -1;
    cacheValid_ = false;
}

bool DgSymMemoryAbstractView::SetBytesPerRow(std::int32_t bytes) {
    if (bytes != 1 && bytes != 2 && bytes != 4) return false;
    bytesPerRow_ = bytes;
    bytesPerRowLog2_ = bytes == 1 ? 0 : bytes == 2 ? 1 : 2;
    return true;
}

void DgSymMemoryAbstractView::SetVisibleRows(std::int32_t rows) {
    visibleRows_ = rows;
    // The budget grows to five screens and does not shrink: 100 visible rows need 500 and leave
    // the initial 2000 alone, while 500 visible rows raise it to 2500. Negative counts are taken
    // as 0.
    budget_ = std::max<std::uint32_t>(budget_, static_cast<std::uint32_t>(std::max(rows, 0)) * 5);
}

// Counts rows as if the zone held nothing but full raw rows: addresses 0 to 0xFFFF at 4 bytes per
// row give 0x10000 >> 2 = 16384. Variables split memory differently, so this is a scale for
// scrolling and not the number of built rows.
std::uint64_t DgSymMemoryAbstractView::ZoneRowCount() const {
    return (currentZone_.GetEnd() - currentZone_.GetStart() + 1) >> bytesPerRowLog2_;
}

std::vector<DkSymbol> DgSymMemoryAbstractView::VariablesAt(const DcLocation& at) const {
    std::vector<DkSymbol> symbols, variables;
    DkSymbol::FindAtLocation(symbols, at);
    for (const DkSymbol& symbol : symbols)
        if (symbol.AsCVariableSymbol().GetHandle() && !symbol.IsValid()) variables.push_back(symbol);
    return variables;
}

void DgSymMemoryAbstractView::AddRow(DgSymMemoryRow row) {
    row.real = true;
    rows_.push_back(std::move(row));
}

void DgSymMemoryAbstractView::RebuildRows(const DcLocation& location) {
    rows_.clear();
    cacheValid_ = false;
    requested_ = location;
    const std::uint64_t zoneStart = currentZone_.GetStart(), zoneEnd = currentZone_.GetEnd();
    const std::int64_t R = bytesPerRow_;
    // Half the budget lies before the requested location: with 2000 rows of 4 bytes, a request for
    // 0x20000000 starts 4000 bytes earlier, at 0x1FFFF060. Signed arithmetic lets a start near
    // address 0 go negative, and the next line then lifts it to the zone's start.
    std::int64_t start = static_cast<std::int64_t>(location.GetAddress()) - static_cast<std::int64_t>(budget_ / 2) * R;
    if (static_cast<std::int64_t>(zoneStart) > start) start = static_cast<std::int64_t>(zoneStart);
    DcLocation walk(currentZone_, static_cast<std::uint64_t>(start));
    rows_.reserve(budget_);
    bool centre = false;
    while (rows_.size() < budget_ && walk.GetAddress() <= zoneEnd) {
        if (!centre && walk.GetAddress() >= location.GetAddress()) {
            centre = true;
            // At least two screens of rows follow the requested location.
            const auto screens = static_cast<std::uint32_t>(2 * std::max(visibleRows_, 0));
            // Short rows, such as 1-byte members and padding, can use up the budget before the
            // walk gets here. The loop condition keeps rows_.size() below budget_, so the unsigned
            // subtraction cannot wrap. The raised budget stays for later rebuilds.
            if (budget_ - rows_.size() < screens) {
                budget_ += screens;
                rows_.reserve(budget_);
            }
        }
        const std::vector<DkSymbol> variables = VariablesAt(walk);
        if (!variables.empty()) {
            const DcLocation next = LayoutVariable(variables.front(), walk);
            // A variable whose value cannot be had takes no rows; the walk goes on after its byte.
            walk = next.GetAddress() > walk.GetAddress() ? next : DcLocation(currentZone_, walk.GetAddress() + 1);
            continue;
        }
        std::int64_t offset = 1;
        // A raw row ends early where a variable starts: with 4 bytes per row at 0x100 and a
        // variable at 0x102, the row covers 2 bytes and the walk goes on at the variable.
        for (; offset < R; ++offset)
            if (!VariablesAt(DcLocation(currentZone_, walk.GetAddress() + offset)).empty()) break;
        DgSymMemoryRow row;
        row.Reset();
        row.location = walk;
        row.size = static_cast<std::uint64_t>(offset);
        AddRow(std::move(row));
        walk = DcLocation(currentZone_, walk.GetAddress() + offset);
    }
    // Stays 0, the first row, when no built row holds the location.
    anchor_ = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const std::uint64_t a = rows_[i].location.GetAddress();
        if (location.GetAddress() >= a && location.GetAddress() < a + rows_[i].size) {
            anchor_ = static_cast<std::int32_t>(i);
            break;
        }
    }
}

// Returns the location after the variable, or at itself when neither way yields a value, which
// RebuildRows takes as no progress.
DcLocation DgSymMemoryAbstractView::LayoutVariable(const DkSymbol& variable, const DcLocation& at) {
    // The object at the variable's address, so that its pieces have locations and can be
    // assigned; the kernel's value of the variable is a copy without one (and it makes none of a
    // whole aggregate).
    DkValue value;
    if (DkValue::AtLocation(at, variable.GetType().GetHandle(), value) != 0 || !value.GetHandle()) {
        value = DkValue();
        if (variable.AsCVariableSymbol().GetValue(value) != 0 || !value.GetHandle()) return at;
    }
    return LayoutValue(value, variable.GetName(), at);
}

// Arrays and structures are passed on and come back here for their pieces, so nested types unfold
// down to scalars. The result is the location after the whole value, and a size of 0 counts as 1
// byte so that the walk moves on.
DcLocation DgSymMemoryAbstractView::LayoutValue(const DkValue& value, const std::string& name, const DcLocation& at) {
    const DkCType type = TypeOf(value);
    const std::uint64_t size = type.AsDataType().GetSize();
    const auto after = [&](std::uint64_t bytes) {
        return DcLocation(at.GetZone(), at.GetAddress() + (bytes ? bytes : 1));
    };
    if (type.AsArrayType().GetHandle()) {
        LayoutArray(value, name, at);
        return after(size);
    }
    if (type.AsStructureType().GetHandle()) {
        LayoutStruct(value, name, at);
        return after(size);
    }
    DgSymMemoryRow row;
    row.Reset();
    row.raw = false;
    row.location = at;
    row.name = name;
    row.size = size;
    row.value = value;
    row.typeText = TypeName(type);
    std::string text;
    if (value.FormatAs(text, 0, 4, 1) != 0) text = "??";
    std::string& last = lastValues_[at];
    // Compares with the text from the last time this location was laid out. The first layout finds
    // an empty text and marks nothing; going from 5 to 6 marks the row, and a further rebuild that
    // still finds 6 clears the mark.
    row.changed = !last.empty() && last != text;
    last = text;
    AddRow(std::move(row));
    return after(size);
}

void DgSymMemoryAbstractView::LayoutArray(const DkValue& value, const std::string& name, const DcLocation& at) {
    const DkArrayType array = TypeOf(value).AsArrayType();
    const DkCType element = array.GetElementType();
    const std::uint64_t elementSize = element.AsDataType().GetSize();
    const std::uint64_t count = array.GetElementCount();
    // The limit of twice the budget keeps a huge array from filling the list without bound.
    // LayoutValue still returns the location after the whole array, so the walk skips the elements
    // left out.
    for (std::uint64_t i = 0; i < count && rows_.size() < budget_ * 2; ++i) {
        const std::string elementName = name + "[" + std::to_string(i) + "]";
        const DcLocation where(at.GetZone(), at.GetAddress() + i * elementSize);
        DkValue item;
        if (value.Element(static_cast<std::uint32_t>(i), item) != 0 || !item.GetHandle()) {
            DgSymMemoryRow row;
            row.Reset();
            row.name = elementName;
            row.size = elementSize;
            row.location = where;
            AddRow(std::move(row));
            continue;
        }
        LayoutValue(item, elementName, where);
    }
}

void DgSymMemoryAbstractView::LayoutStruct(const DkValue& value, const std::string& name, const DcLocation& at) {
    const DkCType type = TypeOf(value);
    const DkStructureType structure = type.AsStructureType();
    const bool isUnion = type.AsUnionType().GetHandle() != nullptr;
    // q is the first byte not yet covered and m the address of the next member; the bytes between
    // become padding rows. In a structure at 0x100 with a 1-byte member at offset 0 and a 4-byte
    // member at offset 4, q is 0x101 after the first, so 0x101 to 0x103 are padding and q ends at
    // 0x108.
    std::uint64_t q = at.GetAddress();
    const std::uint32_t members = structure.GetMemberCount();
    for (std::uint32_t i = 0; i < members; ++i) {
        const std::uint64_t m = at.GetAddress() + static_cast<std::uint32_t>(structure.GetMemberOffset(i));
        std::string memberName;
        structure.GetMemberName(memberName, i);
        for (; q < m; ++q) {
            DgSymMemoryRow pad;
            pad.Reset();
            pad.raw = false;
            pad.padding = true;
            pad.name = name;
            pad.size = 1;
            pad.location = DcLocation(at.GetZone(), q);
            AddRow(std::move(pad));
        }
        DkValue member;
        if (value.Member(i, member) == 0 && member.GetHandle()) {
            LayoutValue(member, name + "." + memberName, DcLocation(at.GetZone(), m));
            q += structure.GetMemberType(i).AsDataType().GetSize();
        }
        // Union members share the same bytes, so the first one stands for them; the others would
        // add rows for addresses already listed.
        if (isUnion) break;
    }
}

// Index 0 is the anchor: with anchor_ at 1000 in 2000 rows, -1000 to 999 are valid.
bool DgSymMemoryAbstractView::IsRowIndexValid(std::int64_t index) const {
    const std::int64_t at = index + anchor_;
    return anchor_ >= 0 && at >= 0 && at < static_cast<std::int64_t>(rows_.size());
}

// The reference points into rows_ and holds until the next rebuild or invalidation. An index
// outside the rows gives a shared placeholder whose real flag is false, so callers can read cells
// without checking first but must not write to it.
DgSymMemoryRow& DgSymMemoryAbstractView::GetRow(std::int64_t index) {
    static DgSymMemoryRow placeholder = [] {
        DgSymMemoryRow row;
        row.Reset();
        return row;
    }();
    if (cacheValid_ && index == cachedIndex_) return *cachedRow_;
    if (IsRowIndexValid(index)) {
        cachedIndex_ = index;
        cachedRow_ = &rows_[static_cast<std::size_t>(index + anchor_)];
        cacheValid_ = true;
        return *cachedRow_;
    }
    cacheValid_ = false;
    return placeholder;
}

std::int64_t DgSymMemoryAbstractView::RowIndexOf(const DcLocation& location) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].location.GetAddress() == location.GetAddress())
            return static_cast<std::int64_t>(i) - std::max(anchor_, 0);
    return 0;
}

const DgSymMemoryColumn& DgSymMemoryAbstractView::FindColumn(int position) const {
    for (const DgSymMemoryColumn& column : columns_)
        if (column.position == position) return column;
    return columns_.front();
}

std::string DgSymMemoryAbstractView::CellText(std::int64_t index, int position) {
    return GetRow(index).CellText(FindColumn(position).kind);
}

bool DgSymMemoryAbstractView::IsMemoryColumn(int position) const {
    const std::int32_t kind = FindColumn(position).kind;
    return kind == DgSymMemoryRow::kData || kind == DgSymMemoryRow::kValue;
}

bool DgSymMemoryAbstractView::EditCell(std::int64_t row, int position, const std::string& text) {
    if (!FindColumn(position).editable) return false;
    DgSymMemoryRow& target = GetRow(row);
    // Data and value edits take the same path: the text is a C expression for the row's value, not
    // a string of raw bytes.
    return target.real && target.Assign(text);
}

int DgSymMemoryAbstractView::ZoneIndexOf(const std::string& zoneName) const {
    const auto it = std::find(zoneNames_.begin(), zoneNames_.end(), zoneName);
    return it == zoneNames_.end() ? 0 : static_cast<int>(it - zoneNames_.begin());
}

bool DgSymMemoryAbstractView::FindSymbolLocation(const DcLocation& from, bool backward, DcLocation& found) {
    const auto here =
        std::find_if(rows_.begin(), rows_.end(), [&](const DgSymMemoryRow& r) { return r.location == from; });
    // The built rows are searched first, which needs from to be the exact start of a row; rows at
    // the same location are skipped so that the search makes progress. Without a hit there, the
    // kit's search starts again from the same place.
    if (here != rows_.end()) {
        if (backward) {
            for (auto it = std::make_reverse_iterator(here); it != rows_.rend(); ++it)
                if (!it->raw && it->location != from) {
                    found = it->location;
                    return true;
                }
        } else {
            for (auto it = here + 1; it != rows_.end(); ++it)
                if (!it->raw && it->location != from) {
                    found = it->location;
                    return true;
                }
        }
    }
    // Beyond the built rows: the kit's search for the next location with symbols; each step
    // moves strictly on, so the walk ends.
    DcLocation at = from;
    for (DcLocation next; DkSymbol::FindNearbySymbolLocation(at, backward, true, next); at = next) {
        if (backward ? !(next.GetAddress() < at.GetAddress()) : !(next.GetAddress() > at.GetAddress())) return false;
        if (next.GetZone() != currentZone_) return false;
        if (!VariablesAt(next).empty()) {
            found = next;
            return true;
        }
    }
    return false;
}
