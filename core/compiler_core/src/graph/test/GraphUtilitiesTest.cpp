/*
 * Checks two vector helpers, the switch data and the container records on duplicates, label order,
 * release of the owner and numbering.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ToolUtil/ssvalue/SsAbstractType.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkSwitchData.h"
#include "core/compiler_core/src/graph/GeVectorSets.h"

namespace {

TEST(GeVectorSets, AppendUniqueAndSameElements) {
    std::vector<int> target{2};
    // The 2 is already there and is skipped both times; 1 and 3 are appended in the order given.
    GeAppendUnique(target, std::vector<int>{1, 2, 2, 3});
    EXPECT_EQ(target, (std::vector<int>{2, 1, 3}));
    EXPECT_TRUE(GeSameElements(std::vector<int>{1, 2}, std::vector<int>{2, 1}));
    EXPECT_TRUE(GeSameElements(std::vector<int>{1, 1}, std::vector<int>{1, 2}));  // membership only
    EXPECT_FALSE(GeSameElements(std::vector<int>{1}, std::vector<int>{1, 2}));
}

TEST(EbkSwitchData, DefaultLabelComesLastAndTheOwnerIsReplaced) {
    BeLabel a, b, c, d;
    int deleted = 0;
    EbkSwitchData::Extra extra;
    extra.variant = true;
    extra.value = 7;
    extra.owner = {&deleted, [](void* p) { ++*static_cast<int*>(p); }};
    EbkSwitchData data({&a, &b, &c}, &d, {}, std::move(extra));
    EXPECT_EQ(data.LabelCount(), 4u);
    EXPECT_EQ(data.Labels().back(), &d);
    EXPECT_EQ(data.ValueA(), 0u);
    EXPECT_EQ(data.ValueB(), 7u);
    // Replacing the owner runs the old deleter once, on the pointer to `deleted`, while `data` is
    // still alive.
    data.SetOwner({nullptr, [](void*) {}});
    EXPECT_EQ(deleted, 1);

    // Serials go up by one from one record to the next.
    EbkContainerRecord first(nullptr), second(nullptr);
    EXPECT_EQ(second.serial, first.serial + 1);
}

}  // namespace
