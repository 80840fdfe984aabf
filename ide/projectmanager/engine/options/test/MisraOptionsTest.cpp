/*
 * Tests the MISRA C rule tables, the arguments built from check vectors, and the options that hold
 * those vectors. The argument tests call the two builder functions directly with vectors made by
 * Rules. The option tests go through MisraSet, which serves both as the store of the options and
 * as the mediator they are evaluated with. Edition 1 stands for 1998 and edition 2 for 2004 in the
 * table functions, whereas the version option selects 2004 at position 0 and 1998 at position 1.
 */
#include <gtest/gtest.h>

#include "ide/projectmanager/engine/options/COHMisraOptions.h"
#include "ide/projectmanager/engine/options/test/OptionTestSupport.h"

namespace {

using misra::Misra1998Argument;
using misra::Misra2004Argument;

// A check vector over an edition's table: the listed rules ("12", "12.6") flipped from a base.
std::vector<uint8_t> Rules(int edition, std::initializer_list<const char*> flipped, int base)
{
    std::span<const COHMisraRule> table = MisraRules(edition);
    std::vector<uint8_t> checked(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        // A negative base starts from the category, which is 1 for a required rule and 0 for an
        // advisory one. Flipping then works both ways: from kRequired, "1.5" is advisory and turns
        // on, while "21.1" is required and turns off.
        checked[i] = base < 0 ? uint8_t(table[i].category) : uint8_t(base);
        for (const char* number : flipped) {
            // Compares the full rule number, so "12" matches nothing in the 2004 table, whose
            // numbers have two parts.
            if (MisraRuleNumber(edition, i) == number)
                checked[i] = !checked[i];
        }
    }
    return checked;
}
constexpr int kRequired = -1;

TEST(MisraRules, Tables)
{
    struct Case {
        int edition;
        size_t rules, required;
        uint32_t firstText, lastText;
        const char* lastNumber;
    };
    // The text ids of each edition span exactly its rule count, 21584 to 21710 for 127 rules and
    // 21711 to 21851 for 141, and the second range follows the first directly.
    const Case cases[] = {{1, 127, 94, 21584, 21710, "127"}, {2, 141, 120, 21711, 21851, "21.1"}};
    for (const Case& c : cases) {
        std::span<const COHMisraRule> table = MisraRules(c.edition);
        ASSERT_EQ(table.size(), c.rules);
        size_t required = 0;
        // Category is 0 or 1, so the sum is the number of required rules.
        for (const COHMisraRule& rule : table)
            required += rule.category;
        EXPECT_EQ(required, c.required);
        EXPECT_EQ(table.front().textId, c.firstText);
        EXPECT_EQ(table.back().textId, c.lastText);
        EXPECT_EQ(MisraRuleNumber(c.edition, c.rules - 1), c.lastNumber);
    }
    // Those four chapters hold 17 rules, which puts 5.1 at index 17 and 5.5 at index 21.
    EXPECT_EQ(MisraRuleNumber(2, 21), "5.5");  // chapters of 5, 4, 6 and 2 rules come first
    EXPECT_EQ(MisraRules(2)[21].category, 0u);
    EXPECT_EQ(MisraRules(1)[101].category, 0u);  // rule 102
    EXPECT_TRUE(MisraRules(0).empty());
    // Both the label and the default states of an item follow the category: checked for a required
    // rule, unchecked for an advisory one.
    std::vector<COHCheckListItem> items = MisraItems(2);
    EXPECT_EQ(items[4].label, "Rule 1.5 (advisory)");
    EXPECT_EQ(items[0].label, "Rule 1.1 (required)");
    EXPECT_EQ(items[0].releaseDefault, 1);
    EXPECT_EQ(items[4].debugDefault, 0);
}

TEST(MisraArguments, Misra1998)
{
    // The vector is indexed from 0 and the rules are numbered from 1, so rule n sits at n - 1.
    // Rules 1 to 5 merge into a range and 7 stands alone.
    std::vector<uint8_t> some(127, 0);
    for (int rule : {1, 2, 3, 4, 5, 7})
        some[size_t(rule - 1)] = 1;
    EXPECT_EQ(Misra1998Argument(some), "--misrac1998=1-5,7");
    EXPECT_EQ(Misra1998Argument(std::vector<uint8_t>(127, 1)), "--misrac1998=all");
    // With no rule checked there is no argument at all, rather than one with an empty list.
    EXPECT_EQ(Misra1998Argument(std::vector<uint8_t>(127, 0)), std::nullopt);
    EXPECT_EQ(Misra1998Argument(Rules(1, {}, kRequired)), "--misrac1998=required");
    EXPECT_EQ(Misra1998Argument(Rules(1, {"127"}, 0)), "--misrac1998=127");
    // The override changes the switch name and leaves the rule list alone. It is set outside any
    // option, so it is put back to 0 before the test ends.
    misra::SetEditionOverride(1);
    EXPECT_EQ(Misra1998Argument(some), "--misrac=1-5,7");
    misra::SetEditionOverride(0);
}

TEST(MisraArguments, Misra2004ChoosesTheShortestList)
{
    struct Case {
        std::vector<uint8_t> checked;
        std::optional<std::string> argument;
    };
    // Rules are named by chapter where a chapter is complete: 7.1 is the whole of chapter 7, so
    // "7" is enough, and the four rules of chapter 2 followed by 3.1 become "2-3.1". A list may
    // also start from "required" and name the differences, with "~" for a required rule that is
    // off.
    const Case cases[] = {
        {Rules(2, {}, 1), "--misrac2004=all"},
        {Rules(2, {}, kRequired), "--misrac2004=required"},
        {Rules(2, {"1.1"}, 1), "--misrac2004=1.2-21"},
        {Rules(2, {"7.1"}, 0), "--misrac2004=7"},
        {Rules(2, {"1.5", "21.1"}, kRequired), "--misrac2004=required,1,~21"},
        {Rules(2, {"12.1", "12.6", "19.13"}, 0), "--misrac2004=12.1,12.6,19.13"},
        {Rules(2, {"2.1", "2.2", "2.3", "2.4", "3.1"}, 0), "--misrac2004=2-3.1"},
        {Rules(2, {"3.1", "3.2"}, kRequired), "--misrac2004=required,3.1,~3.2"},
        {Rules(2, {}, 0), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Misra2004Argument(c.checked), c.argument) << c.argument.value_or("none");
}

// The General, compiler and linker options in one set.
struct MisraSet : TestOptionSet {
    MisraSet()
    {
        // JoinexMisraHandler and the compiler override read the general options through the
        // mediator, so those must be in the same set.
        for (const COHConf::Check* check : {&misra::GeneralEnableMisra, &misra::GeneralMisraVerbose,
                                            &misra::CompilerMisraOverride, &misra::JoinexMisraHandler})
            Add(check->Descriptor());
        Add(misra::GeneralMisraVer.Descriptor());
        for (const COHConf::MisraCheckList* list :
             {&misra::GeneralMisraRules04, &misra::GeneralMisraRules98, &misra::CompilerMisraRules04,
              &misra::CompilerMisraRules98})
            Add(list->Descriptor());
    }
    COHArgList Arguments(const COHConf::Check& check)
    {
        COHArgList args;
        // The set passes itself as the mediator, so the option sees the values the test has just
        // written.
        GetOption(check.Descriptor())->AppendArgs(args, *this);
        return args;
    }
};

// As shipped no descriptor makes MISRA C available: no argument, whatever the settings hold.
TEST(MisraOptions, NoArgumentUnlessAvailableAndSwitchedOn)
{
    MisraSet set;
    misra::GeneralEnableMisra.ValueRef(set) = 1;
    misra::GeneralMisraVerbose.ValueRef(set) = 1;
    EXPECT_FALSE(misra::Available());
    EXPECT_TRUE(set.Arguments(misra::CompilerMisraOverride).empty());
    EXPECT_TRUE(set.Arguments(misra::JoinexMisraHandler).empty());
    EXPECT_FALSE(misra::GeneralMisraVerbose.IsEnabled(set));

    COHGeneralSettingsDescriptor general("General", 0);
    // The same settings that gave nothing above now give arguments. The call with false at the end
    // of the test undoes this one, as availability is not kept in the set.
    misra::RegisterEnable(general, true);
    EXPECT_EQ(general.Options().size(), 2u);
    // While the compiler override is off, the compiler uses the general list, which by default
    // holds the required rules of 2004.
    EXPECT_EQ(set.Arguments(misra::CompilerMisraOverride),
              (COHArgList{"--misrac2004=required", "--misrac_verbose"}));
    // With the override on, the compiler's own 1998 list counts. The linker's handler keeps to the
    // general list, so the two arguments differ from here on.
    misra::CompilerMisraOverride.ValueRef(set) = 1;
    misra::GeneralMisraVer.ValueRef(set).current = 1;
    misra::CompilerMisraRules98.ValueRef(set).checked.assign(127, 1);
    EXPECT_EQ(set.Arguments(misra::CompilerMisraOverride), (COHArgList{"--misrac1998=all", "--misrac_verbose"}));
    EXPECT_EQ(set.Arguments(misra::JoinexMisraHandler), (COHArgList{"--misrac1998=required", "--misrac_verbose"}));
    // Of the two compiler lists, the one for the selected edition is enabled.
    EXPECT_TRUE(misra::CompilerMisraRules98.IsEnabled(set));
    EXPECT_FALSE(misra::CompilerMisraRules04.IsEnabled(set));

    misra::GeneralEnableMisra.ValueRef(set) = 0;
    EXPECT_TRUE(set.Arguments(misra::CompilerMisraOverride).empty());
    EXPECT_TRUE(set.Arguments(misra::JoinexMisraHandler).empty());
    misra::RegisterEnable(general, false);
}

TEST(MisraOptions, ButtonsActOnTheActiveEdition)
{
    MisraSet set;
    // A reference into the stored value, so the checks below see what each button did without
    // fetching it again.
    COHConf::MultiCheckState<unsigned int>& rules = misra::CompilerMisraRules04.ValueRef(set);
    EXPECT_TRUE(misra::OnButton(misra::CompilerMisraRules04, misra::Button::All, set));
    EXPECT_EQ(std::count(rules.checked.begin(), rules.checked.end(), 1), 141);
    EXPECT_EQ(set.notified.size(), 1u);
    EXPECT_TRUE(misra::OnButton(misra::CompilerMisraRules04, misra::Button::Required, set));
    EXPECT_EQ(std::count(rules.checked.begin(), rules.checked.end(), 1), 120);
    EXPECT_EQ(rules.checked, Rules(2, {}, kRequired));
    EXPECT_TRUE(misra::OnButton(misra::CompilerMisraRules04, misra::Button::Required, set));
    // The second press of Required finds the list already in that state, so three presses make two
    // notifications.
    EXPECT_EQ(set.notified.size(), 2u);  // nothing changed, nothing told
    EXPECT_TRUE(misra::OnButton(misra::CompilerMisraRules04, misra::Button::None, set));
    EXPECT_EQ(std::count(rules.checked.begin(), rules.checked.end(), 1), 0);
    // Restore copies the general list of the same edition, which is given a pattern no other
    // button produces.
    misra::GeneralMisraRules04.ValueRef(set).checked = Rules(2, {"7.1"}, 0);
    EXPECT_TRUE(misra::OnButton(misra::CompilerMisraRules04, misra::Button::Restore, set));
    EXPECT_EQ(rules.checked, Rules(2, {"7.1"}, 0));
    // The general 2004 list has no Restore button.
    EXPECT_FALSE(misra::OnButton(misra::GeneralMisraRules04, misra::Button::Restore, set));

    // Restore reports false without an edition to copy from, while All still reports true but
    // leaves the list as it was.
    misra::GeneralMisraVer.ValueRef(set).current = 5;  // no edition
    EXPECT_FALSE(misra::OnButton(misra::CompilerMisraRules04, misra::Button::Restore, set));
    EXPECT_TRUE(misra::OnButton(misra::CompilerMisraRules04, misra::Button::All, set));
    EXPECT_EQ(rules.checked, Rules(2, {"7.1"}, 0));
}

// Earlier projects kept one MISRA C:1998 list: switched on, their reset lists take it over.
TEST(MisraOptions, EarlierListsCarryOver)
{
    MisraSet set;
    set.Add(misra::GeneralMisraRules.Descriptor());
    set.Add(misra::CompilerMisraRules.Descriptor());
    // The two old lists get different rules, so a value carried into the wrong new list would
    // show.
    misra::GeneralMisraRules.ValueRef(set).checked = Rules(1, {"1", "2"}, 0);
    misra::CompilerMisraRules.ValueRef(set).checked = Rules(1, {"3"}, 0);
    COHOption* version = set.GetOption(misra::GeneralMisraVer.Descriptor());
    COHOption* general98 = set.GetOption(misra::GeneralMisraRules98.Descriptor());
    COHOption* compiler98 = set.GetOption(misra::CompilerMisraRules98.Descriptor());
    COHOption* general04 = set.GetOption(misra::GeneralMisraRules04.Descriptor());

    // The old lists are already filled here, which shows that they are ignored while MISRA C is
    // off.
    version->Reset(set, false);  // MISRA C off: the declared defaults
    general98->Reset(set, false);
    EXPECT_EQ(misra::GeneralMisraVer.ValueRef(set).current, 0u);
    EXPECT_EQ(misra::GeneralMisraRules98.ValueRef(set).checked, Rules(1, {}, kRequired));

    misra::GeneralEnableMisra.ValueRef(set) = 1;
    // The compiler list is switched on separately from the general one, so both flags are set
    // before the second reset.
    misra::CompilerMisraOverride.ValueRef(set) = 1;
    for (COHOption* option : {version, general98, compiler98, general04})
        option->Reset(set, false);
    // The reset also moves the version to 1998, the edition of the old lists; the 2004 list has
    // nothing to take over and gets its declared default.
    EXPECT_EQ(misra::GeneralMisraVer.ValueRef(set).current, 1u);
    EXPECT_EQ(misra::GeneralMisraRules98.ValueRef(set).checked, Rules(1, {"1", "2"}, 0));
    EXPECT_EQ(misra::CompilerMisraRules98.ValueRef(set).checked, Rules(1, {"3"}, 0));
    EXPECT_EQ(misra::GeneralMisraRules04.ValueRef(set).checked, Rules(2, {}, kRequired));
}

}  // namespace
