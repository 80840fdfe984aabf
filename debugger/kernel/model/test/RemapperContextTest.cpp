/*
 * Checks how contexts and their remappers present a stopped target, both the real one and an outer
 * stack frame. An outer frame passes accesses on to the remapper below it, except at addresses
 * with a cell, which redirects the byte, supplies its value or marks it as lost. Contexts pair a
 * remapper with a step state, and copies of a context share both. Stop and current context are
 * global state, so the fixture creates them before each test and frees them afterwards.
 */
#include <gtest/gtest.h>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/test/FakeTarget.h"

namespace {

struct DuFrames : ::testing::Test {
    void SetUp() override {
        target.AddZone({1, "DATA", 0, 0xFFFF, 8, true});
        previousHandler = GeSetInternalErrorHandler([](const char*) {});
        InitDebugInfo();
        InitContexts();
        // Each byte from 0x100 to 0x11F holds the low byte of its own address, so a value that is
        // read back tells where it came from: 0x10 can only be from 0x110.
        for (std::uint64_t a = 0; a < 0x20; ++a) target.Poke(DcLocation(1, 0x100 + a), {static_cast<std::uint8_t>(a)});
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: the contexts go before the debug info that was set up
        // ahead of them.
        FreeContexts();
        FreeDebugInfo();
        GeSetInternalErrorHandler(previousHandler);
    }
    // An outer frame over the real target: R at 0x104 lost, 0x105 saved at 0x110, 0x106 known
    // as 0xAB.
    GeRcPtr<BacktraceRemapper> OuterFrame() {
        // The global context's remapper is the callee, so whatever no cell covers ends at the fake
        // target.
        GeRcPtr<BacktraceRemapper> frame(new BacktraceRemapper(GeRcPtr<DuRemapper>(DuContext::Global().Remapper())));
        // A cell left in its default state stands for a lost byte.
        BacktraceRemapper::Cell lost;
        frame->SetCell(DcLocation(1, 0x104), lost);
        BacktraceRemapper::Cell saved;
        saved.kind = BacktraceRemapper::Cell::kSaved;
        saved.saved = DcLocation(1, 0x110);
        frame->SetCell(DcLocation(1, 0x105), saved);
        BacktraceRemapper::Cell value;
        value.kind = BacktraceRemapper::Cell::kValue;
        value.value = {0xAB};
        frame->SetCell(DcLocation(1, 0x106), value);
        frame->SetLocation(DcLocation(1, 0x4242));
        return frame;
    }

    FakeTarget target;
    GeInternalErrorHandler previousHandler = nullptr;
};

TEST_F(DuFrames, OuterFramesSplitAccessesAtTheirCells) {
    GeRcPtr<BacktraceRemapper> frame = OuterFrame();
    std::uint8_t bytes[8] = {};
    std::uint8_t status[8] = {};
    // The read covers all kinds of cell: 0x102 and 0x103 come from the target, 0x104 is lost and
    // gives 0 with status 1, 0x105 is fetched from 0x110, 0x106 is the known 0xAB, and 0x107 comes
    // from the target again. One lost byte does not fail the call as long as a status buffer can
    // report it.
    ASSERT_EQ(frame->Read(DcLocation(1, 0x102), 6, bytes, status), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 6), (std::vector<std::uint8_t>{0x02, 0x03, 0x00, 0x10, 0xAB, 0x07}));
    EXPECT_EQ(std::vector<std::uint8_t>(status, status + 6), (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0}));
    // Only the lost byte: nothing recoverable, with or without a status buffer.
    EXPECT_EQ(frame->Read(DcLocation(1, 0x104), 1, bytes, status), DuNotRecoverable);
    EXPECT_EQ(frame->Read(DcLocation(1, 0x104), 1, bytes, nullptr), DuNotRecoverable);
    // 0x103 is readable, but without a status buffer there is no way to tell the caller that 0x104
    // is lost, so the whole read fails.
    EXPECT_EQ(frame->Read(DcLocation(1, 0x103), 2, bytes, nullptr), DuNotRecoverable);
    // Memory away from the cells goes to the callee unchanged.
    ASSERT_EQ(frame->Read(DcLocation(1, 0x108), 2, bytes, nullptr), 0);
    EXPECT_EQ(bytes[0], 0x08);
}

TEST_F(DuFrames, WritesGoToSaveSlotsAndRefuseComputedValues) {
    GeRcPtr<BacktraceRemapper> frame = OuterFrame();
    const std::uint8_t one = 0x5A;
    EXPECT_EQ(frame->Write(DcLocation(1, 0x105), 1, &one, nullptr), 0);
    EXPECT_EQ(target.Peek(DcLocation(1, 0x110), 1)[0], 0x5A);  // the save slot
    // The real byte at the cell's own address keeps its value from SetUp.
    EXPECT_EQ(target.Peek(DcLocation(1, 0x105), 1)[0], 0x05);
    EXPECT_EQ(frame->Write(DcLocation(1, 0x106), 1, &one, nullptr), -1);
    // Starts at 9 so that the 2 for a refused byte must have been written by the call.
    std::uint8_t status = 9;
    EXPECT_EQ(frame->Write(DcLocation(1, 0x106), 1, &one, &status), -1);  // no byte written
    EXPECT_EQ(status, 2);
}

