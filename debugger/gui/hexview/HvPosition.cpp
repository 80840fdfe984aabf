/*
 * Moves and compares places in a hex view. Relative moves end in SetAddress, which limits the
 * target to the document and resets digit and endOfRow; Commit instead makes a separately kept
 * pending address current.
 */
#include "debugger/gui/hexview/HvPosition.h"

#include "debugger/gui/hexview/HvAbstractView.h"

// The upper limit is one past the last unit; without a document the address passes unchanged.
std::uint64_t HvPosition::Clamped(std::uint64_t at) const {
    if (view == nullptr || !view->HasDocument()) return at;
    const std::uint64_t start = view->StartAddress();
    const std::uint64_t end = view->EndAddress() + 1;
    return at < start ? start : at > end ? end : at;
}

void HvPosition::Init(const HvAbstractView* owner, std::uint64_t at, bool clamp) {
    view = owner;
    address = pending = at;
    digit = 0;
    area = kHexArea;
    endOfRow = 0;
    if (clamp) Clamp();
}

void HvPosition::SetAddress(std::uint64_t at) {
    address = pending = Clamped(at);
    digit = 0;
    endOfRow = 0;
}

void HvPosition::MoveBy(std::int64_t delta) {
    // Below zero stops at zero, above the range at its end.
    std::uint64_t at = address + static_cast<std::uint64_t>(delta);
    // Tested on the old address because the unsigned sum wraps: 3 with delta -5 gives 0.
    if (delta < 0 && static_cast<std::uint64_t>(-delta) > address)
        at = 0;
    else if (delta > 0 && at < address)
        at = ~std::uint64_t(0);
    SetAddress(at);
}

bool HvPosition::NextDigit() {
    ++digit;
    endOfRow = 0;
    const unsigned digits = view != nullptr && view->HasDocument() ? 2u * view->BytesPerUnit() : 2u;
    // Two-byte units have digits 0 to 3; stepping on from 3 moves one unit and restarts at digit
    // 0.
    if (digit >= digits) {
        MoveBy(1);
        return true;
    }
    pending = address;
    return false;
}

void HvPosition::Clamp() {
    if (view == nullptr) return;
    address = Clamped(address);
    pending = Clamped(pending);
}

std::uint64_t HvPosition::Commit() {
    // The digit belongs to the old unit, so it survives only an unchanged address.
    if (pending != address) digit = 0;
    address = pending;
    return address;
}

bool HvPosition::Less(const HvPosition& other) const {
    return address < other.address || (address == other.address && digit < other.digit);
}

bool HvPosition::LessOrEqual(const HvPosition& other) const {
    return address < other.address || (address == other.address && digit <= other.digit);
}

// Unlike the order tests, this also compares the area.
bool HvPosition::Equals(const HvPosition& other) const {
    return address == other.address && area == other.area && digit == other.digit;
}

std::uint64_t HvPosition::Row() const {
    const std::uint64_t perRow = view != nullptr ? view->unitsPerRow : 16;
    // At 16 units a row, address 32 with endOfRow 1 gives row 1, column 16, not row 2, column 0.
    return address / perRow - endOfRow;
}

std::uint64_t HvPosition::ColumnInRow() const {
    const std::uint64_t perRow = view != nullptr ? view->unitsPerRow : 16;
    return endOfRow != 0 ? perRow : address % perRow;
}

void HvPosition::FlipAreaIfSame(std::uint32_t otherArea) {
    if (area == otherArea) area = area == kHexArea ? kCharArea : kHexArea;
}
