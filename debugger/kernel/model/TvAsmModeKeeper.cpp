/*
 * Builder and keepers share one block of entries. Changes are appended unsorted, sorted by label
 * and then mode at the first extraction, and from then on found by binary search.
 */
#include "debugger/kernel/model/TvAsmModeKeeper.h"

#include <algorithm>

#include "debugger/kernel/internalerror/DuInternalError.h"

namespace {

bool EntryLess(const TvAsmModeKeeper::Entry& a, const TvAsmModeKeeper::Entry& b) {
    const ElfKeyLess less;
    if (less(a.label, b.label)) return true;
    if (less(b.label, a.label)) return false;
    return a.mode < b.mode;
}

}  // namespace

TvAsmModeKeeper::TvAsmModeKeeper() : block_(new Block) {}

std::int32_t TvAsmModeKeeper::ModeAt(const TvLabel& label) const {
    const std::vector<Entry>& entries = block_->entries;
    if (entries.empty()) return 0;
    const ElfKeyLess less;
    // With changes at 10 and 20, label 15 lands on 20 and steps back to 10, label 20 stays on its
    // entry, and label 5 answers 0.
    auto it = std::lower_bound(entries.begin(), entries.end(), Entry{label, 0}, EntryLess);
    if (it == entries.begin() && less(label, it->label)) return 0;
    if (it == entries.end() || less(label, it->label)) --it;
    return it->mode;
}

TvAsmModeBuilder::TvAsmModeBuilder() : block_(new TvAsmModeKeeper::Block) {}

void TvAsmModeBuilder::InsertModeChange(const TvLabel& label, std::int32_t mode) {
    // Keepers already handed out read this same block, so a late append would break their sorted
    // order.
    if (extracted_) DuInternalError("TvAsmModeBuilder::InsertModeChange: Cannot insert more information after extracting keeper");
    block_->entries.push_back({label, mode});
}

TvAsmModeKeeper TvAsmModeBuilder::ExtractKeeper() {
    if (!extracted_) std::sort(block_->entries.begin(), block_->entries.end(), EntryLess);
    extracted_ = true;
    return TvAsmModeKeeper(block_);
}
