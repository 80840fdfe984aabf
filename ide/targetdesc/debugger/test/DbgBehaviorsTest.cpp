/*
 * Exercises option behaviours directly, through a mediator made from a Chain of settings, rather
 * than through dialogs. The tests cover the checks on typed values, the driver list built from a
 * table, the arguments of the old fixed driver choices and the upgrade of level 1 settings. Two
 * pieces of state outlive a single test: the dynamic driver table, which the list test empties
 * before and after use, and the memory of which project was last warned, for which the tests use
 * different project names.
 */
#include <gtest/gtest.h>

#include "ide/targetdesc/debugger/DOHelpersTable.h"
#include "ide/targetdesc/debugger/test/DbgTestSupport.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

using dbgtest::Chain;

// Runs every text through both checks, so a value that suits one field is also tried on the other.
TEST(OCEmulatorBehaviors, ValidateTypedValues)
{
    struct Case {
        const char* value;
        bool fill, period;
    };
    // A fill byte is exactly two hex digits; a period is decimal, 2 to 1000, without a leading
    // zero. So "10" passes both, "01" is a fill byte only, and "099" fails as a period although 99
    // is in range.
    const Case cases[] = {
        {"FF", true, false},  {"0a", true, false},   {"c7", true, false},  {"F", false, false},
        {"FFF", false, false}, {"G0", false, false}, {"", false, false},    {"1", false, false},
        {"2", false, true},   {"9", false, true},   {"10", true, true},    {"01", true, false},
        {"999", false, true}, {"1000", false, true}, {"1001", false, false}, {"099", false, false},
        {"2x", false, false},
    };
    Chain chain;
    COHSimpleMediator m = chain.Mediator(chain.podlink.get());
    const auto& fill = podlink::EMUMemoryFill.Desc().Behavior();
    const auto& period = podlink::EMUIntPeriod.Desc().Behavior();
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(fill.Validate(c.value, m, message), c.fill) << c.value;
        EXPECT_EQ(message, c.fill ? "" : "Legal memory fill byte values are 00 - FF hex") << c.value;
        // Both checks write to the same string, so a fill error left in it could be taken for a
        // period error.
        message.clear();
        EXPECT_EQ(period.Validate(c.value, m, message), c.period) << c.value;
        EXPECT_EQ(message, c.period ? "" : "Legal internal clock period values are 2 - 1000") << c.value;
    }
}

TEST(DynDriverBehavior, BuildsItsItemsOnceFromTheTable)
{
    DOHelpers::ClearDynamicDrivers();
    // Clearing a table that is already empty must do no harm.
    DOHelpers::ClearDynamicDrivers();
    EXPECT_TRUE(DOHelpers::DynamicDrivers().empty());
    DOHelpers::AddDynamicDriver("PODLINK", "Emulator");
    // The repeated entry is deliberate: the table doesn't merge duplicates, so the list must come
    // out with two items.
    DOHelpers::AddDynamicDriver("PODLINK", "Emulator");
    COHConf::DynList list("Drivers", 0, {1}, {}, "", "", new DOHelpers::DynDriverBehavior(list));
    // Construction leaves the list unbuilt; the first UpdateValue fills it from the table.
    EXPECT_FALSE(list.Desc().HasItemList());
    Chain chain;
    COHSimpleMediator m = chain.Mediator(chain.probix.get());
    COHConf::DynListState value;
    // False means the value did not change, even though this call has just built the items.
    EXPECT_FALSE(list.Desc().Behavior().UpdateValue(value, m));
    ASSERT_EQ(list.Desc().Entries().size(), 2u);
    // The table's display text becomes the item's name and the table's name becomes its value, the
    // reverse of the AddDynamicDriver order.
    EXPECT_EQ(list.Desc().Entries()[1].name, "Emulator");
    EXPECT_EQ(list.Desc().Entries()[1].value, "PODLINK");
    EXPECT_TRUE(list.Desc().Entries()[1].args.empty());

    // The table now holds one other driver, yet the list keeps its two old items, which shows that
    // it is not built again.
    DOHelpers::ClearDynamicDrivers();
    DOHelpers::AddDynamicDriver("MIMICDRV", "Simulator");
    EXPECT_FALSE(list.Desc().Behavior().UpdateValue(value, m));
    EXPECT_EQ(list.Desc().Entries().size(), 2u);
    // Leaves the shared table empty for the tests that follow.
    DOHelpers::ClearDynamicDrivers();
}

