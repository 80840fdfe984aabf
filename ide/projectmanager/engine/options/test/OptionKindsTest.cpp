/*
 * Runs each basic kind of option (edit, check, radio, list, check list, dynamic list) through
 * defaults, command line arguments, XML and binary streams. A declarator builds the descriptor,
 * the descriptor makes release or debug options, and the options hold the values under test. For
 * kinds with versioned items, the descriptor first reads the version stored with the settings, and
 * the option's state is then mapped from that older item set to the current one. Round trips often
 * read into an option made with the other default, so a read that did nothing would show.
 */
#include <gtest/gtest.h>

#include "ide/projectmanager/engine/options/CGuByteStream.h"
#include "ide/projectmanager/engine/options/COHDeclarators.h"
#include "ide/projectmanager/engine/options/test/OptionTestSupport.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

std::vector<std::string> States(PxXmlNode node)
{
    std::vector<std::string> states;
    node.GetMultiValue("state", states);
    return states;
}

TEST(COHOptionKinds, EditTextsInXmlAndStreams)
{
    COHConf::Edit edit("Defines", 2, {}, COHSwitch("-D"), "Exe", "DebugExe");
    EXPECT_FALSE(edit.Desc().HasControl(0));
    std::unique_ptr<COHOption> option(edit.Descriptor()->NewOption(false));
    auto& text = dynamic_cast<COHEditOption&>(*option).ValueRef();
    EXPECT_EQ(text, "Exe");
    // The false argument picks the release default, so the prefix goes in front of "Exe" and not
    // "DebugExe". The text reference taken above sees the change because it refers to the option's
    // own value.
    edit.Desc().SetDefaultWithPrefix(false, "\\home\\me\\app\\Release\\", *option);
    EXPECT_EQ(text, "\\home\\me\\app\\Release\\Exe");

    struct Case {
        const char* value;
        std::vector<std::string> states;
        const char* readBack;
    };
    // Each line becomes one state element. The empty line between a and b and the final line end
    // are lost, a leading empty line survives, and an empty text still writes one empty state.
    const Case cases[] = {
        {"a\r\n\r\nb\r\n", {"a", "b"}, "a\r\nb"},
        {"\r\nx", {"", "x"}, "\r\nx"},
        {"", {""}, ""},
    };
    for (const Case& c : cases) {
        text = c.value;
        PxXmlTree tree("settings");
        PxXmlNode node = tree.Root().NewChild("option");
        option->WriteXml(node);
        std::string name;
        node.GetValue("name", name);
        EXPECT_EQ(name, "Defines");
        EXPECT_EQ(States(node), c.states);
        std::unique_ptr<COHOption> read(edit.Descriptor()->NewDebugOption());
        read->ReadState(node);
        std::string readText;
        read->GetText(readText);
        EXPECT_EQ(readText, c.readBack);
    }

    text = "x y";
    CGuMemoryStream stream;
    option->Store(stream, 7);
    // Two big-endian bytes for the number given to Store (7), one format byte (1), a four-byte
    // length (3), then the text: 2 + 1 + 4 + 3 = 10 bytes.
    EXPECT_EQ(stream.Bytes(), std::string("\0\7\1\0\0\0\3x y", 10));
    // Load starts at the format byte, so the caller has to take off the two-byte number first.
    CGuMemoryStream in(stream.Bytes().substr(2));
    std::unique_ptr<COHOption> loaded(edit.Descriptor()->NewDebugOption());
    loaded->Load(in, true);
    EXPECT_TRUE(loaded->IsEqual(*option));
    CGuMemoryStream badFormat(std::string("\2", 1));
    try {
        loaded->Load(badFormat, true);
        ADD_FAILURE();
    } catch (const CGiMessageException& error) {
        EXPECT_EQ(error.GetMessage(), "Read option: cannot read versions other than 1");
    }
}

