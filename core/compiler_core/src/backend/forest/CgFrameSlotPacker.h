#pragma once
#include <cstdint>
#include <vector>

// A variable of a frame as the slot packer sees it: its size and alignment, a weight that
// orders the frame by density, and its lifetime as two points (a lifetime that ends before it
// starts meets every other one).
class CgFrameVariable {
public:
    virtual ~CgFrameVariable() = default;
    virtual std::uint32_t Size() const = 0;
    // A power of two.
    virtual std::uint32_t Alignment() const = 0;
    virtual std::uint32_t Weight() const = 0;
    virtual std::uint32_t FirstUse() const = 0;
    virtual std::uint32_t LastUse() const = 0;
    // The two tests that keep a variable out of sharing.
    virtual bool IsFixed() const = 0;
    virtual bool KeepsOwnSlot() const = 0;
    virtual void SetOffsets(std::int32_t first, std::int32_t second) = 0;
};

inline bool CgFrameVariableIsFixed(const CgFrameVariable& variable) { return variable.IsFixed(); }
inline bool CgFrameVariableKeepsOwnSlot(const CgFrameVariable& variable) { return variable.KeepsOwnSlot(); }

// One variable's slot; a slot also heads the group of the slots put into it, and then holds
// the group's size, alignment, weight and lifetime.
struct CgFrameSlot {
    CgFrameVariable* variable = nullptr;
    // In the group this slot was put into; for a placed group, its offset in the frame area.
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t alignment = 1;
    std::uint32_t weight = 0;
    std::uint32_t density = 0;
    std::uint32_t firstUse = 0;
    std::uint32_t lastUse = 0;
    CgFrameSlot* group = nullptr;
};

// Gives the variables of one frame their offsets. Variables whose lifetimes do not meet share
// bytes, groups are paired so that little alignment padding is lost, and the groups are laid
// out by density (weight per byte), the densest first or last as the caller asks.
class CgFrameSlotPacker {
public:
    // `base` is the offset of the area the packer fills: alignment is reckoned on base + offset.
    CgFrameSlotPacker(std::int32_t base, std::uint8_t mode, bool overlay);

    void Add(CgFrameVariable& variable);
    // `densestFirst` places the groups from the highest density down, else from the lowest up;
    // groups of equal density keep the order their variables were added in, or its reverse.
    void Pack(bool densestFirst);
    std::uint32_t TotalSize() const { return total_; }
    std::uint32_t LargestAlignment() const { return largestAlignment_; }
    // Every variable gets its position in the area plus each displacement.
    void ApplyOffsets(std::int32_t first, std::int32_t second) const;

private:
    std::int32_t base_;
    std::uint32_t total_ = 0;
    std::uint32_t largestAlignment_ = 1;
    std::vector<CgFrameSlot> slots_;
    std::uint8_t mode_;
    bool overlay_;
};
