/*
 * Packs variables into one block in three steps. Add collects them as slots, Pack lets slots with
 * separate lifetimes share space and pairs groups to fill alignment gaps, and ApplyOffsets tells
 * each variable its place. A slot that joins another keeps an offset relative to it and a link to
 * it, so a final position is the sum along these links. The order Add, Pack, ApplyOffsets must be
 * kept, since only slots present at Pack get a place.
 */
#include "core/compiler_core/src/backend/forest/CgFrameSlotPacker.h"

#include <algorithm>
#include <map>

namespace {

// The groups of one bucket, the highest density first; equal densities keep their order of
// arrival.
using Bucket = std::vector<CgFrameSlot*>;

// The bytes missing to the next multiple; the mask needs a power of two. Pad(20, 16) is 12.
std::uint32_t Pad(std::uint32_t x, std::uint32_t alignment) { return ((x + alignment - 1) & ~(alignment - 1)) - x; }

std::uint32_t Density(std::uint32_t weight, std::uint32_t size) { return size != 0 ? weight * 8u / size : 0; }

void InsertByDensity(Bucket& bucket, CgFrameSlot* slot) {
    auto at =
        std::find_if(bucket.begin(), bucket.end(), [&](const CgFrameSlot* s) { return s->density < slot->density; });
    bucket.insert(at, slot);
}

// An empty lifetime meets everything, which bars it from sharing. Otherwise both ends count: 1 to
// 4 meets 4 to 6 but not 5 to 6.
bool Meets(const CgFrameSlot& a, const CgFrameSlot& b) {
    if (a.lastUse < a.firstUse || b.lastUse < b.firstUse) return true;
    return a.firstUse <= b.lastUse && b.firstUse <= a.lastUse;
}

// Puts `g` into the group `h` at offset `o`.
void Join(CgFrameSlot& h, CgFrameSlot& g, std::uint32_t o) {
    g.offset = o;
    g.group = &h;
    h.alignment = std::max(h.alignment, g.alignment);
    h.size = std::max(h.size, o + g.size);
    h.size += Pad(h.size, h.alignment);
    h.weight += g.weight;
    h.density = Density(h.weight, h.size);
    // The group takes the span from the first to the last use, gaps included: 1 to 3 joined with 5
    // to 7 counts as 1 to 7 in later tests.
    h.firstUse = std::min(h.firstUse, g.firstUse);
    h.lastUse = std::max(h.lastUse, g.lastUse);
}

}  // namespace

CgFrameSlotPacker::CgFrameSlotPacker(std::int32_t base, std::uint8_t mode, bool overlay)
    : base_(base), mode_(mode), overlay_(overlay) {}

// A variable of no bytes (an empty structure, an array without elements) takes one: it keeps
// an address of its own, distinct from its neighbours' as C wants of distinct objects, and its
// density stays defined.
void CgFrameSlotPacker::Add(CgFrameVariable& variable) {
    const std::uint32_t alignment = std::max<std::uint32_t>(variable.Alignment(), 1);
    const std::uint32_t size = std::max<std::uint32_t>(variable.Size(), 1);
    // A running total for the order of arrival without any sharing; Pack replaces it.
    total_ += Pad(static_cast<std::uint32_t>(base_) + total_, alignment);
    largestAlignment_ = std::max(largestAlignment_, alignment);
    CgFrameSlot slot;
    slot.variable = &variable;
    slot.size = size;
    slot.alignment = alignment;
    slot.weight = variable.Weight();
    slot.density = Density(slot.weight, size);
    slot.firstUse = variable.FirstUse();
    slot.lastUse = variable.LastUse();
    slots_.push_back(slot);
    total_ += size;
}

