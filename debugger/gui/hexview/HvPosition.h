#pragma once
#include <cstdint>

class HvAbstractView;

// A place in a hex view: a unit, the hex digit inside it and the area (hex digits or
// characters) it is shown in. Positions of a view are in the order the view shows units and
// always lie between the document's start address and its end address + 1.
struct HvPosition {
    enum : std::uint32_t { kHexArea = 0, kCharArea = 1 };

    const HvAbstractView* view = nullptr;
    std::uint64_t address = 0;
    // The requested address: it differs from address only after a selection was snapped to
    // whole groups, so that extending continues from the unit the user asked for.
    std::uint64_t pending = 0;
    std::uint16_t digit = 0;  // 0 = most significant
    std::uint32_t area = kHexArea;
    // The position, the first unit of a row, is shown at the end of the previous row.
    std::uint16_t endOfRow = 0;

    void Init(const HvAbstractView* owner, std::uint64_t at, bool clamp);
    void SetAddress(std::uint64_t at);
    void MoveBy(std::int64_t delta);
    void MoveBack(std::uint64_t count) { MoveBy(-static_cast<std::int64_t>(count)); }
    // One digit on; true when that moved the position to the next unit.
    bool NextDigit();
    void Clamp();
    std::uint64_t Commit();
    bool Less(const HvPosition& other) const;
    bool LessOrEqual(const HvPosition& other) const;
    bool Equals(const HvPosition& other) const;
    std::uint64_t Row() const;
    std::uint64_t ColumnInRow() const;
    // Switches to the other area when this position is in `area`.
    void FlipAreaIfSame(std::uint32_t otherArea);
    void FlipAreaIfSame(const HvPosition& other) { FlipAreaIfSame(other.area); }

private:
    std::uint64_t Clamped(std::uint64_t at) const;
};