TEST(COHOptionKinds, CheckAndRadio)
{
    COHConf::Check single("Strict", 0, 10, COHSwitch("--strict"), uint8_t(1));
    COHConf::Check pair("Cse", 0, 11, COHSwitch("--no_cse"), COHSwitch(""), uint8_t(1), uint8_t(0));
    TestOptionSet set;
    COHOption* strict = set.Add(single.Descriptor());
    std::unique_ptr<COHOption> strictDebug(single.Descriptor()->NewDebugOption());
    // With a single default given, release and debug options start out equal.
    EXPECT_TRUE(strict->IsEqual(*strictDebug));
    single.ValueRef(set) = 0;
    COHArgList args;
    EXPECT_EQ(strict->AppendArgs(args, set), 0);
    COHOption* cse = set.Add(pair.Descriptor(), true);
    cse->AppendArgs(args, set);
    // For a Check with two switches the first stands for the unchecked state: the debug default is
    // 0, so "--no_cse" is passed. CheckList items take them the other way round, checked first.
    EXPECT_EQ(args, (COHArgList{"--no_cse"}));
    std::string text;
    cse->GetText(text);
    EXPECT_EQ(text, "Off");
    // CopyValueTo returns 1 when the target changed and 0 when it already held the value; strict
    // was set to 0 above, so only the first copy changes it.
    EXPECT_EQ(strictDebug->CopyValueTo(*strict), 1);
    EXPECT_EQ(strictDebug->CopyValueTo(*strict), 0);

    COHConf::Radio model("Model", 1, 3, {20, 21, 22}, {COHSwitch("--small"), COHSwitch("--medium"), COHSwitch("--large")},
                         2, 0, nullptr, {"Small", "Medium", "Large"});
    COHOption* radio = set.Add(model.Descriptor());
    radio->GetText(text);
    EXPECT_EQ(text, "Large");
    COHConf::MultiState<uint8_t>& state = model.ValueRef(set);
    // Making the selected state unavailable forces Update to move off it: current goes from 2 to
    // 0, which is still available, and the set is notified once.
    state.available[2] = 0;
    set.notified.clear();
    EXPECT_TRUE(radio->Update(set));
    EXPECT_EQ(state.current, 0);
    EXPECT_EQ(set.notified, std::vector<COHOption*>{radio});
    args.clear();
    radio->AppendArgs(args, set);
    EXPECT_EQ(args, (COHArgList{"--small"}));
    // Options of different kinds are never equal, whatever their texts.
    EXPECT_FALSE(radio->IsEqual(*cse));
}

TEST(COHOptionKinds, ListDefaultsByItemValue)
{
    COHConf::List level("Level", 0, {30},
                        {{"None", 0, COHSwitch("-z0"), 0, "", {}}, {"Low", 0, COHSwitch("-z1"), 1, "", {}},
                         {"Medium", 0, COHSwitch("-z2"), 2, "", {}}, {"High", 0, COHSwitch("-z3"), 3, "max", {}}},
                        3, 0);
    std::unique_ptr<COHOption> release(level.Descriptor()->NewOption(false));
    std::unique_ptr<COHOption> debug(level.Descriptor()->NewDebugOption());
    EXPECT_EQ(dynamic_cast<COHListOption&>(*release).ValueRef().current, 3u);
    EXPECT_EQ(dynamic_cast<COHListOption&>(*debug).ValueRef().current, 0u);
    TestOptionSet set;
    COHArgList args;
    release->AppendArgs(args, set);
    EXPECT_EQ(args, (COHArgList{"-z3"}));
    std::string text;
    // The text is the item's state name, else its position: never the label.
    release->GetText(text);
    EXPECT_EQ(text, "max");
    debug->GetText(text);
    EXPECT_EQ(text, "0");

    COHConf::List sparse("Sparse", 0, {31},
                         {{"five", 0, COHSwitch(), 5, "", {}}, {"none", 0, COHSwitch(), -1, "", {}}, {"two", 0, COHSwitch(), 2, "", {}}}, 2, 5);
    // Defaults are given as item values, not positions. Value 5 sits at position 0 and value 2 at
    // position 2, while 3 belongs to no item and gives -1.
    EXPECT_EQ(sparse.Desc().PositionOfValue(2), 2);
    EXPECT_EQ(sparse.Desc().PositionOfValue(5), 0);
    EXPECT_EQ(sparse.Desc().PositionOfValue(3), -1);
    std::unique_ptr<COHOption> sparseRelease(sparse.Descriptor()->NewOption(false));
    EXPECT_EQ(dynamic_cast<COHListOption&>(*sparseRelease).ValueRef().current, 2u);
}

