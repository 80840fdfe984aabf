/*
 * Checks how menu parts and toolbars that belong to modules get into the main window's menu bar
 * and tool bar site. Resources are registered per module, a part or toolbar looks its own up when
 * it is loaded or shown, and its commands get dynamic ids for as long as it is shown. Parts reach
 * the merger without being handed it, so the merger has to be created first. The resource store
 * and the main site are shared by the whole process, which is why tests remove their module and
 * reset the site at the end.
 */
#include <gtest/gtest.h>

#include <thread>

#include "common/resources/ResStringTable.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfIdleChore.h"
#include "ide/framework/gui/IfGuiThread.h"
#include "ide/framework/gui/IfMenuMerger.h"
#include "ide/framework/gui/IfToolBarImpl.h"

namespace {

// A module whose file is named Mod.dll.
struct NamedModule : ResInstance {
    std::optional<std::string_view> FindString(unsigned) const override { return std::nullopt; }
    // Toolbar keys are built from this: directory and extension are cut off and the rest is put in
    // lower case, giving "mod".
    std::optional<std::string> ModuleFileName() const override { return std::string("/opt/zt/bin/Mod.dll"); }
};
const NamedModule gModule;

IfMenu BuildMenu()
{
    return {{IfMenuItem::Command("&Build\tF7", 0xD610), IfMenuItem::Separator(),
             IfMenuItem::Popup("More", {IfMenuItem::Command("Clean", 0xD611)})}};
}

IfMenu HostBar()
{
    return {{IfMenuItem::Popup("File", {IfMenuItem::Command("Exit", 0xE141)}),
             IfMenuItem::Popup("Project", {IfMenuItem::EntryPoint("ProjectStart"), IfMenuItem::Command("Options", 0x8200)})}};
}

// Refers into the live bar, and index 0 is the entry point itself. Showing or hiding a part
// changes the list, so fetch the items again afterwards and copy an id that is needed later.
const std::vector<IfMenuItem>& ProjectItems(const IfMenuMerger& merger) { return merger.Bar().items[1].items; }

TEST(IfMenuMerger, ShownPartsAreInsertedWithDynamicIdsAndRemovedOnHide)
{
    // Only the module's commands have a key bound; an item without one shows no key text.
    IfMenuMerger merger(HostBar(), [](uint32_t id) { return std::string(IfIsDynamicCommandID(id) ? "Ctrl+F7" : ""); });
    int changes = 0;
    merger.changed = [&] { ++changes; };
    IfGuiResources::AddMenu(&gModule, IfResourceKey(uint32_t{300}), BuildMenu());
    {
        IfMenuPartImpl part(&gModule, "ProjectStart", 300u);
        part.Hide();  // hidden already: the manager is not asked
        EXPECT_EQ(changes, 0);
        part.Show();
        EXPECT_EQ(part.GetState(), IfMenuPartImpl::Shown);
        EXPECT_TRUE(part.IsVisible());
        const auto& items = ProjectItems(merger);
        // The entry point, the part's three items and Options.
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[1].text, "&Build\tCtrl+F7");
        EXPECT_EQ(IfDynamicCmdModule(items[1].id), &gModule);
        EXPECT_EQ(IfDynamicCmd2ModuleLocal(items[1].id), 0xD610u);
        EXPECT_EQ(IfDynamicCmd2ModuleLocal(items[3].items[0].id), 0xD611u);
        const uint32_t buildId = items[1].id;
        // Showing a shown part changes nothing, so the count stays at one.
        part.Show();
        EXPECT_EQ(changes, 1);

        IfMenuPartImpl second(&gModule, "ProjectStart", std::make_unique<IfMenu>(IfMenu{{IfMenuItem::Command("Second", 0x9000)}}));
        second.Show();
        EXPECT_EQ(ProjectItems(merger)[4].text, "Second");  // behind the first part's items
        part.Hide();
        EXPECT_EQ(part.GetState(), IfMenuPartImpl::Hidden);
        // Hiding gave the dynamic id back, so it no longer leads to a module.
        EXPECT_EQ(IfDynamicCmdModule(buildId), nullptr);
        EXPECT_EQ(ProjectItems(merger)[1].text, "Second");
        part.Show();
        // Destroying `second` (declared later) takes its items out first.
    }
    // Both parts have been destroyed while shown, which leaves the entry point and Options.
    EXPECT_EQ(ProjectItems(merger).size(), 2u);
    IfGuiResources::RemoveModule(&gModule);
}

