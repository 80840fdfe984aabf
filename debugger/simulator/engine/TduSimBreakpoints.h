#pragma once
#include <cstdint>
#include <vector>

#include "debugger/kit/DkRecords.h"
#include "debugger/simulator/engine/TduLocationFlagSet.h"

// The simulator's breakpoint sets: one store per access (read, write, fetch), each taking the
// break kinds it was configured with. A store's flag set says which kinds are set where; its
// kind list, in the order the kinds were added, tells the immediate kinds (which run their
// owners while the target keeps running) from the ones that end the step.
class TduSimBreakpoints {
public:
    enum StoreId { kReadStore = 0, kWriteStore = 1, kFetchStore = 2 };

    // Kinds are below 32; 0xffff otherwise.
    std::uint16_t AddKind(StoreId store, std::uint32_t kind, bool immediate);
    // The simulator's configuration: fetch 0; read 1, 3 and 4 (immediate); write 2, 3 and 5
    // (immediate). 0 when every kind was taken.
    std::uint16_t ConfigureStandard();

    // `count` consecutive locations from `first` (the address carries into its high word).
    // The fetch store's answer when it takes the kind, else 0 when another store took it,
    // else 0xffff.
    std::uint16_t Add(const DkLocationRecord& first, std::uint32_t kind, std::uint32_t count);
    // As Add; a location without the bit ends that store's removal with 0xffff.
    std::uint16_t Remove(const DkLocationRecord& first, std::uint32_t kind, std::uint32_t count);

    bool HasAddresses(StoreId store) const { return stores_[store].count != 0; }
    std::uint32_t AddressCount(StoreId store) const { return stores_[store].count; }
    // The fetch locations for the core's run loop; null when there are none.
    const TduLocationFlagSet* FetchFlags() const {
        return stores_[kFetchStore].count ? &stores_[kFetchStore].flags : nullptr;
    }
    bool FetchBreakAt(std::uint32_t zone, std::uint64_t address) const {
        return stores_[kFetchStore].count && stores_[kFetchStore].flags.Contains(zone, address);
    }

    // Calls `visit(kind, immediate)` for each kind of the store's list set at the location.
    template <class Visit>
    void ForEachKindAt(StoreId store, std::uint32_t zone, std::uint64_t address, Visit visit) const {
        const Store& s = stores_[store];
        std::uint32_t flags = 0;
        if (!s.count || !s.flags.Contains(zone, address) || !s.flags.GetFlags(DkLocationRecord{zone, 0, address}, flags))
            return;
        for (const Kind& k : s.kinds)
            if (flags & (1u << k.kind)) visit(k.kind, k.immediate);
    }

private:
    struct Kind {
        std::uint32_t kind;
        bool immediate;
    };
    struct Store {
        std::uint32_t kindSet = 0;
        TduLocationFlagSet flags;
        std::vector<Kind> kinds;
        std::uint32_t count = 0;
    };
    std::uint16_t Apply(const DkLocationRecord& first, std::uint32_t kind, std::uint32_t count, bool add);

    Store stores_[3];
};
