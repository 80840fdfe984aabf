/*
 * Tests for how a frame is laid out in bytes and for the bookkeeping of a run-time stack. A layout
 * is constructed from a location table and an argument layout, then bytes are reserved, the frame
 * pointer and CFA points are marked, and ComputeOffsets has to run before a location is asked for
 * its offset. The stack tests push sized elements, each with a kind, and compare the sums with
 * what the attached usage object has counted.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/compiler_core/src/backend/forest/BeArgumentLayout.h"
#include "core/compiler_core/src/backend/forest/BeStack.h"
#include "core/compiler_core/src/backend/forest/CgFrameLayout.h"
#include "core/compiler_core/src/backend/forest/CgLocationTable.h"
#include "core/compiler_core/src/backend/forest/CgFunctionArgument.h"
#include "core/compiler_core/src/backend/forest/test/ForestTestSupport.h"
#include "core/compiler_core/src/backend/test/FakeTypeServices.h"

namespace {

using betest::FakeTypeServices;

// An empty frame without parameters or arguments. Members are built in the order written, so types
// must stay ahead of table, which is constructed from it.
struct Frame {
    FakeTypeServices types;
    CgLocationTable table{types, 0, true, false};
    BeArgLayoutConcrete arguments{{}, false, -1};
};

TEST(CgFrameLayout, AreasGrowDownwardOrUpward) {
    struct Case {
        int direction;
        std::int32_t first, second;
    };
    // Downward, each call returns the new lower end: 0 - 4 = -4, then -4 - 2 = -6. Upward, it
    // returns the end before the call: 0, then 4.
    for (const Case& c : {Case{CgFrameArea::kDownward, -4, -6}, Case{CgFrameArea::kUpward, 0, 4}}) {
        Frame f;
        CgFrameLayout layout(f.table, f.arguments, c.direction, false, 0, true);
        EXPECT_EQ(layout.Allocate(4), c.first);
        EXPECT_EQ(layout.Allocate(2), c.second);
        EXPECT_EQ(layout.Size(), 6);
        EXPECT_EQ(layout.Align(4), 2) << "6 rounds up to 8";
        EXPECT_EQ(layout.Align(4), 0) << "8 is aligned";
    }
}

TEST(CgFrameLayout, OffsetsAreExpressedFromTheFramePointerAndTheCfa) {
    Frame f;
    CgFrameLayout layout(f.table, f.arguments, CgFrameArea::kDownward, false, 0, true);
    CgFrameLocation parameter(f.types.sint, nullptr, 0);
    layout.Allocate(2);
    // A reference point is the allocation position at the time of the call. Going down, the frame
    // pointer is set after 2 bytes, at -2, and the CFA after 2 + 2 + 2 bytes, at -6, so offset 0
    // lies 2 above the one and 6 above the other.
    layout.SetFramePointerOffset();
    layout.PlaceParameter(&parameter, 2, 0);
    layout.Allocate(2);
    layout.SetCfaOffset();
    layout.ComputeOffsets();
    int fromFramePointer = 0, fromCfa = 0;
    // The argument area sits at offset 0.
    f.table.ArgumentArea()->FrameWord1(fromFramePointer);
    f.table.ArgumentArea()->FrameWord2(fromCfa);
    EXPECT_EQ(fromFramePointer, 2);
    EXPECT_EQ(fromCfa, 6);
}

TEST(CgFrameLayout, ComputingOffsetsWithoutReferencePointsFails) {
    CheckCapture capture;
    Frame f;
    CgFrameLayout layout(f.table, f.arguments, CgFrameArea::kDownward, false, 0, true);
    layout.ComputeOffsets();
    EXPECT_TRUE(CheckCapture::Saw("CgFrameLayout::ComputeOffsets - frame pointer offset not set"));
}

TEST(CgFrameLayout, StackArgumentsAndLocalsGetTheirOwnSlots) {
    FakeTypeServices types;
    int a = 0, b = 0, x = 0, y = 0;
    CgLocationTable table(types, 2, true, false);
    CgFunctionArgument first(types.sint), second(types.slong);
    first.SetMemory(nullptr, 0);
    second.SetMemory(nullptr, 0);
    BeArgLayoutConcrete arguments({&first, &second}, false, -1);
    arguments.SetSlotSize(0, 2);
    arguments.SetSlotSize(1, 4);
    CgVariableLocation* pa = table.ParameterLocation(types.sint, &a, 0, first, 0);
    CgVariableLocation* pb = table.ParameterLocation(types.slong, &b, 1, second, 0);
    CgVariableLocation* lx = table.MemoryLocation(types.schar, &x, 0);
    CgVariableLocation* ly = table.MemoryLocation(types.slong, &y, 0);
    // The locations are in the table before the layout is constructed, and Size() is already 6,
    // which is 2 + 4 for the two arguments, before a local is allocated.
    CgFrameLayout layout(table, arguments, CgFrameArea::kUpward, false, 0, true);
    EXPECT_EQ(layout.Size(), 6) << "both stack arguments are placed";
    EXPECT_EQ(layout.AllocateLocals(1, 1), 5) << "one slot per local";
    // Both points are set after 6 + 5 = 11 bytes. The second argument starts at 0, the first at 4,
    // x at 6 and y at 7; less 11, this gives -11, -7, -5 and -4.
    layout.SetFramePointerOffset();
    layout.SetCfaOffset();
    layout.ComputeOffsets();
    int word = 0;
    // Arguments are placed from the last to the first, upward.
    pb->FrameWord1(word);
    EXPECT_EQ(word, -11);
    pa->FrameWord1(word);
    EXPECT_EQ(word, -7);
    lx->FrameWord1(word);
    EXPECT_EQ(word, -5);
    ly->FrameWord1(word);
    EXPECT_EQ(word, -4);
}

TEST(CgFrameLayout, LocalsOfBlocksThatNeverRunAtOnceShareBytes) {
    FakeTypeServices types;
    int a = 0, b = 0, c = 0, x = 0;
    CgLocationTable table(types, 0, true, false);
    BeArgLayoutConcrete arguments({}, false, -1);
    CgVariableLocation* la = table.MemoryLocation(types.slong, &a, 0);
    CgVariableLocation* lx = table.MemoryLocation(types.schar, &x, 0);
    CgVariableLocation* lb = table.MemoryLocation(types.slong, &b, 0);
    CgVariableLocation* lc = table.MemoryLocation(types.slong, &c, 0);
    // The lifetimes of a and b do not meet, c spans both, and x has none. The size is therefore 4
    // for a and b together, 4 for c and 1 for x.
    la->AsFrame()->SetLifetime(1, 2);
    lb->AsFrame()->SetLifetime(3, 4);
    lc->AsFrame()->SetLifetime(0, 9);
    CgFrameLayout layout(table, arguments, CgFrameArea::kDownward, false, 1, true);
    EXPECT_EQ(layout.AllocateLocals(1, 0), 9) << "a and b share; x and c, whose lifetimes meet theirs, do not";
    // The position is now the lower end, -9, so offsets from the frame pointer count up from 0: x
    // takes byte 0, a and b bytes 1 to 4, c bytes 5 to 8.
    layout.SetFramePointerOffset();
    layout.SetCfaOffset();
    layout.ComputeOffsets();
    int wa = 0, wb = 0, wc = 0, wx = 0;
    la->FrameWord1(wa);
    lb->FrameWord1(wb);
    lc->FrameWord1(wc);
    lx->FrameWord1(wx);
    EXPECT_EQ(wx, 0) << "a local without lifetime comes first";
    EXPECT_EQ(wa, 1);
    EXPECT_EQ(wb, 1);
    EXPECT_EQ(wc, 5);
}

TEST(BeStack, ElementsArePushedPoppedAndReleased) {
    BeStackKey key(1);
    BeStackUsage usage(&key);
    BeStack stack(&usage);
    stack.Enter(10);
    // Push takes the kind, then the size; kind 0 is anonymous. The two on top give 3 + 1 = 4, down
    // to and including kind 1 it is 6, and with the 10 from Enter the usage stands at 16.
    stack.Push(1, 2);
    stack.Push(0, 3);
    BeStack::Iterator top = stack.Push(0, 1);
    EXPECT_EQ(stack.SizeOfAnonymous(), 4);
    EXPECT_EQ(stack.SizeToElement(1), 6);
    EXPECT_EQ(stack.OffsetToElement(top), 0);
    EXPECT_EQ(usage.Current(1), 16u);
    EXPECT_EQ(stack.PopToElement(1), 6);
    EXPECT_EQ(stack.Count(), 0);
    // The maximum survives the pops: 16 - 10 = 6.
    EXPECT_EQ(usage.Maximum(1) - usage.Entry(1), 6u);
    EXPECT_EQ(stack.Total(), 0);

    stack.Push(2, 1);
    stack.Push(3, 1);
    stack.ReleaseToElement(7);
    EXPECT_EQ(stack.PopAnonymous(), 2) << "a kind not on the stack makes every element anonymous";
    stack.Leave();
}

TEST(BeStack, MisuseIsReported) {
    CheckCapture capture;
    BeStackKey key(0);
    BeStackUsage usage(&key);
    BeStack stack(&usage);
    // The test goes on after each reported misuse, so every case starts from the stack that the
    // one before left behind.
    stack.Pop();
    EXPECT_TRUE(CheckCapture::Saw("Trying to pop too much"));
    stack.Push(1, 2);
    stack.SizeToElement(4);
    EXPECT_TRUE(CheckCapture::Saw("BeStack - SizeToElement - ran out of stack before finding the elem"));
    stack.Enter(0);
    EXPECT_TRUE(CheckCapture::Saw("BeStack - Enter - Stack not empty"));
    // Takes off the element from Push(1, 2), whose presence made Enter complain, so the stack ends
    // empty.
    stack.Pop();
}

}  // namespace
