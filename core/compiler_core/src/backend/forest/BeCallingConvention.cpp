/*
 * Turns argument records into a finished layout and decides when a result needs a hidden pointer.
 * CreateLayout first gives each argument a stack slot, then lets the target's AssignArguments
 * override that, then fills the open positions and finally moves register arguments to the front.
 * The later steps read the marks left by Place, so a target has to fix positions through the
 * layout.
 */
#include "core/compiler_core/src/backend/forest/BeCallingConvention.h"

#include <algorithm>

#include "core/compiler_core/src/backend/forest/BeTypeServices.h"
#include "core/compiler_core/src/backend/forest/CgFunctionArgument.h"

// A stack unit of 0 becomes 1, because RoundToUnit divides by it.
BeCallingConvention::BeCallingConvention(const BeTypeServices& types, std::uint32_t stackUnit,
                                         std::uint32_t largestDirectResult, bool noPadding)
    : types_(types), stackUnit_(stackUnit == 0 ? 1 : stackUnit), largestDirectResult_(largestDirectResult),
      noPadding_(noPadding) {}

// Both conditions must hold for a direct result: a non-scalar type goes through the pointer
// however small it is.
const quillc::PaType* BeCallingConvention::HiddenResultType(const quillc::PaType* returnType, std::int64_t size) {
    if (types_.IsScalar(returnType) && size <= static_cast<std::int64_t>(largestDirectResult_)) return nullptr;
    return types_.PointerTo(returnType);
}

const quillc::PaType* BeCallingConvention::HiddenResultTypeFor(const quillc::PaFunctionType*,
                                                               const quillc::PaType* returnType, std::int64_t size) {
    return HiddenResultType(returnType, size);
}

bool BeCallingConvention::HiddenResultLast(const quillc::PaFunctionType*) { return false; }

void BeCallingConvention::AssignArguments(const quillc::PaFunctionType*, BeArgumentLayout&) {}

std::int64_t BeCallingConvention::Padding(std::int64_t size, std::int64_t slotSize) {
    return noPadding_ ? 0 : slotSize - size;
}

// Negative sizes count as 0, and 0 stays 0. With a unit of 8, a size of 5 gives (5 + 7) / 8 * 8 =
// 8.
std::int64_t BeCallingConvention::RoundToUnit(std::int64_t size) const {
    const std::int64_t unit = stackUnit_;
    return (std::max<std::int64_t>(size, 0) + unit - 1) / unit * unit;
}

// The offset stored in the record is the padding: a size of 5 in a slot of 8 starts at 3, or at 0
// with the no-padding flag. Without a layout or a number the slot size is only returned.
std::int64_t BeCallingConvention::SizeArgument(CgFunctionArgument& record, BeArgumentLayout* layout, int number) {
    const std::int64_t size = std::max<std::int64_t>(types_.Size(record.Type()), 0);
    const std::int64_t slot = RoundToUnit(size);
    record.SetMemory(nullptr, static_cast<std::int32_t>(Padding(size, slot)));
    if (layout != nullptr && number >= 0) layout->SetSlotSize(number, slot);
    return slot;
}

// Null and void results are answered before their size is asked for.
const quillc::PaType* BeCallingConvention::HiddenResultTypeOf(const quillc::PaFunctionType* function,
                                                              const quillc::PaType* returnType) {
    if (returnType == nullptr || types_.IsVoid(returnType)) return nullptr;
    return HiddenResultTypeFor(function, returnType, types_.Size(returnType));
}

std::unique_ptr<BeArgumentLayout> BeCallingConvention::CreateLayout(const quillc::PaFunctionType* function,
                                                                    const std::vector<CgFunctionArgument*>& records,
                                                                    bool hiddenResult, int hiddenIndex) {
    auto layout = std::make_unique<BeArgLayoutConcrete>(records, hiddenResult, hiddenIndex);
    const int count = layout->Count();
    for (int i = 0; i < count; ++i) SizeArgument(*records[static_cast<std::size_t>(i)], layout.get(), i);

    // The slots are sized before this call, so the target can read them while it chooses
    // registers.
    AssignArguments(function, *layout);

    // The arguments the target left alone fill the positions nobody took, in argument order.
    std::vector<int>& order = layout->Order();
    // A position still holding its own number counts as taken only if that argument was placed
    // there. After Place(2, 0) on three arguments, position 0 is taken while 1 and 2 are open;
    // arguments 0 and 1 fill them, giving 2, 0, 1.
    auto taken = [&](int position) {
        const int holder = order[static_cast<std::size_t>(position)];
        return holder != position || layout->PlacementOf(holder) == BeArgLayoutConcrete::kOwnPosition;
    };
    int cursor = 0;
    for (int number = 0; number < count; ++number) {
        if (layout->PlacementOf(number) != BeArgLayoutConcrete::kUnplaced) continue;
        while (cursor < count && taken(cursor)) ++cursor;
        if (cursor >= count) break;
        order[static_cast<std::size_t>(cursor)] = number;
        ++cursor;
    }

    // Register arguments first, each group keeping its position order.
    std::stable_partition(order.begin(), order.end(), [&](int number) {
        int reg = -1;
        return records[static_cast<std::size_t>(number)]->InRegister(reg);
    });
    return layout;
}
