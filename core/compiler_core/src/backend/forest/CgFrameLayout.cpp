#include "core/compiler_core/src/backend/forest/CgFrameLayout.h"

#include <algorithm>
#include <string>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/backend/forest/BeArgumentLayout.h"
#include "core/compiler_core/src/backend/forest/BeTypeServices.h"
#include "core/compiler_core/src/backend/forest/CgLocationTable.h"
#include "core/compiler_core/src/backend/forest/CgFunctionArgument.h"

CgFrameArea::CgFrameArea(CgFrameLocation* origin, int direction) : direction_(direction) {
    entries_.push_back({0, origin});
}

std::int32_t CgFrameArea::Allocate(std::int32_t size) {
    if (direction_ == kUpward) {
        const std::int32_t lowest = current_;
        current_ += size;
        return lowest;
    }
    current_ -= size;
    return current_;
}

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
    for (int position = arguments.Count() - 1; position >= 0; --position) {
        const int number = arguments.ArgumentAt(position);
        const CgFunctionArgument* record = arguments.Argument(number);
        const CgLocation* unused = nullptr;
        std::int32_t offset = 0;
        if (record == nullptr || !record->InMemory(unused, offset)) continue;
        CgVariableLocation* location = table.ParameterLocationAt(number);
        CgFrameLocation* frame = location != nullptr ? location->AsFrame() : nullptr;
        area_.Place(static_cast<std::int32_t>(arguments.SlotSize(number)), offset + table.FrameInfoAt(number), frame);
    }
}

CgFrameLayout::~CgFrameLayout() = default;

std::int32_t CgFrameLayout::Align(std::int32_t alignment) {
    if (alignment <= 1) return 0;
    const std::int32_t size = Size();
    const std::int32_t padding = (size + alignment - 1) / alignment * alignment - size;
    if (padding > 0) Allocate(padding);
    return padding;
}

std::int32_t CgFrameLayout::PlaceParameter(CgVariableLocation* location, std::int32_t size, std::int32_t offset) {
    CgVariableLocation* folded = table_.FindFoldDestination(location);
    return area_.Place(size, offset, folded != nullptr ? folded->AsFrame() : nullptr);
}

// Until frame-slot packing arrives every local gets a slot of its own, in the order the
// function made them: the frame locations of variable parts and temporaries, then the frame
// locations whose live ranges the register-allocation phase tracks. Locals that share a slot
// because their live ranges do not meet are the packer's later work.
std::int32_t CgFrameLayout::AllocateLocals(std::int32_t stackAlignment, int orderFlag) {
    const BeTypeServices& types = table_.Types();
    const bool lowestFirst = direction_ == CgFrameArea::kUpward ? orderFlag == 1 : orderFlag == 0;
    std::vector<CgFrameLocation*> chosen;
    auto consider = [&](CgFrameLocation* location) {
        if (location == nullptr || location->IsParameter()) return;
        if (foldRegisterMoves_ && table_.FindFoldDestination(location) != nullptr) return;
        chosen.push_back(location);
    };
    for (CgFrameLocation* location : table_.FrameLocations()) consider(location);
    for (int i = 0; table_.TrackedFrameAt(i) != nullptr; ++i) consider(table_.TrackedFrameAt(i));

    std::int32_t total = 0;
    std::int32_t largest = 1;
    if (!lowestFirst) std::reverse(chosen.begin(), chosen.end());
    for (CgFrameLocation* location : chosen) {
        const std::int32_t alignment = std::max(types.Alignment(location->Type()), 1);
        if (alignment > stackAlignment) {
            const std::string text = std::to_string(stackAlignment);
            MsConsole::Instance().Report(MsConsole::Level::Warning, MsMessageId("Be", 19), DiSourceRange(),
                                         text.c_str(), static_cast<const quillc::PaSymbol*>(nullptr));
        }
        largest = std::max(largest, alignment);
        total = (total + alignment - 1) / alignment * alignment;
        locals_.push_back({location, total});
        total += static_cast<std::int32_t>(std::max<std::int64_t>(types.Size(location->Type()), 1));
    }
    localsPacked_ = true;
    if (direction_ != CgFrameArea::kUpward) stackAlignment = std::max(stackAlignment, largest);
    stackAlignment = std::max(stackAlignment, 1);
    const std::int32_t size = Size();
    const std::int32_t amount = (total + size + stackAlignment - 1) / stackAlignment * stackAlignment - size;
    localsOffset_ = area_.Allocate(amount);
    return amount;
}

void CgFrameLayout::ComputeOffsets() {
    GeAssert(framePointer_ != kNotSet, "CgFrameLayout::ComputeOffsets - frame pointer offset not set");
    GeAssert(cfa_ != kNotSet, "CgFrameLayout::ComputeOffsets - CFA offset not set");
    if (framePointer_ == kNotSet || cfa_ == kNotSet) return;
    for (const CgFrameArea::Entry& entry : area_.Entries())
        if (entry.location != nullptr) entry.location->SetFrameWords(entry.offset - framePointer_, entry.offset - cfa_);
    if (!localsPacked_) return;
    for (const Local& local : locals_)
        local.location->SetFrameWords(localsOffset_ + local.offset - framePointer_, localsOffset_ + local.offset - cfa_);
}
