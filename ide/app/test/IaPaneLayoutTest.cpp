// The editor area's pane arithmetic and the reading of stored layouts.
#include <gtest/gtest.h>

#include "ide/app/IaPaneLayout.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

// Gives the tests an area 800 wide whose panes are added one by one, which leaves them with equal
// weights. One pane means Single mode, more mean Stacked.
IaPaneLayout Stacked(int panes, int height)
{
    IaPaneLayout layout;
    layout.SetMode(panes > 1 ? IaPaneLayout::Stacked : IaPaneLayout::Single);
    layout.SetArea({0, 0, 800, height});
    for (int i = 0; i < panes; ++i)
        layout.AddWeight();
    return layout;
}

TEST(IaPaneLayout, EqualSharesTheLastPaneTakingTheRest)
{
    const IaPaneLayout layout = Stacked(3, 1000);
    // Weights are parts of a million: 1000000 / 3 is 333333, so three of them fall one short of
    // the whole.
    for (const auto& w : layout.Weights())
        EXPECT_EQ(w, (IaPaneLayout::Weight{333333, 333333}));
    // 333333 of 1000 rounds down to 333 and 666666 to 666. The last pane runs to the area's edge
    // and so is 334 high.
    EXPECT_EQ(layout.PaneRect(0), (IaPaneLayout::Rect{0, 0, 800, 333}));
    EXPECT_EQ(layout.PaneRect(1), (IaPaneLayout::Rect{0, 333, 800, 666}));
    EXPECT_EQ(layout.PaneRect(2), (IaPaneLayout::Rect{0, 666, 800, 1000}));
    EXPECT_EQ(layout.PaneAt(10, 700), 2);
    // The bottom edge is outside the area: y = 1000 hits no pane, and the result is -1.
    EXPECT_EQ(layout.PaneAt(10, 1000), -1);
    IaPaneLayout fewer = layout;
    // Removing one shares the million out anew, 500000 for each pane left. It works on a copy, so
    // the layout above stays as it was.
    fewer.RemoveWeight();
    EXPECT_EQ(fewer.Weights(), (std::vector<IaPaneLayout::Weight>{{500000, 500000}, {500000, 500000}}));
}

TEST(IaPaneLayout, BoundaryMovesAndStaysInside)
{
    IaPaneLayout layout = Stacked(2, 1000);
    layout.MoveBoundary(0, 250);
    EXPECT_EQ(layout.PaneRect(0).bottom, 250);
    EXPECT_EQ(layout.PaneRect(1), (IaPaneLayout::Rect{0, 250, 800, 1000}));
    // A target far outside the area is limited, so that the pane being squeezed keeps some height.
    // The test leaves open how much.
    layout.MoveBoundary(0, -5000);
    EXPECT_GT(layout.PaneRect(0).Height(), 0);
    layout.MoveBoundary(0, 5000);
    EXPECT_GT(layout.PaneRect(1).Height(), 0);
}

TEST(IaPaneLayout, SavedLayoutReadsBack)
{
    IaPaneLayout layout = Stacked(2, 1000);
    layout.SetMode(IaPaneLayout::SideBySide);
    // Moves the boundary off the middle, so the weights compared below differ from the equal ones
    // a fresh layout would have.
    layout.MoveBoundary(0, 300);
    PxXmlTree tree;
    tree.CreateRoot("Editor");
    layout.Save(tree.Root());
    IaPaneLayout back;
    back.Restore(tree.Root(), 2);
    EXPECT_EQ(back.Mode(), IaPaneLayout::SideBySide);
    EXPECT_EQ(back.Weights(), layout.Weights());
}

// Stored layouts are outside input: whatever they hold, every pane gets a rectangle inside
// the area with room in it.
TEST(IaPaneLayout, OutsideInputKeepsPanesValid)
{
    struct Case {
        const char* xml;
        int panes;
    };
    // In order: an unknown mode, weights above a million in total, negative weights, a huge weight
    // with fewer entries than panes, text in place of a number with Y absent, no sizes, and an
    // empty root with no panes.
    const Case cases[] = {
        {"<E><SplitMode>7</SplitMode><Sizes><Pane><X>1</X><Y>1</Y></Pane></Sizes></E>", 1},
        {"<E><SplitMode>2</SplitMode><Sizes><Pane><X>900000</X><Y>900000</Y></Pane><Pane><X>900000</X><Y>900000</Y></Pane></Sizes></E>", 2},
        {"<E><SplitMode>2</SplitMode><Sizes><Pane><X>-5</X><Y>-5</Y></Pane><Pane><X>5</X><Y>5</Y></Pane></Sizes></E>", 2},
        {"<E><SplitMode>4</SplitMode><Sizes><Pane><X>2147483647</X><Y>1</Y></Pane></Sizes></E>", 3},
        {"<E><SplitMode>4</SplitMode><Sizes><Pane><X>abc</X></Pane></Sizes></E>", 2},
        {"<E><SplitMode>1</SplitMode></E>", 3},
        {"<E/>", 0},
    };
    for (const Case& c : cases) {
        PxXmlTree tree;
        ASSERT_TRUE(tree.Parse(c.xml)) << c.xml;
        IaPaneLayout layout;
        layout.SetArea({0, 0, 640, 480});
        // The caller's pane count wins over the stored one: the fourth case stores a single Pane
        // and still has to yield three.
        layout.Restore(tree.Root(), c.panes);
        ASSERT_EQ(layout.Count(), c.panes) << c.xml;
        int covered = 0;
        for (int i = 0; i < c.panes; ++i) {
            const IaPaneLayout::Rect r = layout.PaneRect(i);
            EXPECT_GT(r.Width(), 0) << c.xml;
            EXPECT_GT(r.Height(), 0) << c.xml;
            EXPECT_GE(r.left, 0);
            EXPECT_LE(r.right, 640);
            EXPECT_LE(r.bottom, 480);
            // Sizes are added along the direction of the split, so with several panes they must
            // come to exactly 640 or 480.
            covered += layout.Mode() == IaPaneLayout::SideBySide ? r.Width() : r.Height();
        }
        if (c.panes > 1) {
            EXPECT_EQ(covered, layout.Mode() == IaPaneLayout::SideBySide ? 640 : 480) << c.xml;
        }
    }
}

}  // namespace
