/*
 * Checks how breakpoints are spread over the read, write and fetch stores and how ranges are
 * counted by address. Each test sets up the standard stores first, and its steps build on one
 * another, so moving an Add or Remove changes what the later lines must expect.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "debugger/simulator/engine/TduSimBreakpoints.h"

namespace {

using Kinds = std::vector<std::pair<std::uint32_t, bool>>;

// Looks in zone 1 only and keeps the order in which the kinds are reported, so an expected list
// must have the same order.
Kinds At(const TduSimBreakpoints& b, TduSimBreakpoints::StoreId store, std::uint64_t address) {
    Kinds kinds;
    b.ForEachKindAt(store, 1, address, [&](std::uint32_t kind, bool immediate) { kinds.push_back({kind, immediate}); });
    return kinds;
}

TEST(TduSimBreakpoints, EachKindGoesToTheStoresThatTakeIt) {
    TduSimBreakpoints b;
    ASSERT_EQ(b.ConfigureStandard(), 0);
    const DkLocationRecord at{1, 0, 0x40};
    using S = TduSimBreakpoints;
    // A read-or-write break lands in both data stores; immediate kinds are marked.
    EXPECT_EQ(b.Add(at, 3, 1), 0);
    EXPECT_EQ(b.Add(at, 4, 1), 0);
    // The last argument is a length: two addresses from 0x40 also cover 0x41, where kind 5 then
    // stands alone.
    EXPECT_EQ(b.Add(at, 5, 2), 0);
    EXPECT_EQ(At(b, S::kReadStore, 0x40), (Kinds{{3, false}, {4, true}}));
    EXPECT_EQ(At(b, S::kWriteStore, 0x40), (Kinds{{3, false}, {5, true}}));
    EXPECT_EQ(At(b, S::kWriteStore, 0x41), (Kinds{{5, true}}));
    EXPECT_EQ(b.FetchFlags(), nullptr);
    EXPECT_EQ(b.Remove(at, 3, 1), 0);
    EXPECT_EQ(At(b, S::kReadStore, 0x40), (Kinds{{4, true}}));
    // A bit that is not there: 0xffff; a kind no store takes: 0xffff.
    EXPECT_EQ(b.Remove(at, 3, 1), 0xffff);
    EXPECT_EQ(b.Add(at, 6, 1), 0xffff);
    EXPECT_EQ(b.Add(at, 40, 1), 0xffff);

    // Fetch breaks: setting one twice and clearing it once leaves none.
    EXPECT_EQ(b.Add(DkLocationRecord{1, 0, 0x100}, 0, 1), 0);
    EXPECT_EQ(b.Add(DkLocationRecord{1, 0, 0x100}, 0, 1), 0);
    EXPECT_TRUE(b.FetchBreakAt(1, 0x100));
    EXPECT_EQ(b.Remove(DkLocationRecord{1, 0, 0x100}, 0, 1), 0);
    EXPECT_FALSE(b.FetchBreakAt(1, 0x100));
    EXPECT_EQ(b.AddressCount(S::kFetchStore), 0u);
}

TEST(TduSimBreakpoints, ARangeCarriesIntoTheHighWord) {
    TduSimBreakpoints b;
    ASSERT_EQ(b.ConfigureStandard(), 0);
    // Two addresses from 0xFFFFFFFF end at 0x100000000, one past 32 bits.
    EXPECT_EQ(b.Add(DkLocationRecord{1, 0, 0xFFFFFFFFull}, 1, 2), 0);
    EXPECT_EQ(At(b, TduSimBreakpoints::kReadStore, 0x100000000ull), (Kinds{{1, false}}));
    EXPECT_EQ(b.AddressCount(TduSimBreakpoints::kReadStore), 2u);
}

}  // namespace
