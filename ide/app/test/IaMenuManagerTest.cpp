// The IDE's menu manager over menu models: the section tree of the main menu, parts inserted
// at their entry points in registration order, separators that frame groups of entry points,
// global ids and the IDE's shortcut texts, parts that wait for their entry point.
#include <gtest/gtest.h>

#include <regex>

#include "ide/app/IaMenuManager.h"
#include "ide/framework/gui/IfDynamicCmd.h"

namespace {

// Supplies no strings and a fixed file name. What the tests use is the address of its one
// instance: menus 301 to 303 are registered under it, parts name it as their module, and
// IfDynamicCmdModule must return it for a dynamic id.
struct NamedModule : ResInstance {
    std::optional<std::string_view> FindString(unsigned) const override { return std::nullopt; }
    std::optional<std::string> ModuleFileName() const override { return std::string("/opt/zt/bin/Mod.dll"); }
};
const NamedModule gModule;

using E = IfMenuItem;

// The shape of a menu: item texts, "|" for separators, pop-ups in parentheses.
std::string Shape(const std::vector<IfMenuItem>& items)
{
    // Nothing is written between items, so "M(sx)top" is a pop-up M holding s and x, followed by
    // top. An empty pop-up still shows its parentheses.
    std::string shape;
    for (const IfMenuItem& item : items)
        shape += item.kind == E::Kind::Separator ? "|"
                 : item.kind == E::Kind::Popup   ? item.text + "(" + Shape(item.items) + ")"
                                                 : item.text;
    return shape;
}

// Registers the module's menus before each test and removes them afterwards. Managers and parts
// are locals of the test bodies, so they are gone before TearDown takes the menus away.
class IaMenuManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        IfGuiResources::AddMenu(&gModule, IfResourceKey(uint32_t{301}),
                                {{E::Command("a1", 0xD601), E::Command("a2", 0xD602)}});
        // b2 brings a key text of its own after the tab. The shapes expected below show a bare b2,
        // also in tests that set no key text function.
        IfGuiResources::AddMenu(
            &gModule, IfResourceKey(uint32_t{302}),
            {{E::Command("b1", 0xD603), E::Command("b2\tCtrl+Q", 0xD604), E::Command("b3", 0xD605)}});
        // Ends in a separator that belongs to the part itself, so it comes and goes with the part
        // and not with the entry point's brackets.
        IfGuiResources::AddMenu(&gModule, IfResourceKey(uint32_t{303}),
                                {{E::Popup("p", {E::Command("c1", 0xD606)}), E::Separator()}});
    }
    void TearDown() override { IfGuiResources::RemoveModule(&gModule); }
};

TEST_F(IaMenuManagerTest, EntryPointTexts)
{
    // kind adds 1 for an opening bracket and 2 for a closing one, so "[$A$]" gives 3. A trailing
    // "-" sets continues and leaves kind alone: "[$A$-" is kind 1, continued.
    struct Case {
        const char* text;
        bool entry;
        const char* name;
        int kind;
        bool continues;
    };
    // The refused texts have something after the closing mark, no marks at all, a bracket inside
    // the name, a key text, or an empty name.
    const Case cases[] = {
        {"$A$", true, "A", 0, false},     {"[$A$", true, "A", 1, false},    {"$A$]", true, "A", 2, false},
        {"[$A$]", true, "A", 3, false},   {"[$A$-", true, "A", 1, true},    {"$A$-", true, "A", 0, true},
        {"$A$x", false, "", 0, false},    {"IP_MAIN", false, "", 0, false}, {"[$A[$", false, "", 0, false},
        {"$A$\tF5", false, "", 0, false}, {"$$", false, "", 0, false}};
    for (const Case& c : cases) {
        IaMenuManager::EntryText entry;
        ASSERT_EQ(IaMenuManager::ParseEntryPointText(c.text, entry), c.entry) << c.text;
        // For a refused text only the return value counts; what is left in entry is not compared.
        if (!c.entry)
            continue;
        EXPECT_EQ(entry.name, c.name) << c.text;
        EXPECT_EQ(entry.kind, c.kind) << c.text;
        EXPECT_EQ(entry.continues, c.continues) << c.text;
    }
}

