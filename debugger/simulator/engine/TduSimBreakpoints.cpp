/*
 * Routes breakpoints to the stores that accept their kind. AddKind or ConfigureStandard must run
 * first, since Apply turns down a kind that no store lists. Add and Remove both go through Apply,
 * which walks the locations separately for every accepting store and then merges the answers into
 * one. The flag sets and counts it updates are what the queries made during simulation read.
 */
#include "debugger/simulator/engine/TduSimBreakpoints.h"

namespace {

constexpr std::uint16_t kFailed = 0xffff;

DkLocationRecord Plus(const DkLocationRecord& first, std::uint32_t i) {
    const std::uint64_t address = first.address + i;
    return DkLocationRecord{first.zone, 0, address};
}

}  // namespace

std::uint16_t TduSimBreakpoints::AddKind(StoreId store, std::uint32_t kind, bool immediate) {
    // Kinds are bit positions in 32-bit words, so a larger one could not be shifted into place.
    if (kind >= 32) return kFailed;
    Store& s = stores_[store];
    s.kindSet |= 1u << kind;
    s.kinds.push_back(Kind{kind, immediate});
    return 0;
}

std::uint16_t TduSimBreakpoints::ConfigureStandard() {
    // Starting from empty stores keeps a second call from listing kinds twice; it also drops the
    // breakpoints already set.
    for (Store& s : stores_) s = Store{};
    std::uint16_t result = 0;
    result |= AddKind(kFetchStore, 0, false);
    result |= AddKind(kReadStore, 1, false);
    result |= AddKind(kReadStore, 3, false);
    result |= AddKind(kReadStore, 4, true);
    result |= AddKind(kWriteStore, 2, false);
    result |= AddKind(kWriteStore, 3, false);
    result |= AddKind(kWriteStore, 5, true);
    return result == 0 ? 0 : kFailed;
}

std::uint16_t TduSimBreakpoints::Apply(const DkLocationRecord& first, std::uint32_t kind, std::uint32_t count,
                                       bool add) {
    if (kind >= 32) return kFailed;
    std::uint16_t answers[3] = {kFailed, kFailed, kFailed};
    bool taken[3] = {false, false, false};
    for (int id = 0; id < 3; ++id) {
        Store& s = stores_[id];
        if (!(s.kindSet & (1u << kind))) continue;
        taken[id] = true;
        // Success until a location fails, so a count of 0 succeeds in a store that takes the kind.
        answers[id] = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const DkLocationRecord at = Plus(first, i);
            if (add) {
                // A location whose bit is set already counts once more: its removal comes too.
                std::uint32_t flags = 0;
                if (s.flags.GetFlags(at, flags) && (flags & (1u << kind))) continue;
                if (s.flags.SetBit(at, kind) != 0) {
                    answers[id] = kFailed;
                    break;
                }
                // Tallies pairs of location and kind: kinds 1 and 4 at one address add two to the
                // read store.
                ++s.count;
            } else {
                if (s.flags.ClearBit(at, kind) != 0) {
                    // Nothing is rolled back. If the third of four locations lacks the bit, the
                    // first two stay cleared, the fourth is not tried, and the next store is still
                    // processed.
                    answers[id] = kFailed;
                    break;
                }
                --s.count;
            }
        }
    }
    if (taken[kFetchStore]) return answers[kFetchStore];
    if (taken[kReadStore] || taken[kWriteStore]) {
        // A store that does not take the kind counts as success here. Kind 1 thus depends on the
        // read store alone, while kind 3, in the standard configuration, needs both.
        const std::uint16_t read = taken[kReadStore] ? answers[kReadStore] : 0;
        const std::uint16_t write = taken[kWriteStore] ? answers[kWriteStore] : 0;
        return read == 0 && write == 0 ? 0 : kFailed;
    }
    return kFailed;
}

std::uint16_t TduSimBreakpoints::Add(const DkLocationRecord& first, std::uint32_t kind, std::uint32_t count) {
    return Apply(first, kind, count, true);
}

std::uint16_t TduSimBreakpoints::Remove(const DkLocationRecord& first, std::uint32_t kind, std::uint32_t count) {
    return Apply(first, kind, count, false);
}
