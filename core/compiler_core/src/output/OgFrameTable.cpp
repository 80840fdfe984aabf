/*
 * Grows the table on demand, filling new slots with the same 0 that Find gives past the end.
 */
#include "core/compiler_core/src/output/OgFrameTable.h"

#include <algorithm>

void OgFrameTable::Set(std::uint32_t index, std::uint32_t value) {
    // On an empty table, Set(3, 8) leaves 0, 0, 0, 8.
    if (index >= values_.size())
        values_.resize(index + 1, 0);
    values_[index] = value;
}

void OgFrameTable::MaxInto(const OgFrameTable& source) {
    if (source.values_.size() > values_.size())
        values_.resize(source.values_.size(), 0);
    for (std::size_t i = 0; i < source.values_.size(); ++i)
        values_[i] = std::max(values_[i], source.values_[i]);
}
