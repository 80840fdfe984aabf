// The inlining decision's arithmetic: the overhead of a call and the weighing of a callee's
// copies against the calls they replace.
#include <gtest/gtest.h>

#include "core/compiler_core/src/optimizer/GoInliner.h"

namespace {

TEST(GoInlineDecision, ACallCostsThreeNodesAndThreePerParameterAndTwoForAResult) {
    EXPECT_EQ(GoInlineCallOverhead(0, false), 3);
    EXPECT_EQ(GoInlineCallOverhead(1, true), 8);
    EXPECT_EQ(GoInlineCallOverhead(2, false), 9);
    EXPECT_EQ(GoInlineCallOverhead(4, true), 17);
}

TEST(GoInlineDecision, CopiesPayWhenTheyCostNoMoreThanTheCallsAndTheCalleeTheyReplace) {
    struct Case {
        int nodes, count;
        double weight;
        int overhead, speed;
        bool inlined;
    } cases[] = {
        // 20 nodes at one site of a removable callee: 20 <= (22 + 8).
        {20, 1, 1.0, 8, 1, true},
        // 40 nodes at three sites, weight 0.3: 120 against trunc(42 * 0.3) + 27 = 39.
        {40, 3, 0.3, 9, 1, false},
        {40, 3, 0.3, 9, 2, false},
        // For speed with the keyword's request: 120 < 39 * 4.
        {40, 3, 0.3, 9, 4, true},
        // Equal costs inline; the speed factor compares strictly.
        {10, 1, 0.0, 10, 1, true},
        {11, 1, 0.0, 10, 1, false},
        {11, 1, 0.0, 10, 2, true},
        {20, 1, 0.0, 10, 2, false},
        // The product with the weight is cut toward zero: 10 <= 6 + 4, but 11 > trunc(6.5) + 4.
        {10, 1, 0.5, 4, 1, true},
        {11, 1, 0.5, 4, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GoInlineWeighs(c.nodes, c.count, c.weight, c.overhead, c.speed), c.inlined)
            << c.nodes << " nodes at " << c.count << " sites, weight " << c.weight << ", overhead " << c.overhead
            << ", speed " << c.speed;
}

}  // namespace