TEST(COHOptionKinds, ListRemapSkipsNewerItems)
{
    std::vector<COHListItem> items;
    for (int version : {0, 0, 3, 0, 0, 2})
        items.push_back({"item", 0, COHSwitch(), int(items.size()), "", COHItemAvailability(version)});
    COHConf::List list("Versions", 0, {40}, items, -1, -1);
    // The current version is the highest one found among the items, here 3.
    EXPECT_EQ(list.Desc().CurrentVersion(), 3u);

    PxXmlTree tree("settings");
    PxXmlNode node = tree.Root().NewChild("option");
    node.AddValue("version", 2u);
    node.AddValue("state", 3u);
    // The descriptor reads the stored version before the option reads its state, as positions only
    // have meaning within that version's item set.
    const_cast<COHListDescriptor&>(list.Desc()).ReadInfoXml(node);
    std::unique_ptr<COHOption> option(list.Descriptor()->NewDebugOption());
    option->ReadState(node);
    // Version 2 did not yet have the item at position 2, which came with version 3. Its list was
    // therefore today's 0, 1, 3, 4, 5, and stored position 3 is today's position 4.
    EXPECT_EQ(dynamic_cast<COHListOption&>(*option).ValueRef().current, 4u);

    PxXmlNode written = tree.Root().NewChild("written");
    option->WriteXml(written);
    unsigned long version = 0;
    written.GetValue("version", version);
    // Writing uses the current version, not the 2 that was read, because the position has already
    // been remapped.
    EXPECT_EQ(version, 3u);
}

TEST(COHOptionKinds, CheckListStatesAndArguments)
{
    COHConf::CheckList opts("Opts", 0, {50},
                            {{"Common-subexpr elimination", 0, COHSwitch(""), COHSwitch("--no_cse"), 1, 0, 0, {}},
                             {"Loop unrolling", 0, COHSwitch(""), COHSwitch("--no_unroll"), 1, 0, 1, {}},
                             {"Inlining", 0, COHSwitch(""), COHSwitch("--no_inline"), 1, 0, 2, {}},
                             {"Motion", 0, COHSwitch(""), COHSwitch("--no_code_motion"), 1, 1, 3, {}}});
    TestOptionSet set;
    COHOption* option = set.Add(opts.Descriptor(), true);
    COHConf::MultiCheckState<unsigned int>& state = opts.ValueRef(set);
    EXPECT_EQ(state.checked, (std::vector<uint8_t>{0, 0, 0, 1}));
    state.checked = {1, 0, 0, 1};
    state.available[1] = 0;
    state.fallback[1] = 1;
    COHArgList args;
    option->AppendArgs(args, set);
    // Item 0 is checked and gives its empty switch, which still counts as an argument. Item 1 is
    // unavailable, so its fallback of 1 is used in place of its unchecked state and gives "" too.
    // Item 2 is unchecked and gives "--no_inline"; item 3 is checked.
    EXPECT_EQ(args, (COHArgList{"", "", "--no_inline", ""}));

    PxXmlTree tree("settings");
    PxXmlNode node = tree.Root().NewChild("option");
    option->WriteXml(node);
    // The file keeps the checked flags themselves: item 1 is written as 0 although its fallback is
    // 1.
    EXPECT_EQ(States(node), std::vector<std::string>{"1001"});

    PxXmlNode shorter = tree.Root().NewChild("shorter");
    shorter.AddValue("state", "01");
    option->ReadState(shorter);
    // A state text shorter than the list changes only the items it covers: "01" over 1001 gives
    // 0101. Characters beyond the last item, as in the longer text below, are ignored.
    EXPECT_EQ(state.checked, (std::vector<uint8_t>{0, 1, 0, 1}));
    PxXmlNode longer = tree.Root().NewChild("longer");
    longer.AddValue("state", "111111");
    option->ReadState(longer);
    EXPECT_EQ(state.checked, (std::vector<uint8_t>{1, 1, 1, 1}));

    CGuMemoryStream stream;
    option->StoreValue(stream);
    // StoreValue leaves out the two-byte number that Store writes: a format byte, a four-byte item
    // count of 4, then one byte per item, 9 bytes in all.
    EXPECT_EQ(stream.Bytes(), std::string("\1\0\0\0\4\1\1\1\1", 9));
    std::unique_ptr<COHOption> loaded(opts.Descriptor()->NewOption(false));
    CGuMemoryStream in(stream.Bytes());
    loaded->Load(in, false);
    // Equality looks at the checked flags and not at availability, so two options can be equal
    // while a copy between them still reports a change.
    EXPECT_TRUE(loaded->IsEqual(*option));
    EXPECT_EQ(loaded->CopyValueTo(*option), 1);  // the availability differs
}

