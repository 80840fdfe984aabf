/*
 * Extending an immutable location set must yield a new set that iterates its added numbers first,
 * while the set it grew from keeps its own contents.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/compiler_core/src/backend/forest/BeImmutableLocationSet.h"

namespace {

std::vector<std::uint32_t> Numbers(const BeImmutableLocationSet& set) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t n : set) out.push_back(n);
    return out;
}

TEST(BeImmutableLocationSet, NewerLinksComeFirstAndNoLinkChanges) {
    const BeImmutableLocationSet empty;
    EXPECT_TRUE(Numbers(empty).empty());
    const BeImmutableLocationSet first = empty.Extended({3, 4});
    const BeImmutableLocationSet second = first.Extended({9});
    EXPECT_EQ(Numbers(second), std::vector<std::uint32_t>({9, 3, 4}));
    EXPECT_EQ(Numbers(first), std::vector<std::uint32_t>({3, 4}));
    // An empty extension has to count as the same set; one added number makes them differ.
    EXPECT_TRUE(second.Extended({}).SameAs(second));
    EXPECT_FALSE(second.SameAs(first));
}

}  // namespace
