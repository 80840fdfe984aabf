#include <gtest/gtest.h>

#include "ToolUtil/debuginfo/OgCfiNames.h"

namespace {

// The frame unwinder relies on these comparisons of call-frame names when it keys its frame
// maps.
TEST(CfiNameHandles, FrameComparison) {
    OgCfiNamesPtr names = OgCfiNames::Create();
    const OgCfiResourceRef low = names.AddResource("SP", 16);
    const OgCfiResourceRef high = names.AddResource("FP", 16);
    const OgCfiResourceRef combined = names.AddResource("SPFP", 32, true);
    const OgCfiFrameRef onHighFirstType = names.AddStackFrame(high, 1);
    const OgCfiFrameRef onLowLaterType = names.AddStackFrame(low, 9);
    const OgCfiFrameRef base1 = names.AddBaseAddress(3);
    const OgCfiFrameRef base2 = names.AddBaseAddress(7);
    const OgCfiFrameRef overlayA = names.AddStaticOverlayFrame("OVL_A");
    const OgCfiResourceRef cell = names.AddFrameCell(onHighFirstType, -4, 8);
    names = OgCfiNames::Finish(names);

    EXPECT_TRUE(base1 == base2);  // base addresses are all equal
    EXPECT_FALSE(OgCfiFrameRef::Less(base1, base2));
    // Stack frames order by their resources' indices, not by their numbers.
    EXPECT_TRUE(OgCfiFrameRef::Less(onLowLaterType, onHighFirstType));
    EXPECT_FALSE(OgCfiFrameRef::Less(onHighFirstType, onLowLaterType));
    EXPECT_TRUE(OgCfiFrameRef::Less(onHighFirstType, overlayA));  // kind 0 before kind 1
    EXPECT_TRUE(OgCfiFrameRef() == OgCfiFrameRef());
    EXPECT_FALSE(OgCfiFrameRef() == base1);

    EXPECT_TRUE(overlayA.IsStaticOverlayFrame());
    EXPECT_EQ(overlayA.OverlayName(), "OVL_A");
    EXPECT_EQ(overlayA.Name(), "OVL_A");
    EXPECT_EQ(base1.Name(), "");
    EXPECT_TRUE(combined.HasFlag());
    EXPECT_FALSE(low.HasFlag());
    EXPECT_TRUE(cell.IsFrameCell());
    EXPECT_EQ(cell.Frame(), onHighFirstType);
    EXPECT_EQ(cell.FrameOffset(), -4);
    EXPECT_EQ(cell.Size(), 8);
    EXPECT_EQ(onLowLaterType.Resource().RawName(), "SP");
    EXPECT_EQ(onLowLaterType.Id(), 9);
}

}  // namespace