TEST_F(IaMenuManagerTest, ScanBuildsTheSectionTreeAndRemovesThePlaceholders)
{
    IaMenuManager manager;
    IfMenuPartImpl a(&gModule, "A", 301u);  // waits: there is no tree yet
    // "$B$" is given as an ordinary command with id 0 and still becomes an entry point: the text
    // decides. "$C$x" does not parse as one and stays a visible item.
    manager.BuildSections({{E::Popup("M", {E::Command("s", 0x8001), E::EntryPoint("[$A$-"), E::Command("$B$", 0),
                                           E::Command("x", 0x8002), E::Command("$C$x", 0x8003)}),
                            E::Command("top", 0x8004)}});
    EXPECT_EQ(Shape(manager.Bar().items), "M(sx$C$x)top");
    // The menus' addresses aside.
    const std::string dump = std::regex_replace(manager.Dump(), std::regex("IaSubMenuPart [0-9a-f]+"), "IaSubMenuPart");
    // Section numbers count items: s alone gives 1, x and "$C$x" give 2. The separator's [0 2]
    // fits no entry point before it and two after it, since the "-" carries A's separator on to B.
    // The part made before the scan already hangs under A, hidden.
    EXPECT_EQ(dump, "IaSubMenuPart\n"
                    "  IaSubMenuPart\n"
                    "    IaStaticSection 1\n"
                    "    IaEntrypointSeparator [0 2]\n"
                    "    IaEntryPoint A\n"
                    "      TyInsertedMenuPart Hidden 1\n"
                    "    IaEntryPoint B\n"
                    "    IaStaticSection 2\n"
                    "  IaStaticSection 1\n");
    // Releasing drops the tree only. The menu items themselves stay, as
    // AfterReleaseNothingChangesTheMenus shows.
    manager.ReleaseSections();
    EXPECT_EQ(manager.Root(), nullptr);
    EXPECT_EQ(manager.Dump(), "");
}

TEST_F(IaMenuManagerTest, ASeparatorContinuedToTheNextEntryPointShowsWhileEitherHasItems)
{
    IaMenuManager manager;
    manager.BuildSections({{E::Popup(
        "M", {E::Command("s", 0x8001), E::EntryPoint("[$A$-"), E::EntryPoint("$B$"), E::Command("x", 0x8002)})}});
    // The tree exists by now, so the parts find their entry points at once, but they add no items
    // until Show.
    IfMenuPartImpl a(&gModule, "A", 301u), b(&gModule, "B", 302u);
    EXPECT_EQ(Shape(manager.Bar().items), "M(sx)");
    b.Show();
    EXPECT_EQ(b.GetState(), IfMenuPartImpl::Shown);
    // The bracket stands in A's text, yet B alone brings the separator, because both entry points
    // share it.
    EXPECT_EQ(Shape(manager.Bar().items), "M(s|b1b2b3x)");
    a.Show();
    EXPECT_EQ(Shape(manager.Bar().items), "M(s|a1a2b1b2b3x)");
    a.Hide();
    EXPECT_EQ(Shape(manager.Bar().items), "M(s|b1b2b3x)");
    b.Hide();
    EXPECT_EQ(Shape(manager.Bar().items), "M(sx)");
}

