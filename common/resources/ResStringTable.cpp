/*
 * Answers string lookups by binary search over its own array of entries, sorted by id at
 * construction.
 */
#include "common/resources/ResStringTable.h"

#include <algorithm>

ResStringTable::ResStringTable(std::span<const ResStringEntry> entries, std::span<const ResDialog> dialogs)
    : byId_(entries.begin(), entries.end()), dialogs_(dialogs) {
    // Stable, so among entries with the same id the first one given stays in front, where
    // lower_bound finds it.
    std::stable_sort(byId_.begin(), byId_.end(),
                     [](const ResStringEntry& a, const ResStringEntry& b) { return a.id < b.id; });
}

std::optional<std::string_view> ResStringTable::FindString(unsigned id) const {
    auto it = std::lower_bound(byId_.begin(), byId_.end(), id,
                               [](const ResStringEntry& e, unsigned key) { return e.id < key; });
    if (it == byId_.end() || it->id != id || it->text == nullptr)
        return std::nullopt;
    return std::string_view(it->text);
}