TEST_F(DuFrames, UnwoundFramesKeepTheirOwnProgramCounter) {
    GeRcPtr<BacktraceRemapper> frame = OuterFrame();
    // The target's counter differs from the frame's 0x4242, so the answer shows which one was
    // used.
    target.pc = DcLocation(1, 0x10);
    DcLocation pc;
    EXPECT_EQ(frame->GetLocation(pc), 0);
    EXPECT_EQ(pc.address, 0x4242u);
    // The frame answers from its stored location without asking the driver.
    EXPECT_TRUE(std::find(target.driverCalls.begin(), target.driverCalls.end(), "GetPc") == target.driverCalls.end());
    EXPECT_EQ(DuContext::Global().GetLocation(pc), 0);
    EXPECT_EQ(pc.address, 0x10u);
    target.stopped = false;
    EXPECT_FALSE(frame->IsValid());  // an outer frame is valid as its callee is
}

TEST_F(DuFrames, RealTargetStatusesAreMapped) {
    // Zone 3 marks the variable, so a failed call that wrote to it would be noticed.
    DcLocation pc(3, 3);
    target.driverStatus = -2;
    EXPECT_EQ(DuContext::Global().GetLocation(pc), -1);
    EXPECT_EQ(pc.zone, 3u);  // written only on success
    target.driverStatus = -4;
    std::uint8_t byte = 0;
    EXPECT_EQ(DuContext::Global().Write(DcLocation(1, 0), 1, &byte, nullptr), -1);
    // The two failures leave broadcasts 13 and 19, in that order, and the failed write is not
    // announced as a memory change.
    EXPECT_EQ(target.broadcasts, (std::vector<int>{13, 19}));
    EXPECT_EQ(target.memoryChanges, 0);
    // The fake keeps returning the set status, so it has to go back to 0 before the next call can
    // succeed.
    target.driverStatus = 0;
    EXPECT_EQ(DuContext::Global().SetLocation(DcLocation(1, 0x20)), 0);
    EXPECT_EQ(target.pc.address, 0x20u);
}

TEST_F(DuFrames, GlobalContextsShareTheirParts) {
    DuContext& global = DuContext::Global();
    EXPECT_TRUE(DuContext::Stop() == global);
    EXPECT_TRUE(DuContext::Current() == global);
    EXPECT_FALSE(global.IsUnwound());

    // Two contexts over one remapper are equal whatever their step states.
    GeRcPtr<DuRemapper> outer(OuterFrame().Get());
    const DuContext a(outer), b(outer);
    EXPECT_TRUE(a == b);
    EXPECT_NE(a.StepState().Get(), b.StepState().Get());
    EXPECT_TRUE(a.IsUnwound());

    // Sets the current context along with the stop context; both then hold the very step state of
    // a, not a copy.
    SetStopContext(a);
    EXPECT_EQ(DuContext::Stop().StepState().Get(), a.StepState().Get());
    EXPECT_EQ(DuContext::Current().StepState().Get(), a.StepState().Get());
    // The analysis is collected through a and seen through Stop, then invalidated through Current
    // and again seen through Stop, because all three reach one step state object.
    a.StepState()->CollectAnalysis(a, *std::make_unique<DxStepState::Analysis>());
    EXPECT_FALSE(DuContext::Stop().StepState()->IsStale());
    DuContext::Current().InvalidateAnalysis();
    EXPECT_TRUE(DuContext::Stop().StepState()->IsStale());

    // Works in one direction only: choosing another current context does not move the stop
    // context.
    SetCurrentContext(global);
    EXPECT_TRUE(DuContext::Stop() == a);  // the stop frame is untouched
    EXPECT_TRUE(DuContext::Current() == global);
}

TEST_F(DuFrames, OutermostFrameHasNoCaller) {
    // The placeholder model has no call-frame information.
    const DuContext none = DuContext::Global().Caller();
    // A missing caller is a context without a remapper. It can still be queried and answers with
    // -1, false or null, so callers need not check it first.
    EXPECT_EQ(none.Remapper(), nullptr);
    std::uint8_t byte = 0;
    EXPECT_EQ(none.Read(DcLocation(1, 0), 1, &byte, nullptr), -1);  // no frame: nothing to read
    EXPECT_EQ(none.Read8(DcLocation(1, 0), 1, &byte, 8, nullptr), -1);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetFunction(), nullptr);
    DcLocation location;
    EXPECT_FALSE(DuContext::Global().FrameLocation(0, location));
    EXPECT_EQ(DuContext::Global().GetFunction(), nullptr);
}

TEST_F(DuFrames, StepStacks) {
    const DuContext& context = DuContext::Current();
    EXPECT_FALSE(context.HasSteps());
    // Even a null statement counts as a step: HasSteps looks at the stack, while TopStep returns
    // the empty holder that was pushed.
    context.PushStep(DuStatementPtr());
    EXPECT_TRUE(context.HasSteps());
    EXPECT_FALSE(context.TopStep());
    context.PopStep();
    EXPECT_FALSE(context.HasSteps());
}

}  // namespace