TEST(IfMenuMerger, PartWaitsForItsEntryPoint)
{
    IfMenuMerger merger(HostBar());
    IfMenuPartImpl part(&gModule, "DebugStart", std::make_unique<IfMenu>(BuildMenu()));
    part.Show();
    EXPECT_EQ(part.GetState(), IfMenuPartImpl::ShowPending);
    EXPECT_FALSE(part.IsVisible());
    // An empty path means the bar itself. Adding the entry point completes the pending Show at
    // once, so the bar grows from 2 items to 6: the entry point and the part's three.
    ASSERT_TRUE(merger.AddEntryPoint({}, "DebugStart"));
    EXPECT_EQ(part.GetState(), IfMenuPartImpl::Shown);
    EXPECT_EQ(merger.Bar().items.size(), 6u);
    EXPECT_FALSE(merger.AddEntryPoint({"NoSuchMenu"}, "X"));
}

TEST(IfMenuPartImpl, MissingResourceFromTheChain)
{
    // Equal to gModule in content; the address is what makes it another module.
    static const NamedModule other;
    IfMenuMerger merger(HostBar());
    IfGuiResources::AddMenu(&other, IfResourceKey(std::string("DebugMenu")), BuildMenu());
    IfMenuPartImpl found(&gModule, "ProjectStart", "DebugMenu");
    EXPECT_EQ(found.Load(), 1);
    // gModule has no DebugMenu, so the search went on to the other module. The part then takes
    // over the module where the menu was found, the one its command ids are local to.
    EXPECT_EQ(found.GetModuleHandle(), &other);
    IfMenuPartImpl missing(&gModule, "ProjectStart", "NoSuchMenu");
    EXPECT_EQ(missing.Load(), 0);
    EXPECT_EQ(missing.ItemCount(), 0);
    IfGuiResources::RemoveModule(&other);
}

struct FakeSite : IfToolBarSite {
    bool CreateToolBar(IfToolBarImpl& toolbar, const std::vector<uint32_t>& buttons) override
    {
        ++created;
        lastButtons = buttons;
        return true;
    }
    void DestroyToolBar(IfToolBarImpl&) override { ++destroyed; }
    int created = 0, destroyed = 0;
    std::vector<uint32_t> lastButtons;
};

TEST(IfToolBarImpl, KeysIdsAndShowFromAnotherThread)
{
    // Showing behaves differently off the GUI thread, so the test depends on running on it.
    ASSERT_TRUE(IfIsGuiThread());
    FakeSite site;
    IfToolBarSite::SetMain(&site);
    IfGuiResources::AddToolBar(&gModule, IfResourceKey(uint32_t{400}), {{0xD610, 0, 0x1234}});
    {
        IfToolBarImpl first(&gModule, 1, "None");
        IfToolBarImpl second(&gModule, 2, 400u);
        IfToolBarImpl tenth(&gModule, 10, 400u);
        // The key is the module's base name followed by the toolbar number in hexadecimal: 2 gives
        // "mod2" and 10 gives "moda".
        EXPECT_EQ(second.Key(), "mod2");
        EXPECT_EQ(tenth.Key(), "moda");
        EXPECT_EQ(IfToolBarImpl::GetId("mod2"), second.Id());
        EXPECT_EQ(IfToolBarImpl::GetKey(second.Id()), "mod2");
        EXPECT_GE(second.Id(), kIfToolbarIdLow);

        first.Show();  // no such resource: not shown
        EXPECT_FALSE(first.IsShown());

        // A Show from another thread is put off until idle time, while the Hide that follows has
        // no effect and does not cancel it. The join makes sure the request is queued before it is
        // looked for.
        std::thread([&] {
            second.Show();
            second.Hide();  // off the GUI thread: nothing
        }).join();
        EXPECT_EQ(site.created, 0);
        // Idle work on the GUI thread carries out the waiting Show.
        IfIdleChore::IdleTime(0);
        EXPECT_EQ(site.created, 1);
        EXPECT_TRUE(second.IsShown());
        second.Show();
        EXPECT_EQ(site.created, 1);
        ASSERT_EQ(site.lastButtons.size(), 3u);
        // Just the button in the mapped range gets a dynamic id; 0 and 0x1234 reach the site
        // unchanged.
        EXPECT_EQ(IfDynamicCmd2ModuleLocal(site.lastButtons[0]), 0xD610u);
        EXPECT_EQ(site.lastButtons[1], 0u);
        EXPECT_EQ(site.lastButtons[2], 0x1234u);
        // Copied because hiding releases the button ids, and the check after it needs the old
        // value.
        const uint32_t buttonId = site.lastButtons[0];
        second.Hide();
        EXPECT_EQ(site.destroyed, 1);
        EXPECT_EQ(IfDynamicCmdModule(buttonId), nullptr);
        tenth.Show();
    }
    EXPECT_EQ(site.destroyed, 2);  // the shown one went with its toolbar
    EXPECT_EQ(IfToolBarImpl::GetId("mod2"), 0u);
    // The site is a local, so it must not stay installed after the test.
    IfToolBarSite::SetMain(nullptr);
    IfGuiResources::RemoveModule(&gModule);
}

}  // namespace

