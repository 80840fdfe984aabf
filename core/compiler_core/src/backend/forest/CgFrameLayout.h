#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class BeArgumentLayout;
class CgFrameLocation;
class CgFrameSlotPacker;
class CgFrameVariable;
class CgLocationTable;
class CgVariableLocation;

// A function's frame as the target's prologue builds it: stack-passed parameters, padding,
// locals, and the two reference points (frame pointer and canonical frame address) from which
// every recorded position is finally expressed.
class BeFrameLayout {
public:
    virtual ~BeFrameLayout() = default;
    virtual std::int32_t Allocate(std::int32_t size) = 0;
    virtual std::int32_t Align(std::int32_t alignment) = 0;
    virtual std::int32_t PlaceParameter(CgVariableLocation* location, std::int32_t size, std::int32_t offset) = 0;
    virtual std::int32_t AllocateLocals(std::int32_t stackAlignment, int orderFlag) = 0;
    virtual std::int32_t SetFramePointerOffset() = 0;
    virtual std::int32_t SetCfaOffset() = 0;
    virtual std::int32_t SetCfaOffsetAt(std::int32_t delta) = 0;
    virtual std::int32_t Size() const = 0;
    virtual void ComputeOffsets() = 0;
};

// The offset allocator of a frame: it grows downward (negative offsets) or upward, and remembers
// which location was placed at which offset.
class CgFrameArea {
public:
    enum Direction : int { kDownward = 0, kUpward = 1 };
    struct Entry {
        std::int32_t offset;
        CgFrameLocation* location;
    };

    CgFrameArea(CgFrameLocation* origin, int direction);
    // The lowest offset of the new block.
    std::int32_t Allocate(std::int32_t size);
    std::int32_t Place(std::int32_t size, std::int32_t offsetInSlot, CgFrameLocation* location);
    std::int32_t Size() const { return direction_ == kUpward ? current_ : -current_; }
    std::int32_t Current() const { return current_; }
    int Direction() const { return direction_; }
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
    std::int32_t current_ = 0;
    int direction_;
};

class CgFrameLayout : public BeFrameLayout {
public:
    static constexpr std::int32_t kNotSet = 2147483647;

    CgFrameLayout(CgLocationTable& table, const BeArgumentLayout& arguments, int direction, bool foldRegisterMoves,
                  std::uint8_t allocationFlag1, bool frameFlag);
    ~CgFrameLayout() override;

    std::int32_t Allocate(std::int32_t size) override { return area_.Allocate(size); }
    std::int32_t Align(std::int32_t alignment) override;
    std::int32_t PlaceParameter(CgVariableLocation* location, std::int32_t size, std::int32_t offset) override;
    std::int32_t AllocateLocals(std::int32_t stackAlignment, int orderFlag) override;
    std::int32_t SetFramePointerOffset() override { return framePointer_ = area_.Current(); }
    std::int32_t SetCfaOffset() override { return cfa_ = area_.Current(); }
    std::int32_t SetCfaOffsetAt(std::int32_t delta) override { return cfa_ = delta + area_.Current(); }
    std::int32_t Size() const override { return area_.Size(); }
    void ComputeOffsets() override;

    const CgFrameArea& Area() const { return area_; }

private:
    CgLocationTable& table_;
    CgFrameArea area_;
    // The packer of the locals and the locals it places; none until the locals are allocated.
    std::unique_ptr<CgFrameSlotPacker> packer_;
    std::vector<std::unique_ptr<CgFrameVariable>> locals_;
    int direction_;
    std::int32_t framePointer_ = kNotSet;
    std::int32_t cfa_ = kNotSet;
    std::int32_t localsOffset_ = 0;
    int argumentCount_;
    bool foldRegisterMoves_;
    std::uint8_t allocationFlag1_;
    bool frameFlag_;
};