TEST_F(IaMenuManagerTest, OneSeparatorBetweenAClosingAndAnOpeningEntryPoint)
{
    IaMenuManager manager;
    // A's closing bracket and B's opening one meet at the same place and become one separator,
    // with one entry point on either side: [1 1].
    manager.BuildSections({{E::Popup("M", {E::EntryPoint("$A$]"), E::EntryPoint("[$B$"), E::Command("x", 0x8002)})}});
    EXPECT_NE(manager.Dump().find("IaEntrypointSeparator [1 1]"), std::string::npos);
    IfMenuPartImpl a(&gModule, "A", 301u), b(&gModule, "B", 302u);
    b.Show();
    // The separator appears even with nothing above it in the menu; it depends on the entry
    // points' items, not on its neighbours.
    EXPECT_EQ(Shape(manager.Bar().items), "M(|b1b2b3x)");
    a.Show();
    EXPECT_EQ(Shape(manager.Bar().items), "M(a1a2|b1b2b3x)");
    b.Hide();
    EXPECT_EQ(Shape(manager.Bar().items), "M(a1a2|x)");
    a.Hide();
    EXPECT_EQ(Shape(manager.Bar().items), "M(x)");
}

TEST_F(IaMenuManagerTest, PartsOfOneEntryPointFollowEachOtherWithGlobalIdsAndTheIdesKeys)
{
    IaMenuManager manager;
    // before must rise once for each Show, while changes only has a lower bound, so extra
    // notifications are allowed.
    int before = 0, changes = 0;
    manager.SetBeforeShow([&] { ++before; });
    manager.changed = [&] { ++changes; };
    // The module's own key text (Ctrl+Q) gives way to the IDE's binding, or to none.
    manager.SetKeyText([](uint32_t id) {
        // Inserted commands carry global ids, so the id is mapped back to the module's own number
        // before it is compared. The check for a dynamic id comes first and keeps other ids out of
        // the mapping.
        return IfIsDynamicCommandID(id) && IfDynamicCmd2ModuleLocal(id) == 0xD603 ? std::string("Alt+F3")
                                                                                  : std::string();
    });
    manager.BuildSections(
        {{E::Popup("F", {E::Command("f", 0x8001)}), E::Popup("M", {E::EntryPoint("$A$"), E::Command("x", 0x8002)})}});
    IfMenuPartImpl a(&gModule, "A", 301u), b(&gModule, "A", 302u);
    a.Show();
    b.Show();
    EXPECT_EQ(before, 2);
    EXPECT_GE(changes, 2);
    // This reference is used only until a.Hide() changes the menu; after that the items are
    // fetched from the bar again.
    const auto& items = manager.Bar().items[1].items;
    EXPECT_EQ(Shape(items), "a1a2b1\tAlt+F3b2b3x");
    EXPECT_EQ(items[2].text, "b1\tAlt+F3");
    EXPECT_EQ(items[3].text, "b2");
    ASSERT_TRUE(IfIsDynamicCommandID(items[3].id));
    EXPECT_EQ(IfDynamicCmdModule(items[3].id), &gModule);
    EXPECT_EQ(IfDynamicCmd2ModuleLocal(items[3].id), 0xD604u);
    // The id is kept by value, since b2 moves from index 3 to index 1 when A's two items go, and
    // its id has to stay valid through that move.
    const uint32_t b2 = items[3].id;
    a.Hide();
    EXPECT_EQ(Shape(manager.Bar().items[1].items), "b1\tAlt+F3b2b3x") << "B's items move up by two";
    EXPECT_TRUE(IfIsDynamicCommandID(b2));
    // Hiding is enough to free the ids: b still exists when the next line finds no module for its
    // old id.
    b.Hide();
    EXPECT_EQ(IfDynamicCmdModule(b2), nullptr) << "the id went back to the pool";
    EXPECT_EQ(Shape(manager.Bar().items), "F(f)M(x)");
}