void CgFrameSlotPacker::Pack(bool densestFirst) {
    std::map<std::uint32_t, Bucket> byAlignment;
    std::vector<CgFrameSlot*> lifetimes;
    for (CgFrameSlot& slot : slots_) {
        const CgFrameVariable& variable = *slot.variable;
        bool fixed;
        // With overlay, modes 1 to 3 fix a variable only if both tests hold, and modes 4 to 9 fix
        // none. In all other cases the first test decides alone.
        if (overlay_ && mode_ >= 1 && mode_ <= 3)
            fixed = CgFrameVariableIsFixed(variable) && CgFrameVariableKeepsOwnSlot(variable);
        else if (overlay_ && mode_ >= 4 && mode_ <= 9)
            fixed = false;
        else
            fixed = CgFrameVariableIsFixed(variable);
        if (fixed) {
            InsertByDensity(byAlignment[slot.alignment], &slot);
        } else {
            // Keeps the list sorted by last use, with equal ones in order of arrival; the runs
            // below rely on this.
            auto at = std::find_if(lifetimes.begin(), lifetimes.end(),
                                   [&](const CgFrameSlot* s) { return s->lastUse > slot.lastUse; });
            lifetimes.insert(at, &slot);
        }
    }

    // A slot absorbs at most one group of its size whose lifetime it does not meet, and only
    // groups of slots that ended earlier.
    std::map<std::uint32_t, Bucket> bySize;
    // Handles slots with the same last use as one run, and enters them into the buckets only after
    // the whole run has looked for partners, so they are never offered to each other.
    for (std::size_t run = 0; run < lifetimes.size();) {
        std::size_t end = run;
        while (end < lifetimes.size() && lifetimes[end]->lastUse == lifetimes[run]->lastUse) ++end;
        for (std::size_t i = run; i < end; ++i) {
            CgFrameSlot& slot = *lifetimes[i];
            Bucket& bucket = bySize[slot.size];
            auto partner =
                std::find_if(bucket.begin(), bucket.end(), [&](const CgFrameSlot* g) { return !Meets(*g, slot); });
            if (partner != bucket.end()) {
                CgFrameSlot* group = *partner;
                bucket.erase(partner);
                // Both start at offset 0, so the group's bytes are reused by the slot; whatever
                // the group absorbed before comes along through the links.
                Join(slot, *group, 0);
            }
        }
        // Looks the size up anew, because joining may have changed it: 12 bytes at alignment 4
        // that absorb 12 bytes at alignment 8 become 16.
        for (std::size_t i = run; i < end; ++i) InsertByDensity(bySize[lifetimes[i]->size], lifetimes[i]);
        run = end;
    }
    for (auto& [size, bucket] : bySize)
        for (CgFrameSlot* group : bucket) InsertByDensity(byAlignment[group->alignment], group);

    // Groups whose size leaves a gap before the next alignment are paired, the second behind
    // the first, until every group of a bucket fits the next bucket's alignment.
    for (auto it = byAlignment.begin(); it != byAlignment.end() && std::next(it) != byAlignment.end(); ++it) {
        Bucket& bucket = it->second;
        const std::uint32_t next = std::next(it)->first;
        // With alignment 4, next alignment 16 and sizes 4, 4 and 12, the first round pairs the two
        // 4s into 8 and pads 12 to 16; the second round pads the 8 to 16.
        for (std::uint32_t a = it->first; a < next;) {
            Bucket odd;
            for (auto g = bucket.begin(); g != bucket.end();) {
                if (((*g)->size & a) != 0) {
                    odd.push_back(*g);
                    g = bucket.erase(g);
                } else {
                    ++g;
                }
            }
            std::size_t i = 0;
            for (; i + 1 < odd.size(); i += 2) {
                Join(*odd[i], *odd[i + 1], odd[i]->size);
                InsertByDensity(bucket, odd[i]);
            }
            // Doubled before the leftover is handled, so a group without a partner is padded to
            // the new alignment.
            a *= 2;
            if (i < odd.size()) {
                CgFrameSlot& single = *odd[i];
                single.size += Pad(single.size, a);
                single.density = Density(single.weight, single.size);
                InsertByDensity(bucket, &single);
            }
        }
        Bucket& into = std::next(it)->second;
        for (CgFrameSlot* group : bucket) InsertByDensity(into, group);
        bucket.clear();
    }

    total_ = 0;
    if (byAlignment.empty()) return;
    // Each earlier bucket was emptied into the next, so the last one now holds all groups.
    Bucket& last = byAlignment.rbegin()->second;
    const auto place = [&](CgFrameSlot* group) {
        // Offsets count from the start of the block, but padding also counts the base: base 4,
        // nothing placed yet and alignment 8 give offset 4.
        group->offset = total_ + Pad(static_cast<std::uint32_t>(base_) + total_, group->alignment);
        total_ = group->offset + group->size;
    };
    if (densestFirst)
        std::for_each(last.begin(), last.end(), place);
    else
        std::for_each(last.rbegin(), last.rend(), place);
}

void CgFrameSlotPacker::ApplyOffsets(std::int32_t first, std::int32_t second) const {
    for (const CgFrameSlot& slot : slots_) {
        std::uint32_t position = 0;
        // Climbs from the slot to its outermost group: offset 4 in a group at 16 gives 20, and
        // with a first value of -48 the variable is told -28.
        for (const CgFrameSlot* s = &slot; s != nullptr; s = s->group) position += s->offset;
        slot.variable->SetOffsets(static_cast<std::int32_t>(position) + first,
                                  static_cast<std::int32_t>(position) + second);
    }
}
