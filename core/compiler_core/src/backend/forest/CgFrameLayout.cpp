/*
 * Builds a function's frame in steps that share one running offset. The constructor places the
 * arguments passed in memory, the caller then adds padding, parameters and locals, and marks the
 * frame pointer and the canonical frame address at the offset reached at that moment.
 * ComputeOffsets comes last and rewrites the recorded offsets relative to these two marks. Locals
 * are not placed one by one: a packer arranges them in a block, and the area only reserves that
 * block.
 */
#include "core/compiler_core/src/backend/forest/CgFrameLayout.h"

#include <algorithm>
#include <string>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/backend/forest/BeArgumentLayout.h"
#include "core/compiler_core/src/backend/forest/BeTypeServices.h"
#include "core/compiler_core/src/backend/forest/CgFrameSlotPacker.h"
#include "core/compiler_core/src/backend/forest/CgFunctionArgument.h"
#include "core/compiler_core/src/backend/forest/CgLocationTable.h"

CgFrameArea::CgFrameArea(CgFrameLocation* origin, int direction) : direction_(direction) {
    // The first entry stands for the start of the area at offset 0, so it is rewritten by
    // ComputeOffsets like any placed location.
    entries_.push_back({0, origin});
}

// Both directions return the low end of the block. From offset 0, 16 bytes give 0 when growing
// upward and -16 when growing downward.
std::int32_t CgFrameArea::Allocate(std::int32_t size) {
    if (direction_ == kUpward) {
        const std::int32_t lowest = current_;
        current_ += size;
        return lowest;
    }
    current_ -= size;
    return current_;
}

// Growing downward, the slot must be reserved before the offset is taken, growing upward after it.
// At -16 downward, a slot of 8 with offset 4 in it moves the area to -24 and records -20.
std::int32_t CgFrameArea::Place(std::int32_t size, std::int32_t offsetInSlot, CgFrameLocation* location) {
    if (direction_ != kUpward) current_ -= size;
    const std::int32_t offset = current_ + offsetInSlot;
    entries_.push_back({offset, location});
    if (direction_ == kUpward) current_ += size;
    return offset;
}

CgFrameLayout::CgFrameLayout(CgLocationTable& table, const BeArgumentLayout& arguments, int direction,
                             bool foldRegisterMoves, std::uint8_t allocationFlag1, bool frameFlag)
    : table_(table), area_(table.ArgumentArea(), direction), direction_(direction),
      argumentCount_(arguments.Count()), foldRegisterMoves_(foldRegisterMoves), allocationFlag1_(allocationFlag1),
      frameFlag_(frameFlag) {
    // Goes from the last position to the first, so in a downward frame the first argument ends up
    // lowest: two slots of 8 put position 1 at -8 and position 0 at -16.
    for (int position = arguments.Count() - 1; position >= 0; --position) {
        const int number = arguments.ArgumentAt(position);
        const CgFunctionArgument* record = arguments.Argument(number);
        const CgLocation* unused = nullptr;
        std::int32_t offset = 0;
        if (record == nullptr || !record->InMemory(unused, offset)) continue;
        CgVariableLocation* location = table.ParameterLocationAt(number);
        CgFrameLocation* frame = location != nullptr ? location->AsFrame() : nullptr;
        // The slot is taken even if the parameter has no frame location, because the offsets of
        // the arguments placed after it depend on it.
        area_.Place(static_cast<std::int32_t>(arguments.SlotSize(number)), offset + table.FrameInfoAt(number), frame);
    }
}

CgFrameLayout::~CgFrameLayout() = default;

std::int32_t CgFrameLayout::Align(std::int32_t alignment) {
    if (alignment <= 1) return 0;
    const std::int32_t size = Size();
    // Rounds by division, so the alignment need not be a power of two. Size 20 with alignment 16
    // gives a padding of 12.
    const std::int32_t padding = (size + alignment - 1) / alignment * alignment - size;
    if (padding > 0) Allocate(padding);
    return padding;
}

std::int32_t CgFrameLayout::PlaceParameter(CgVariableLocation* location, std::int32_t size, std::int32_t offset) {
    // The position is recorded for the location that the parameter is folded into; without one the
    // space is still reserved, under a null entry.
    CgVariableLocation* folded = table_.FindFoldDestination(location);
    return area_.Place(size, offset, folded != nullptr ? folded->AsFrame() : nullptr);
}

