#include <gtest/gtest.h>

#include "core/compiler_core/src/backend/BeAccessKey.h"
#include "core/compiler_core/src/backend/SegmentRegistry.h"

TEST(SegmentRegistry, OneDescriptorPerExactName) {
    SegmentRegistry registry;
    SegmentRegistry::Segment* code = registry.GetSegment("CODE", 1, 2, 3, 4);
    EXPECT_EQ(registry.GetSegment("CODE", 9, 9, 9, 9), code);
    EXPECT_EQ(code->first, 1);
    EXPECT_EQ(code->fourth, 4);
    EXPECT_NE(registry.GetSegment("code", 1, 2, 3, 4), code);
    EXPECT_EQ(registry.Count(), 2u);
}

TEST(BeAccessKey, StaticAccessesShareKeysAndFrameAccessesDoNot) {
    int object = 0, symbol = 0, label = 0;
    const BeAccessKey staticA(&object, &symbol, 4, 1, 1, 100);
    const BeAccessKey staticB(&object, &symbol, 4, 1, 1, 200);
    EXPECT_EQ(staticA, staticB);
    EXPECT_NE(staticA, BeAccessKey(&object, &symbol, 6, 1, 1, 100));

    const BeAccessKey frameA(&object, &symbol, 4, 1, 0, 100);
    const BeAccessKey frameB(&object, &symbol, 4, 1, 0, 200);
    EXPECT_NE(frameA, frameB);
    EXPECT_EQ(frameA, BeAccessKey(&object, &symbol, 4, 1, 0, 100));
    EXPECT_NE(frameA, staticA);

    EXPECT_EQ(BeAccessKey(), BeAccessKey());
    EXPECT_TRUE(BeAccessKey().IsUnknown());
    EXPECT_EQ(BeAccessKey().AccessFlag(), 1);
    EXPECT_FALSE(staticA.IsUnknown());

    const BeAccessKey labelKey = BeAccessKey::ForLabel(&label, 0, 1, 7);
    EXPECT_EQ(labelKey, BeAccessKey::ForLabel(&label, 0, 1, 8));
    EXPECT_EQ(labelKey.Label(), &label);
    static const char constant[] = "?C0";
    EXPECT_EQ(BeAccessKey::ForConstant(constant, &symbol, 1, 1, 3).Constant(), constant);
}
