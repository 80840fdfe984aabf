#include <gtest/gtest.h>

#include <string>

#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/debuginfo/OgRegisterListPtr.h"
#include "core/compiler_core/src/backend/codegen/VariableLocationRecorder.h"
#include "core/compiler_core/src/graph/EbkSyncDebugInfo.h"

namespace {

// What a statement's recorder states in its sync node: registers as the resources named for
// them, in the recorded order; a variable gone, or in a register the names lack, as no location;
// frame, static and later-part entries not at all.
TEST(VariableLocationRecorder, StatesRegisterAndGoneVariablesInTheSyncRecord) {
    OgCfiNamesPtr names = OgCfiNames::Create();
    std::vector<OgCfiResourceRef> working;
    for (int r = 0; r < 4; ++r) working.push_back(names.AddResource("R" + std::to_string(r), 8));
    const auto resource = [&](int reg) { return reg >= 0 && reg < 4 ? working[reg] : OgCfiResourceRef(); };
    const int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;

    VariableLocationRecorder recorder;
    recorder.RecordRegister(&a, 0, {1, 0});
    recorder.RecordRegister(&b, 0, {2});
    recorder.RecordLocation(&b, 0, VariableLocationRecorder::kGone, 0, 0);  // the later record holds
    recorder.RecordRegister(&c, 0, {3, 9});                                 // R9 has no name
    recorder.RecordLocation(&d, 0, VariableLocationRecorder::kFrame, 4, 2);
    recorder.RecordLocation(&e, 0, VariableLocationRecorder::kStatic, 0, 0);
    recorder.RecordRegister(&f, 2, {0});

    EbkSyncDebugInfo info;
    OgRegisterPool pool;
    recorder.StateVariables(info, names, resource, pool);
    const std::vector<EbkVariableRecord>& stated = info.Variables();
    ASSERT_EQ(stated.size(), 3u);
    EXPECT_EQ(stated[0].symbol, static_cast<const void*>(&a));
    EXPECT_EQ(stated[0].kind, EbkVariableRecord::kRegister);
    ASSERT_TRUE(stated[0].registers.IsSet());
    ASSERT_EQ(stated[0].registers.Count(), 2u);
    EXPECT_EQ(stated[0].registers.At(0), working[1]);
    EXPECT_EQ(stated[0].registers.At(1), working[0]);
    // The list keeps the names of its registers alive.
    EXPECT_EQ(stated[0].registers.Get()->Names(), names);
    EXPECT_EQ(stated[1].symbol, static_cast<const void*>(&b));
    EXPECT_EQ(stated[1].kind, EbkVariableRecord::kNoLocation);
    EXPECT_EQ(stated[2].symbol, static_cast<const void*>(&c));
    EXPECT_EQ(stated[2].kind, EbkVariableRecord::kNoLocation);

    // Equal registers share one pooled list.
    EbkSyncDebugInfo again;
    VariableLocationRecorder later;
    later.RecordRegister(&a, 0, {1, 0});
    later.StateVariables(again, names, resource, pool);
    ASSERT_EQ(again.Variables().size(), 1u);
    EXPECT_EQ(again.Variables()[0].registers.Get(), stated[0].registers.Get());
}

}  // namespace
