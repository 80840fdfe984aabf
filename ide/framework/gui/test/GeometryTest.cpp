#include <gtest/gtest.h>

#include "ide/framework/gui/IfDockGeometry.h"

namespace {

TEST(IfDecideDrop, Kinds)
{
    // Two docked windows side by side at the bottom; the second is the dragged one.
    const std::vector<IfDropTarget> targets = {
        {{0, 500, 400, 700}, true, false, false},
        {{400, 500, 800, 700}, true, false, true},
    };
    struct Case {
        bool side;
        IfPoint p;
        bool whole;
        IfDropKind kind;
        int index;
    };
    const Case cases[] = {
        {false, {200, 600}, true, IfDropFloat, -1},
        {true, {200, 600}, true, IfDropIntoTabs, 0},
        {true, {20, 600}, true, IfDropDock, 0},     // outer tenth
        {true, {600, 600}, true, IfDropOntoItself, 1},
        {true, {600, 600}, false, IfDropOwnCentre, 1},
        {true, {790, 600}, false, IfDropDock, 1},
        {true, {900, 600}, true, IfDropDock, -1},  // no window under the pointer
    };
    for (const Case& c : cases) {
        int index = 99;
        EXPECT_EQ(IfDecideDrop(c.side, targets, c.p, c.whole, index), c.kind) << c.p.x;
        EXPECT_EQ(index, c.index) << c.p.x;
    }
}

TEST(IfDockHalf, HalfUnderThePointer)
{
    const IfRect target{0, 0, 400, 200};
    EXPECT_EQ(IfDockHalf(target, {100, 50}, true), (IfRect{0, 0, 200, 200}));
    EXPECT_EQ(IfDockHalf(target, {300, 50}, true), (IfRect{201, 0, 400, 200}));
    EXPECT_EQ(IfDockHalf(target, {100, 150}, false), (IfRect{0, 101, 400, 200}));
    // An empty top side receives a band reaching 20 pixels into it from its inner edge.
    EXPECT_EQ(IfSideBand(IfDockSide::Top, {0, 0, 800, 0}, 300, 150), (IfRect{0, -20, 800, 130}));
    EXPECT_EQ(IfSideBand(IfDockSide::Left, {0, 0, 0, 600}, 150, 300), (IfRect{-20, 0, 130, 600}));
}

std::vector<IfRowBar> Row(std::initializer_list<int> lengths)
{
    std::vector<IfRowBar> row;
    for (int l : lengths)
        row.push_back({l, 33, true, false, true});
    return row;
}

TEST(IfNegotiateSpace, SingleBarTakesTheRow)
{
    auto row = Row({200});
    row[0].keepSize = true;
    EXPECT_TRUE(IfNegotiateSpace(row, 0, 1000).sized);
    EXPECT_EQ(row[0].length - 2, 1000);  // bars overlap their neighbours (and the ends) by two pixels
    EXPECT_FALSE(row[0].keepSize);
}

TEST(IfNegotiateSpace, SharedAPixelAtATimeAndBreaksWhenTooNarrow)
{
    auto row = Row({200, 300});
    IfNegotiateSpace(row, 0, 600);
    // 600 available; bars overlap by 2: lengths sum to 600 + 2.
    EXPECT_EQ(row[0].length - 2 + row[1].length - 2, 600);
    EXPECT_EQ(row[0].length, 252);
    EXPECT_EQ(row[1].length, 352);

    row = Row({200, 300});
    row[0].keepSize = true;  // just shown: keeps its size while others can give
    IfNegotiateSpace(row, 0, 500);
    EXPECT_EQ(row[0].length, 200);
    EXPECT_EQ(row[1].length, 304);

    row = Row({100, 100, 100});
    IfNegotiation n = IfNegotiateSpace(row, 0, 70);
    EXPECT_TRUE(n.sized);
    EXPECT_EQ(n.breakBefore, 2);  // the third bar no longer fits: new row
    row = Row({100, 100, 100});
    n = IfNegotiateSpace(row, 2, 50);  // the second bar no longer fits, before this one
    EXPECT_FALSE(n.sized);
    EXPECT_EQ(n.breakBefore, 2);
    row = Row({100, 100});
    n = IfNegotiateSpace(row, 1, 40);
    EXPECT_EQ(row[1].length, 33);  // this bar is the one that no longer fits
}

TEST(IfSideTrack, NeverBelowMinimum)
{
    auto row = Row({200, 100, 50});
    int lower = 0, upper = 0;
    IfSideTrackLimits(row, 1, 200, lower, upper);
    EXPECT_EQ(lower, 200 - 167);
    EXPECT_EQ(upper, 200 + 67 + 17);
    IfSideTrackMove(row, 1, 80);  // the edge moves right: bar 0 grows, bars 1 and 2 give
    EXPECT_EQ(row[0].length, 280);
    EXPECT_EQ(row[1].length, 33);
    EXPECT_EQ(row[2].length, 37);
    IfSideTrackMove(row, 1, -1000);
    EXPECT_EQ(row[0].length, 33);
    EXPECT_EQ(row[1].length, 33 + 247);
}

}  // namespace
