#include "core/compiler_core/src/backend/IntrinsicMap.h"
#include "core/compiler_core/src/backend/test/FakeTypeServices.h"
#include "core/compiler_core/src/target/support/TaSegmentNames.h"
#include "core/compiler_core/src/target/codegen/TBeBackend.h"
#include "core/compiler_core/src/target/codegen/TBeCallingConvention.h"
#include "core/compiler_core/src/target/codegen/TCgInterface.h"
#include "core/compiler_core/src/target/codegen/test/TargetTestSupport.h"

namespace targettest {
namespace {

using TBeBackendTest = TargetTest;

// The back end of a sam8xri compilation: its segments, the intrinsics of the core by name, and
// one calling convention behind the code-generator interface.
TEST_F(TBeBackendTest, BuildsTheTargetsParts) {
    TaGlobalState::Instance().coreFamily = 2;
    betest::FakeTypeServices types;
    std::unique_ptr<TBeBackend> backend = CreateTargetBackEnd(types);
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->Segments().Count(), 194u);
    ASSERT_NE(TaSegmentFor(38, 1), nullptr);
    EXPECT_EQ(TaSegmentFor(38, 1)->name, "NEAR_I");
    EXPECT_EQ(backend->CodeGeneratorInterface().GetCallingConvention(nullptr), &backend->CallingConvention());
    EXPECT_EQ(backend->CallingConvention().StackUnit(), 1u);

    const IntrinsicMap& map = IntrinsicMap::Instance();
    EXPECT_EQ(map.Number("__disable_interrupt"), 1);
    EXPECT_EQ(map.Number("__daddexp"), 13);
    EXPECT_EQ(map.Number("fabs"), 11);
    EXPECT_FALSE(map.Contains("__wait_for_interrupt")) << "no such instruction on the sam8xri cores";
    // A second back end of the process finds the names there and reports nothing.
    EXPECT_NO_THROW(CreateTargetBackEnd(types));
    EXPECT_TRUE(capture_.texts.empty());
}

}  // namespace
}  // namespace targettest