TEST_F(IaMenuManagerTest, PartsRegisteredBeforeTheScanKeepTheirOrderAndTheirShowRequests)
{
    IaMenuManager manager;
    // Construction order decides the order in the menu. b is made first and therefore comes first,
    // although a is the first to be shown.
    IfMenuPartImpl b(&gModule, "A", 302u), a(&gModule, "A", 301u), lost(&gModule, "Nowhere", 301u);
    a.Show();
    b.Show();
    lost.Show();
    // The request is remembered while there is no tree; BuildSections carries it out for parts
    // whose entry point it finds.
    EXPECT_EQ(a.GetState(), IfMenuPartImpl::ShowPending);
    manager.BuildSections({{E::Popup("M", {E::EntryPoint("[$A$]"), E::Command("x", 0x8002)})}});
    EXPECT_EQ(Shape(manager.Bar().items), "M(|b1b2b3a1a2|x)");
    EXPECT_EQ(a.GetState(), IfMenuPartImpl::Shown);
    EXPECT_EQ(lost.GetState(), IfMenuPartImpl::ShowPending) << "no entry point of its name: it waits";
    // A second Show of a shown part changes nothing.
    a.Show();
    EXPECT_EQ(Shape(manager.Bar().items), "M(|b1b2b3a1a2|x)");
    b.Hide();
    a.Hide();
    EXPECT_EQ(Shape(manager.Bar().items), "M(x)");
}

TEST_F(IaMenuManagerTest, PartsWithPopupsAndEntryPointsInLaterMenus)
{
    IaMenuManager manager;
    // B's menu stands after the menu whose items A's part changes; its pop-up is found anew.
    manager.BuildSections(
        {{E::Popup("M", {E::EntryPoint("$A$"), E::Popup("N", {E::EntryPoint("$B$]"), E::Command("y", 0x8003)})}),
          E::Popup("O", {E::EntryPoint("$C$")})}});
    IfMenuPartImpl p(&gModule, "A", 303u), b(&gModule, "B", 302u), c(&gModule, "C", 301u);
    // Puts two items, the pop-up p and its separator, ahead of N, so N moves from index 0 to 2
    // before b is inserted into it. A remembered position would lead to the wrong item.
    p.Show();
    b.Show();
    c.Show();
    // The two separators have different sources: the one after p(c1) is part of menu 303, the one
    // after b3 comes from the closing bracket of "$B$]".
    EXPECT_EQ(Shape(manager.Bar().items), "M(p(c1)|N(b1b2b3|y))O(a1a2)");
    p.Hide();
    EXPECT_EQ(Shape(manager.Bar().items), "M(N(b1b2b3|y))O(a1a2)");
    b.Hide();
    EXPECT_EQ(Shape(manager.Bar().items), "M(N(y))O(a1a2)");
}

TEST_F(IaMenuManagerTest, AfterReleaseNothingChangesTheMenus)
{
    IaMenuManager manager;
    manager.BuildSections({{E::Popup("M", {E::EntryPoint("$A$")})}});
    {
        IfMenuPartImpl a(&gModule, "A", 301u);
        a.Show();
        // Released while a is shown: the part falls back to Hidden, but its items stay in the bar,
        // and neither UpdatePart nor the part's destructor removes them.
        manager.ReleaseSections();
        EXPECT_EQ(a.GetState(), IfMenuPartImpl::Hidden);
        EXPECT_FALSE(manager.UpdatePart(&a));
        // The part's end finds nothing to take out.
    }
    EXPECT_EQ(Shape(manager.Bar().items), "M(a1a2)");
}

TEST_F(IaMenuManagerTest, APartWithoutItsMenuIsNotAttached)
{
    IaMenuManager manager;
    manager.BuildSections({{E::Popup("M", {E::EntryPoint("$A$"), E::Command("x", 0x8002)})}});
    // No menu 399 is registered, so Show has nothing to insert. The part must not reach Shown or
    // appear in the dump, and the entry point stays empty.
    IfMenuPartImpl missing(&gModule, "A", 399u);
    missing.Show();
    EXPECT_NE(missing.GetState(), IfMenuPartImpl::Shown);
    EXPECT_EQ(manager.Dump().find("TyInsertedMenuPart"), std::string::npos);
    EXPECT_EQ(Shape(manager.Bar().items), "M(x)");
}

}  // namespace
