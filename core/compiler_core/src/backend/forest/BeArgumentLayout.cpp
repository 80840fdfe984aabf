/*
 * Keeps two views of a call's arguments: records and slot sizes by argument number, and evaluation
 * order by position. The order starts as the identity and Place overwrites single entries, so it
 * may hold duplicates until the calling convention completes it.
 */
#include "core/compiler_core/src/backend/forest/BeArgumentLayout.h"

#include <numeric>

#include "ToolUtil/check/GeAssert.h"

// The sizes come from records_, not from the parameter, which has been moved from by then;
// records_ must therefore stay declared before the vectors.
BeArgLayoutConcrete::BeArgLayoutConcrete(std::vector<CgFunctionArgument*> records, bool hiddenResult, int hiddenIndex)
    : records_(std::move(records)), hiddenResult_(hiddenResult), hiddenIndex_(hiddenIndex),
      placement_(records_.size(), kUnplaced), order_(records_.size()), slotSizes_(records_.size(), 0) {
    std::iota(order_.begin(), order_.end(), 0);
}

bool BeArgLayoutConcrete::InRange(int index) const {
    const bool inRange = index >= 0 && index < Count();
    GeAssert(inRange, "Argument %d outside the layout of %d arguments", index, Count());
    return inRange;
}

CgFunctionArgument* BeArgLayoutConcrete::Argument(int number) {
    return InRange(number) ? records_[static_cast<std::size_t>(number)] : nullptr;
}

const CgFunctionArgument* BeArgLayoutConcrete::Argument(int number) const {
    return InRange(number) ? records_[static_cast<std::size_t>(number)] : nullptr;
}

// Only the target position is written, nothing is swapped. With three arguments, Place(2, 0) turns
// the order 0, 1, 2 into 2, 1, 2 and marks argument 2 as kOtherPosition, which tells the
// completion that position 2 is free again.
int BeArgLayoutConcrete::Place(int number, int position) {
    if (!InRange(number) || !InRange(position)) return number;
    placement_[static_cast<std::size_t>(number)] = number == position ? kOwnPosition : kOtherPosition;
    order_[static_cast<std::size_t>(position)] = number;
    return number;
}

int BeArgLayoutConcrete::ArgumentAt(int position) const {
    return InRange(position) ? order_[static_cast<std::size_t>(position)] : -1;
}

std::int64_t BeArgLayoutConcrete::SlotSize(int number) const {
    return InRange(number) ? slotSizes_[static_cast<std::size_t>(number)] : 0;
}

void BeArgLayoutConcrete::SetSlotSize(int number, std::int64_t size) {
    if (InRange(number)) slotSizes_[static_cast<std::size_t>(number)] = size;
}
