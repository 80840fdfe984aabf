/*
 * Keeps the effect of an instruction as moves, offset changes and validity flags in a shared body.
 * Each mutator calls MakeUnique before it writes, so copies of a list can share a body until one
 * of them changes. Compose builds the combined effect of two lists, and it keeps the same rule as
 * AddOffset that no zero offset is stored, which IsEmpty and IsEqual depend on.
 */
#include "core/compiler_core/src/backend/backtrace/BtTransferList.h"

#include <algorithm>

#include "core/compiler_core/src/backend/backtrace/BtValue.h"

BtTransferList::BtTransferList() : impl_(new Impl) {}

void BtTransferList::MakeUnique() {
    if (impl_->IsShared()) impl_ = GeRcPtr<Impl>(new Impl(*impl_));
}

void BtTransferList::Append(const Move& move) {
    MakeUnique();
    impl_->moves.push_back(move);
}

namespace {

void AddTo(std::map<OgCfiFrameRef, std::int32_t>& offsets, const OgCfiFrameRef& frame, std::int32_t delta) {
    if (delta == 0) return;
    // A frame without an entry starts from 0 here. An entry of 1 that gets -1 is erased, so the
    // map compares equal to one that never had the frame.
    const std::int32_t sum = (offsets[frame] += delta);
    if (sum == 0) offsets.erase(frame);
}

}  // namespace

void BtTransferList::AddOffset(const OgCfiFrameRef& frame, std::int32_t delta) {
    MakeUnique();
    AddTo(impl_->offsets, frame, delta);
}

void BtTransferList::SetFrameValid(const OgCfiFrameRef& frame, bool valid) {
    MakeUnique();
    impl_->valid[frame] = valid;
}

std::int32_t BtTransferList::OffsetOf(const OgCfiFrameRef& frame) const {
    const auto found = impl_->offsets.find(frame);
    return found != impl_->offsets.end() ? found->second : 0;
}

bool BtTransferList::FrameValid(const OgCfiFrameRef& frame, bool& valid) const {
    const auto found = impl_->valid.find(frame);
    if (found == impl_->valid.end()) return false;
    valid = found->second;
    return true;
}

bool BtTransferList::IsEmpty() const {
    return impl_->moves.empty() && impl_->offsets.empty() && impl_->valid.empty();
}

bool BtTransferList::IsEqual(const BtTransferList& other) const {
    const Impl& a = *impl_;
    const Impl& b = *other.impl_;
    if (a.moves.size() != b.moves.size() || a.offsets != b.offsets || a.valid != b.valid) return false;
    // Matched moves are struck off a copy, so duplicates count: lists m, m, n and m, n, n have the
    // same size, but the second m finds no partner.
    std::vector<Move> left = b.moves;
    for (const Move& move : a.moves) {
        const auto found = std::find(left.begin(), left.end(), move);
        if (found == left.end()) return false;
        left.erase(found);
    }
    return true;
}

// A push that moves R1 to [-3] with offset +1, followed by a pop that moves [-3] to R1 with offset
// -1, gives an empty list: the move returns to its source and the offsets cancel.
BtTransferList BtTransferList::Compose(const BtTransferList& first, const BtTransferList& second) {
    BtTransferList result;
    // The new list's body belongs to it alone, so it can be written without MakeUnique.
    Impl& out = *result.impl_;
    // Where each cell's contents came from in the first list.
    std::map<const BtValue*, const BtValue*, BtValueLess> sourceOf;
    for (const Move& move : first.impl_->moves)
        if (move.from->IsCell()) sourceOf[move.to] = move.from;
    for (const Move& move : second.impl_->moves) {
        const auto earlier = move.from->IsCell() ? sourceOf.find(move.from) : sourceOf.end();
        if (earlier == sourceOf.end()) {
            out.moves.push_back(move);
            continue;
        }
        // Contents that return to where they were before the first list make no move.
        if (earlier->second != move.to) out.moves.push_back({earlier->second, move.to});
        sourceOf.erase(earlier);
    }
    // These come out in the order of their target cells, not in the order of the first list;
    // IsEqual ignores the order of moves.
    for (const auto& [to, from] : sourceOf) out.moves.push_back({from, to});
    out.offsets = first.impl_->offsets;
    for (const auto& [frame, delta] : second.impl_->offsets) AddTo(out.offsets, frame, delta);
    out.valid = first.impl_->valid;
    for (const auto& [frame, flag] : second.impl_->valid) {
        const auto found = out.valid.find(frame);
        if (found == out.valid.end())
            out.valid.emplace(frame, flag);
        else
            out.valid.erase(found);
    }
    return result;
}
