// The process-wide map of intrinsic function names: lookups by exact name, and the reports
// for a name given twice and for an absent name.
#include "core/compiler_core/src/backend/IntrinsicMap.h"
#include "core/compiler_core/test/PaSymbolTestSupport.h"

namespace {

using namespace symtest;

class BeIntrinsicMap : public Fixture {};

TEST_F(BeIntrinsicMap, ExactNamesAnswerAndRepeatsAreReportedAndKeepTheLaterNumber) {
    IntrinsicMap& map = IntrinsicMap::Instance();
    map.Insert("__test_disable", 3);
    map.Insert("__test_disable_interrupt", 4);
    EXPECT_TRUE(map.Contains("__test_disable"));
    EXPECT_FALSE(map.Contains("__test_disabl"));
    EXPECT_FALSE(map.Contains("__TEST_DISABLE"));
    EXPECT_EQ(map.Number("__test_disable"), 3);
    EXPECT_EQ(map.Number("__test_disable_interrupt"), 4);

    EXPECT_EQ(InternalError([&] { map.Insert("__test_disable", 7); }),
              "[Backend setup - Insert]: Name __test_disable already in intrinsic map\n");
    EXPECT_EQ(map.Number("__test_disable"), 7);
    EXPECT_EQ(InternalError([&] { map.Number("__test_absent"); }),
              "[Backend setup - Number]: Can't find name __test_absent in intrinsic map\n");
}

}  // namespace