TEST(COHOptionKinds, CheckListItemSets)
{
    // The second item came with version 1; the third was present only up to version 0.
    COHConf::CheckList opts("Sets", 0, {60},
                            {{"old", 0, COHSwitch("+a"), COHSwitch("-a"), 1, 1, 0, COHItemAvailability(0)},
                             {"new", 0, COHSwitch("+b"), COHSwitch("-b"), 1, 0, 1, COHItemAvailability(1)},
                             {"gone", 0, COHSwitch("+c"), COHSwitch("-c"), 0, 0, 2, COHItemAvailability(0, 2)}});
    EXPECT_EQ(opts.Desc().CurrentVersion(), 2u);
    EXPECT_EQ(opts.Desc().PresentItemValue(1), 1);
    // An item no longer present in the current version has no value and reports -1.
    EXPECT_EQ(opts.Desc().PresentItemValue(2), -1);

    PxXmlTree tree("settings");
    PxXmlNode node = tree.Root().NewChild("option");
    node.AddValue("version", 0u);
    node.AddValue("state", "01");
    auto& descriptor = const_cast<COHCheckListDescriptor&>(opts.Desc());
    descriptor.ReadInfoXml(node);
    std::unique_ptr<COHOption> option(opts.Descriptor()->NewDebugOption());
    // The two stored characters belong to "old" (0) and "gone" (1), the items of version 0. The
    // false argument selects release defaults, so "new" gets 1 even though the option was made as
    // a debug one, whose default would be 0.
    option->ReadStateForVariant(node, false);
    std::string text;
    option->GetText(text);
    EXPECT_EQ(text, "01");  // "old" kept unchecked, "new" inserted at its release default, "gone" removed

    PxXmlNode newer = tree.Root().NewChild("newer");
    newer.AddValue("version", 9u);
    // A version above the current one (9 against 2) cannot be mapped and is refused.
    EXPECT_THROW(descriptor.ReadInfoXml(newer), CGiMessageException);

    CGuMemoryStream info;
    info.WriteUChar(2);
    try {
        descriptor.ReadInfo(info, true);
        ADD_FAILURE();
    } catch (const CGiMessageException& error) {
        EXPECT_EQ(error.GetMessage(), "Should not happen: Unsupported option descriptor format version 2 for 'Sets'");
    }
    CGuMemoryStream nothing;
    // With false nothing is read from the stream, so an empty one does not throw.
    descriptor.ReadInfo(nothing, false);
}

TEST(COHOptionKinds, DynListKeepsOnlyTheFormatByte)
{
    COHConf::DynList device("Device", 0, {70},
                            {{"SAM8 small", {"--cpu", "small"}, "S"}, {"SAM8 large", {"--cpu", "large"}, "L"}}, "L", "S");
    TestOptionSet set;
    COHOption* option = set.Add(device.Descriptor());
    COHArgList args;
    option->AppendArgs(args, set);
    EXPECT_EQ(args, (COHArgList{"--cpu", "large"}));
    CGuMemoryStream stream;
    option->Store(stream, 3);
    // Only the number 3 and the format byte are stored; the selected item is not. The loaded
    // option therefore keeps its own debug default "S", although "L" was selected in the one
    // stored.
    EXPECT_EQ(stream.Bytes(), std::string("\0\3\1", 3));
    std::unique_ptr<COHOption> loaded(device.Descriptor()->NewDebugOption());
    CGuMemoryStream in(stream.Bytes().substr(2));
    loaded->Load(in, true);
    std::string text;
    loaded->GetText(text);
    EXPECT_EQ(text, "S");
}

}  // namespace
