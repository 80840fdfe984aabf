// Transfer lists: copy on write, offsets, validity flags, equality and composition.
#include <gtest/gtest.h>

#include "core/compiler_core/src/backend/backtrace/BtTransferList.h"
#include "core/compiler_core/src/backend/backtrace/test/BtTestSupport.h"

namespace {

using bttest::Names;

// Exercises BtTransferList in three steps: offsets and validity flags on a single list, equality
// of lists built in different orders, and composition of two lists run one after the other. Each
// test takes its cells from its own Names object and compares cell pointers directly.
TEST(BtTransferList, OffsetsFlagsAndCopies) {
    Names n;
    BtTransferList list;
    list.AddOffset(n.stack, 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.OffsetOf(n.stack), 0);
    list.AddOffset(n.stack, 1);
    EXPECT_FALSE(list.IsEmpty());
    // The sum is back at 1 - 1 = 0, and a cancelled offset must count as no entry at all.
    list.AddOffset(n.stack, -1);
    EXPECT_TRUE(list.IsEmpty());

    // Preset to true, so that the false seen below can only have been written by FrameValid.
    bool valid = true;
    EXPECT_FALSE(list.FrameValid(n.stack, valid));
    list.SetFrameValid(n.stack, false);
    ASSERT_TRUE(list.FrameValid(n.stack, valid));
    EXPECT_FALSE(valid);

    // Taken before the append: the copy must stay at 0 moves while the original grows to 1.
    const BtTransferList copy = list;
    list.Append({n.factory.ResourceCell(n.r1), n.factory.FrameCell(n.stack, -3, 8)});
    EXPECT_EQ(copy.MoveCount(), 0u);
    EXPECT_EQ(list.MoveCount(), 1u);
}

TEST(BtTransferList, EqualityIgnoresTheOrderOfMoves) {
    Names n;
    const BtValue* r0 = n.factory.ResourceCell(n.r0);
    const BtValue* r1 = n.factory.ResourceCell(n.r1);
    const BtValue* f = n.factory.FrameCell(n.stack, -3, 8);
    BtTransferList a, b, c;
    a.Append({r0, f});
    a.Append({r1, r0});
    b.Append({r1, r0});
    b.Append({r0, f});
    // The same number of moves as in a, but one move twice, so comparing counts alone would not be
    // enough.
    c.Append({r1, r0});
    c.Append({r1, r0});
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(c));
    b.AddOffset(n.stack, 1);
    EXPECT_FALSE(a.IsEqual(b));
}

TEST(BtTransferList, ComposeChainsMovesAndCancelsFlags) {
    Names n;
    const BtValue* r = n.factory.ResourceCell(n.r0);
    const BtValue* s = n.factory.ResourceCell(n.r1);
    const BtValue* f = n.factory.FrameCell(n.stack, -3, 8);
    BtTransferList save, restore, other;
    save.Append({r, f});
    save.AddOffset(n.stack, 1);
    save.SetFrameValid(n.stack, false);
    restore.Append({f, r});
    restore.AddOffset(n.stack, -1);
    restore.SetFrameValid(n.stack, true);
    other.Append({f, s});

    // r to f and f back to r is no move, the offsets sum to 0, and invalid followed by valid
    // leaves no flag.
    const BtTransferList back = BtTransferList::Compose(save, restore);
    EXPECT_TRUE(back.IsEmpty());
    // r to f followed by f to s collapses into the single move r to s; only the first list has an
    // offset, so 1 remains.
    const BtTransferList moved = BtTransferList::Compose(save, other);
    ASSERT_EQ(moved.MoveCount(), 1u);
    EXPECT_EQ(moved.GetMove(0).from, r);
    EXPECT_EQ(moved.GetMove(0).to, s);
    EXPECT_EQ(moved.OffsetOf(n.stack), 1);
    // A move of the first list the second does not continue stays; a value put into a cell
    // by the first list does not reach the result.
    BtTransferList put;
    put.Append({n.factory.CfaAddress(n.stack, 2), s});
    put.Append({r, f});
    const BtTransferList kept = BtTransferList::Compose(put, BtTransferList());
    ASSERT_EQ(kept.MoveCount(), 1u);
    EXPECT_EQ(kept.GetMove(0).from, r);
}

}  // namespace