TEST(IfMenuMerger, EntryPointTextsAndTheirSeparators)
{
    struct Case {
        const char* text;
        const char* name;
        int kind;
        bool continues;
    };
    // A leading [ adds 1 to the kind and a trailing ] adds 2, so both give 3. A - after the
    // closing $ sets continues. Text that does not fit the pattern as a whole, such as "$A$x", is
    // taken unchanged as the name.
    const Case cases[] = {{"$A$", "A", 0, false},     {"[$A$", "A", 1, false},          {"$A$]", "A", 2, false},
                          {"[$A$]", "A", 3, false},   {"[$A$-", "A", 1, true},          {"$A$-", "A", 0, true},
                          {"$A$x", "$A$x", 0, false}, {"IP_MAIN", "IP_MAIN", 0, false}, {"[$A[$", "[$A[$", 0, false}};
    for (const Case& c : cases) {
        const auto entry = IfMenuMerger::ParseEntryPointText(c.text);
        EXPECT_EQ(entry.name, c.name) << c.text;
        EXPECT_EQ(entry.kind, c.kind) << c.text;
        EXPECT_EQ(entry.continues, c.continues) << c.text;
    }

    using E = IfMenuItem;
    // Turns a list into a short string with | for a separator and nothing for an entry point, so
    // "s|b1b2b3x" shows where the separator stands.
    auto kinds = [](const std::vector<IfMenuItem>& items) {
        std::string shape;
        for (const IfMenuItem& item : items)
            shape += item.kind == IfMenuItem::Kind::Separator    ? "|"
                     : item.kind == IfMenuItem::Kind::EntryPoint ? ""
                                                                 : item.text;
        return shape;
    };
    IfGuiResources::AddMenu(&gModule, IfResourceKey(uint32_t{301}),
                            {{E::Command("a1", 0x9001), E::Command("a2", 0x9002)}});
    IfGuiResources::AddMenu(&gModule, IfResourceKey(uint32_t{302}),
                            {{E::Command("b1", 0x9003), E::Command("b2", 0x9004), E::Command("b3", 0x9005)}});
    {
        // [$A$- and $B$ share the separator before A; "x" after them is a static item.
        IfMenuMerger merger(IfMenu{{E::Popup(
            "M", {E::Command("s", 0x8001), E::EntryPoint("[$A$-"), E::EntryPoint("$B$"), E::Command("x", 0x8002)})}});
        IfMenuPartImpl a(&gModule, "A", 301u), b(&gModule, "B", 302u);
        EXPECT_EQ(kinds(merger.Bar().items[0].items), "sx");
        b.Show();
        // The separator is asked for at A, but the - carries the group on to B, so B's items alone
        // bring it out.
        EXPECT_EQ(kinds(merger.Bar().items[0].items), "s|b1b2b3x");
        a.Show();
        EXPECT_EQ(kinds(merger.Bar().items[0].items), "s|a1a2b1b2b3x") << "B's items right after A's";
        a.Hide();
        // B still has items, so the shared separator must survive A's hiding.
        EXPECT_EQ(kinds(merger.Bar().items[0].items), "s|b1b2b3x");
        b.Hide();
        EXPECT_EQ(kinds(merger.Bar().items[0].items), "sx");
    }
    {
        // $A$] then [$B$: one separator between the groups, while A or B has items.
        IfMenuMerger merger(
            IfMenu{{E::Popup("M", {E::EntryPoint("$A$]"), E::EntryPoint("[$B$"), E::Command("x", 0x8002)})}});
        IfMenuPartImpl a(&gModule, "A", 301u), b(&gModule, "B", 302u);
        EXPECT_EQ(kinds(merger.Bar().items[0].items), "x");
        b.Show();
        // The separator appears even though nothing stands before it, since one group with items
        // is enough.
        EXPECT_EQ(kinds(merger.Bar().items[0].items), "|b1b2b3x");
        a.Show();
        // A asks for a separator behind it and B for one in front, and the two requests yield one.
        EXPECT_EQ(kinds(merger.Bar().items[0].items), "a1a2|b1b2b3x");
        b.Hide();
        EXPECT_EQ(kinds(merger.Bar().items[0].items), "a1a2|x");
    }
    IfGuiResources::RemoveModule(&gModule);
}