namespace {

// A local of the frame as the packer sees it. Its weight is 0, so that density orders nothing
// and the locals keep the order the function made them in (or its reverse), which its listing
// and debug information follow; only locals with a lifetime share.
class FrameLocal final : public CgFrameVariable {
public:
    FrameLocal(CgFrameLocation& location, std::uint32_t size, std::uint32_t alignment)
        : location_(location), size_(size), alignment_(alignment) {}
    std::uint32_t Size() const override { return size_; }
    std::uint32_t Alignment() const override { return alignment_; }
    std::uint32_t Weight() const override { return 0; }
    // Without a lifetime the range is 1 to 0, which is empty; the packer takes an empty range to
    // meet all others, so such a local shares with none.
    std::uint32_t FirstUse() const override { return location_.HasLifetime() ? location_.FirstUse() : 1; }
    std::uint32_t LastUse() const override { return location_.HasLifetime() ? location_.LastUse() : 0; }
    bool IsFixed() const override { return !location_.HasLifetime(); }
    bool KeepsOwnSlot() const override { return !location_.HasLifetime(); }
    void SetOffsets(std::int32_t first, std::int32_t second) override { location_.SetFrameWords(first, second); }

private:
    CgFrameLocation& location_;
    std::uint32_t size_;
    std::uint32_t alignment_;
};

}  // namespace

// The locals are the frame locations of variable parts and temporaries, then the frame
// locations whose live ranges the register-allocation phase tracks.
std::int32_t CgFrameLayout::AllocateLocals(std::int32_t stackAlignment, int orderFlag) {
    const BeTypeServices& types = table_.Types();
    const bool inOrder = direction_ == CgFrameArea::kUpward ? orderFlag == 1 : orderFlag == 0;
    // Growing upward, the block starts at the current size, so the packer must count it when
    // aligning. Growing downward, the block's low end is itself aligned below, so 0 will do.
    packer_ = std::make_unique<CgFrameSlotPacker>(direction_ == CgFrameArea::kUpward ? Size() : 0, allocationFlag1_,
                                                  frameFlag_);
    auto consider = [&](CgFrameLocation* location) {
        if (location == nullptr || location->IsParameter()) return;
        // A location folded into another one lives there and needs no slot.
        if (foldRegisterMoves_ && table_.FindFoldDestination(location) != nullptr) return;
        const std::int32_t alignment = std::max(types.Alignment(location->Type()), 1);
        // Only a warning: the local is still packed with its full alignment.
        if (alignment > stackAlignment) {
            const std::string text = std::to_string(stackAlignment);
            MsConsole::Instance().Report(MsConsole::Level::Warning, MsMessageId("Be", 19), DiSourceRange(),
                                         text.c_str(), static_cast<const quillc::PaSymbol*>(nullptr));
        }
        const auto size = static_cast<std::uint32_t>(std::max<std::int64_t>(types.Size(location->Type()), 0));
        // The packer keeps a reference to the local, so each is allocated on its own and stays put
        // while the vector grows.
        locals_.push_back(std::make_unique<FrameLocal>(*location, size, static_cast<std::uint32_t>(alignment)));
        packer_->Add(*locals_.back());
    };
    for (CgFrameLocation* location : table_.FrameLocations()) consider(location);
    for (int i = 0; table_.TrackedFrameAt(i) != nullptr; ++i) consider(table_.TrackedFrameAt(i));
    packer_->Pack(inOrder);

    const auto largest = static_cast<std::int32_t>(packer_->LargestAlignment());
    // The low end of a downward block must suit its most strictly aligned local, so the alignment
    // is raised if needed.
    if (direction_ != CgFrameArea::kUpward) stackAlignment = std::max(stackAlignment, largest);
    stackAlignment = std::max(stackAlignment, 1);
    const std::int32_t size = Size();
    const auto total = static_cast<std::int32_t>(packer_->TotalSize());
    // Rounds the whole frame, not just the locals: size 24, locals 20 and alignment 16 make a
    // frame of 48, so 24 is reserved.
    const std::int32_t amount = (total + size + stackAlignment - 1) / stackAlignment * stackAlignment - size;
    localsOffset_ = area_.Allocate(amount);
    return amount;
}

void CgFrameLayout::ComputeOffsets() {
    GeAssert(framePointer_ != kNotSet, "CgFrameLayout::ComputeOffsets - frame pointer offset not set");
    GeAssert(cfa_ != kNotSet, "CgFrameLayout::ComputeOffsets - CFA offset not set");
    // Covers the case that the assertions return; kNotSet must not enter the subtractions below.
    if (framePointer_ == kNotSet || cfa_ == kNotSet) return;
    for (const CgFrameArea::Entry& entry : area_.Entries())
        if (entry.location != nullptr) entry.location->SetFrameWords(entry.offset - framePointer_, entry.offset - cfa_);
    // The packer exists only once AllocateLocals has run, so a frame without that step is finished
    // here.
    if (packer_ != nullptr) packer_->ApplyOffsets(localsOffset_ - framePointer_, localsOffset_ - cfa_);
}