TEST(DynDriverBehavior, FixedDriverChoices)
{
    struct Case {
        unsigned item;
        COHArgList args;
    };
    // These arguments end the list whichever driver is chosen; only the part before them differs.
    // "Generic" names no driver library.
    const COHArgList kernel{"/proc", "coredesc.dll", "/plugin", "rtlhook.dll", "/kernel", "kernel.dll"};
    // Takes the head by value, so appending changes only this copy.
    auto with = [&](COHArgList head) {
        head.insert(head.end(), kernel.begin(), kernel.end());
        return head;
    };
    const Case cases[] = {{0, with({"-d", "sim", "/driver", "mimicdrv.dll"})},
                          {1, with({"-d", "emu", "/driver", "podlink.dll"})},
                          {2, with({"-d", "emu", "/driver", "podlink.dll"})},
                          {3, with({"-d", "generic"})}};
    Chain chain;
    COHSimpleMediator m = chain.Mediator(chain.probix.get());
    for (const Case& c : cases) {
        COHArgList args;
        const COHListItem& item = probix::Driver.Desc().Items()[c.item];
        // The state is position c.item out of four choices.
        probix::Driver.Desc().Behavior().AppendArgs(COHConf::MultiState<unsigned int>(c.item, 4), &item.itemSwitch,
                                                    args, m);
        EXPECT_EQ(args, c.args) << c.item;
    }
}

// Settings written at level 1 lose the emulator's options and derive the driver from the fixed
// choice, warning once for the project.
TEST(DynDriverBehavior, LevelOneSettingsDeriveTheDriver)
{
    Chain chain;
    // A project name no other test here uses, so an earlier warning can't suppress the one
    // expected below.
    chain.holder.path = "/levels";
    chain.holder.name = "one";
    PxXmlTree tree("settings");
    PxXmlNode data = tree.Root().NewChild("data");
    data.AddValue("version", 1);
    data.AddValue("wantNonLocal", 1);
    data.AddValue("debug", 1);
    // Writes one stored option as a name and a state, both as text.
    auto option = [&](const char* name, const char* state) {
        PxXmlNode node = data.NewChild("option");
        node.AddValue("name", name);
        node.AddValue("state", state);
    };
    option("Driver", "2");  // VADE II+
    option("Port", "1");
    option("EMUVerifyDownload", "1");
    option("RunToName", "start");

    dbgtest::CountingReporter reporter;
    platform::ScopedReporter scope(reporter);
    // The steps must run in this order: prepare for the stored level, create the settings, read
    // them, update values, then upgrade to the current level.
    chain.registry->PrepareRead("Probix", data);
    auto* registry = static_cast<COHRegistryBase*>(chain.registry.get());
    std::unique_ptr<COHToolSettings> read(registry->FindMember("Probix")->NewSettings());
    read->ReadXml(data);
    read->UpdateValues(read.get(), chain.general.get(), &chain.holder, nullptr);
    read->UpgradeOptions();

    std::vector<std::string> names;
    for (const auto& kept : read->SettingsI().Options())
        names.push_back(kept->GetDescriptor()->GetName());
    // Port and EMUVerifyDownload are gone, and Driver has given way to DynDriver. RunToName
    // survives from the data; the other three are the options that level 2 introduced.
    EXPECT_EQ(names, (std::vector<std::string>{"RunToName", "DynDriver", "ProbixUseExtraOptions", "ProbixExtraOptions"}));
    std::string driver;
    EXPECT_TRUE(read->GetDependentName(driver, chain.general.get(), &chain.holder));
    // Stored position 2 is an emulator choice, so it becomes PODLINK.
    EXPECT_EQ(driver, "PODLINK");
    EXPECT_EQ(reporter.prompts, (std::vector<std::string>{"Consistency warning: Debugger settings can not be "
                                                          "preserved.\nPlease check debugger settings manually"}));
}

// Only the project warned last is remembered. For first, first, second, first the warning comes at
// turns one, three and four, which makes three prompts.
TEST(DynDriverBehavior, ConsistencyWarningOncePerProjectInTurn)
{
    Chain chain;
    dbgtest::CountingReporter reporter;
    platform::ScopedReporter scope(reporter);
    const char* const projects[] = {"first", "first", "second", "first"};
    const auto& behavior = probix::DynDriver.Desc().Behavior();
    for (const char* project : projects) {
        chain.holder.path = "/turns";
        chain.holder.name = project;
        // Made anew each turn, after the holder has its new project name.
        COHSimpleMediator m = chain.Mediator(chain.probix.get());
        COHConf::DynListState value("PODLINK");
        EXPECT_TRUE(behavior.DeriveValue(value, m));  // no fixed choice: the value stays
        EXPECT_EQ(value.value, "PODLINK");
    }
    EXPECT_EQ(reporter.prompts.size(), 3u);
}

}  // namespace
