/*
 * Checks how the desktop layout and the preferred window positions are stored in XML and read
 * back. Sizes are kept as millionths of the client area, so a layout survives a change of window
 * size, and reading clamps them to usable values. Most tests build or parse a small tree, run one
 * function on it and look at the result or at the tree itself, since normalising and filtering
 * edit the tree in place. Window and factory names are judged by callbacks, which stand for what
 * the running program knows.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "ide/framework/gui/IfDesktopLayout.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

TEST(IfDesktopLayout, ProportionalSizes)
{
    struct Case {
        long long stored;
        int extent, minimum, size;
    };
    // The size is stored * extent / 1000000, held between the minimum and the extent: 333333 of
    // 1000 gives 333, while 10 of 1000 gives 0 and is raised to 33. With no extent the minimum
    // wins.
    const Case cases[] = {
        {250000, 1000, 33, 250},
        {333333, 1000, 33, 333},
        {1000000, 768, 32, 768},
        {2000000000, 1000, 33, 1000},  // more than the whole client area
        {-5, 1000, 33, 33},             // negative
        {10, 1000, 33, 33},             // below the bar's minimum
        {500000, 0, 32, 32},            // no client area
    };
    for (const Case& c : cases)
        EXPECT_EQ(IfStoredToSize(c.stored, c.extent, c.minimum), c.size) << c.stored;
    EXPECT_EQ(IfSizeToStored(250, 1000), 250000);
    EXPECT_EQ(IfSizeToStored(1, 3), 333333);
    // Two thirds is 666666.67 millionths, so storing rounds to the nearest value instead of
    // cutting off.
    EXPECT_EQ(IfSizeToStored(2, 3), 666667);
}

TEST(IfDesktopLayout, UniqueNames)
{
    std::set<std::string> used = {"Wnd0", "Wnd2"};
    EXPECT_EQ(IfUniqueWindowName(used), "Wnd1");
    // Fills every name from Wnd0 to Wnd4095. The search ends at Wnd4095 and answers it although it
    // is taken, so a result is not proof of a free name.
    for (int n = 0; n <= 4094; ++n)
        used.insert("Wnd" + std::to_string(n));
    used.insert("Wnd4095");
    EXPECT_EQ(IfUniqueWindowName(used), "Wnd4095");
}

// One docked window and one toolbar in two rows on the left, an empty bottom side and a floating
// window. The four bar sizes are horzCX, horzCY, vertCX and vertCY, and the tests below rely on
// that order.
IfLayoutPositions SampleLayout()
{
    IfLayoutPositions layout;
    IfLayoutSide left{IfDockSide::Left, {}};
    IfLayoutBar a;
    a.name = "Wnd0";
    a.sizes = {400, 120, 250, 300};
    IfLayoutBar tb;
    tb.toolbar = true;
    tb.toolbarKey = "editor1";
    left.rows.push_back({{a}});
    left.rows.push_back({{tb}});
    layout.sides.push_back(left);
    layout.sides.push_back({IfDockSide::Bottom, {}});
    IfLayoutFloat f;
    f.name = "Wnd1";
    f.hasRect = true;
    f.floatX = 30;
    f.floatY = 40;
    f.floatWidth = 300;
    f.floatHeight = 200;
    layout.floats.push_back(f);
    return layout;
}

TEST(IfDesktopLayout, WrittenPositionsReadBackToTheSameRowsAndSizes)
{
    PxXmlTree tree("Desktop");
    IfWriteLayoutPositions(tree.Root(), SampleLayout(), 1000, 800);
    // The stored form as other readers see it.
    PxXmlNode rect = tree.Root().FirstChild("Positions").FirstChild("Left").FirstChild("Row0").FirstChild("Sizes").FirstChild("Wnd0").FirstChild("Rect");
    int stored = 0;
    // Widths are stored against the client width and heights against its height: 400 of 1000 is
    // 400000, and 300 of 800 is 375000.
    ASSERT_TRUE(rect.GetValue("sizeHorzCX", stored));
    EXPECT_EQ(stored, 400000);
    ASSERT_TRUE(rect.GetValue("sizeVertCY", stored));
    EXPECT_EQ(stored, 375000);
    // A side without rows is still written with an empty Row0. Reading drops that row but keeps
    // the side, hence two sides and no rows in the second one below.
    EXPECT_TRUE(tree.Root().FirstChild("Positions").FirstChild("Bottom").FirstChild("Row0").FirstChild("Sizes"));
    std::string key;
    // A toolbar is identified by its key value, so the entry is taken here without naming its
    // element.
    EXPECT_TRUE(tree.Root().FirstChild("Positions").FirstChild("Left").FirstChild("Row1").FirstChild("Sizes").FirstChild().GetValue("key", key));
    EXPECT_EQ(key, "editor1");

    auto known = [](const std::string& n) { return n == "Wnd0" || n == "Wnd1"; };
    auto toolbars = [](const std::string& k) { return k == "editor1"; };
    IfLayoutPositions read = IfReadLayoutPositions(tree.Root(), 1000, 800, known, toolbars);
    ASSERT_EQ(read.sides.size(), 2u);
    EXPECT_EQ(read.sides[0].side, IfDockSide::Left);
    ASSERT_EQ(read.sides[0].rows.size(), 2u);
    EXPECT_EQ(read.sides[0].rows[0].bars[0].name, "Wnd0");
    EXPECT_EQ(read.sides[0].rows[0].bars[0].sizes, (IfBarSizes{400, 120, 250, 300}));
    EXPECT_TRUE(read.sides[0].rows[1].bars[0].toolbar);
    EXPECT_TRUE(read.sides[1].rows.empty());
    ASSERT_EQ(read.floats.size(), 1u);
    EXPECT_EQ(read.floats[0].floatWidth, 300);

    // A module not loaded: its toolbar and a window nobody knows are skipped, the row stays.
    read = IfReadLayoutPositions(tree.Root(), 1000, 800, [](const std::string& n) { return n == "Wnd0"; },
                                 [](const std::string&) { return false; });
    // Row1 held nothing but the refused toolbar and goes with it; what remains is Row0 with Wnd0.
    EXPECT_EQ(read.sides[0].rows.size(), 1u);
    EXPECT_TRUE(read.floats.empty());
}

TEST(IfDesktopLayout, HostileValuesAreClamped)
{
    PxXmlTree tree;
    ASSERT_TRUE(tree.Parse(R"(<Desktop><Positions>
      <Nowhere><Row0><Sizes><Wnd0/></Sizes></Row0></Nowhere>
      <Top><Row0><Sizes><Wnd0><Rect><sizeHorzCX>99999999999</sizeHorzCX><sizeHorzCY>-400</sizeHorzCY>
        <sizeVertCX>abc</sizeVertCX></Rect></Wnd0></Sizes></Row0><Row1/></Top>
      <Float><Sizes><Wnd1><Rect><FloatX>-2147483648</FloatX><FloatWidth>-9</FloatWidth></Rect></Wnd1></Sizes></Float>
    </Positions></Desktop>)"));
    // Accepts every name, so whatever is missing from the result was dropped for its place or its
    // values.
    auto all = [](const std::string&) { return true; };
    IfLayoutPositions read = IfReadLayoutPositions(tree.Root(), 800, 600, all, all);
    // The unknown side Nowhere is ignored, and the empty Row1 under Top leaves no row behind.
    ASSERT_EQ(read.sides.size(), 1u);
    ASSERT_EQ(read.sides[0].rows.size(), 1u);
    const IfBarSizes& sizes = read.sides[0].rows[0].bars[0].sizes;
    EXPECT_EQ(sizes.horzCX, 800);
    EXPECT_EQ(sizes.horzCY, kIfMinHorzCY);
    EXPECT_EQ(sizes.vertCX, 200);  // unreadable: the bar's default
    ASSERT_EQ(read.floats.size(), 1u);
    EXPECT_EQ(read.floats[0].floatWidth, kIfMinFloatCX);
    // The smallest 32-bit integer is pulled in above -2097152, which leaves room for later
    // arithmetic on the coordinate.
    EXPECT_GT(read.floats[0].floatX, -(1 << 21));
}

TEST(IfDesktopLayout, NormalisingRenamesTakenNamesAndDropsWhatCannotBeShown)
{
    PxXmlTree tree;
    ASSERT_TRUE(tree.Parse(R"(<Desktop>
      <Windows>
        <Wnd0><Tabs><Tab><Factory>Build</Factory></Tab></Tabs></Wnd0>
        <Wnd1><Tabs><Tab><Factory>Memory</Factory></Tab></Tabs></Wnd1>
        <Wnd2/>
        <Wnd3><Tabs><Tab><Factory>Orphan</Factory></Tab></Tabs></Wnd3>
      </Windows>
      <Positions><Bottom><Row0><Sizes><Wnd1><Rect/></Wnd1><Wnd0><Rect/></Wnd0></Sizes></Row0></Bottom></Positions>
    </Desktop>)"));
    // Names already in use by windows outside this tree. Normalising must avoid them and adds the
    // names it settles on, so the same set can serve for the next tree.
    std::set<std::string> used = {"Wnd1"};
    IfNormaliseWindows(tree.Root(), used);
    std::vector<std::string> windows, entries;
    for (PxXmlNode w = tree.Root().FirstChild("Windows").FirstChild(); w; w = w.NextSibling())
        windows.push_back(w.Name());
    for (PxXmlNode e = tree.Root().FirstChild("Positions").FirstChild("Bottom").FirstChild("Row0").FirstChild("Sizes").FirstChild(); e; e = e.NextSibling())
        entries.push_back(e.Name());
    // Wnd1 was taken: it becomes Wnd2 (the first free name) and moves to the end of both
    // lists; Wnd2 had no content and Wnd3 no place, so both went.
    EXPECT_EQ(windows, (std::vector<std::string>{"Wnd0", "Wnd2"}));
    EXPECT_EQ(entries, (std::vector<std::string>{"Wnd0", "Wnd2"}));
    std::string factory;
    // The content has to move along with the name: Memory was stored under Wnd1.
    tree.Root().FirstChild("Windows").FirstChild("Wnd2").FirstChild("Tabs").FirstChild("Tab").GetValue("Factory", factory);
    EXPECT_EQ(factory, "Memory");
    EXPECT_TRUE(used.count("Wnd0") && used.count("Wnd2"));
}

TEST(IfDesktopLayout, TabsOfUnknownFactoriesAreDropped)
{
    PxXmlTree tree;
    ASSERT_TRUE(tree.Parse(R"(<Desktop><Windows>
      <Wnd0><SelectedTab>1</SelectedTab><Tabs><Tab><Factory>Gone</Factory></Tab><Tab><Factory>Build</Factory></Tab></Tabs></Wnd0>
      <Wnd1><Tabs><Tab><Factory>Gone</Factory></Tab></Tabs></Wnd1>
    </Windows></Desktop>)"));
    // Dropping the tab Gone leaves Wnd0 with Build alone, so the stored selection 1 would point
    // past the end and is rewritten to 0. Wnd1 loses its one tab, is not returned and has nothing
    // left beneath it.
    auto wanted = IfWantedWindows(tree.Root(), [](const std::string& f) { return f == "Build"; });
    ASSERT_EQ(wanted.size(), 1u);
    EXPECT_EQ(wanted[0].Name(), "Wnd0");
    int selected = -1;
    wanted[0].GetValue("SelectedTab", selected);
    EXPECT_EQ(selected, 0);
    EXPECT_FALSE(tree.Root().FirstChild("Windows").FirstChild("Wnd1").FirstChild());
}

TEST(IfDesktopLayout, DamagedFileGivesTheDefaultLayout)
{
    const std::string path = std::string(ZT_TEST_BINARY_DIR) + "/damaged-layout.xml";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before it is loaded.
    std::ofstream(path) << "<Desktop><Windows><Wnd0>";
    PxXmlTree tree;
    PxXmlNode desktop = IfLoadDesktopFile(path, tree);
    ASSERT_TRUE(desktop);
    EXPECT_EQ(desktop.Name(), "Desktop");
    EXPECT_FALSE(desktop.FirstChild());
    std::remove(path.c_str());
    PxXmlTree missing;
    EXPECT_TRUE(IfLoadDesktopFile("/nonexistent/layout.xml", missing));
}

TEST(IfPreferedPosition, StoredAndReadBack)
{
    PxXmlTree tree("Static");
    IfPreferedPos position = IfPosTop;
    std::list<std::string> partners;
    IfPoint point{7, 7};
    // Without an entry the answer is false and the caller's point keeps its value, so defaults can
    // be set beforehand.
    EXPECT_FALSE(IfReadPreferedPosition(tree.Root(), "Build", position, partners, point));
    EXPECT_EQ(point, (IfPoint{7, 7}));

    IfWritePreferedPosition(tree.Root(), "Build", IfPosFloating, {"Find", "Debug Log"}, {120, 80});
    ASSERT_TRUE(IfReadPreferedPosition(tree.Root(), "Build", position, partners, point));
    EXPECT_EQ(position, IfPosFloating);
    EXPECT_EQ(partners, (std::list<std::string>{"Find", "Debug Log"}));
    EXPECT_EQ(point, (IfPoint{120, 80}));

    // Each of these stored numbers is read as IfPosLeft and still counts as a successful read.
    for (int stored : {1, 5, -1, 99}) {
        tree.Root().FirstChild("Build").FirstChild("PreferedWindows").SetValue("Position", stored);
        partners.clear();
        ASSERT_TRUE(IfReadPreferedPosition(tree.Root(), "Build", position, partners, point));
        EXPECT_EQ(position, IfPosLeft) << stored;
    }
    // Writing over an existing entry replaces it: the two partners stored earlier must not come
    // back.
    IfWritePreferedPosition(tree.Root(), "Build", IfPosBottom, {}, {});
    partners.clear();
    ASSERT_TRUE(IfReadPreferedPosition(tree.Root(), "Build", position, partners, point));
    EXPECT_TRUE(partners.empty());
    EXPECT_EQ(position, IfPosBottom);
}

}  // namespace
