// The display-format dictionaries in the desktop's static section: what is written, what is
// read back, and which dictionaries carry over.
#include <gtest/gtest.h>

#include "debugger/gui/inspect/DgFormatDict.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

struct Saved {
    std::string key;
    std::string value, showAs;  // empty when not written
};

// Reads the saved nodes directly instead of loading them back, so the tests see exactly what was
// written. A missing section gives an empty list, and an absent value leaves its string empty.
std::vector<Saved> Written(const PxXmlNode& section, const char* name) {
    std::vector<Saved> out;
    const PxXmlNode node = section.FirstChild("Watch").FirstChild("Format").FirstChild(name);
    for (PxXmlNode fmt = node.FirstChild(); fmt; fmt = fmt.NextSibling()) {
        Saved saved;
        EXPECT_EQ(fmt.Name(), "Fmt");
        fmt.GetValue("Key", saved.key);
        fmt.GetValue("Value", saved.value);
        fmt.GetValue("ShowAs", saved.showAs);
        out.push_back(saved);
    }
    return out;
}

// The dictionaries outlive a test, so both ends reset them; the tree is new for each test.
class FormatDictionaries : public testing::Test {
protected:
    void SetUp() override { DgResetFormatDictionaries(); }
    void TearDown() override { DgResetFormatDictionaries(); }
    PxXmlTree tree{"Static"};
};

}  // namespace

TEST_F(FormatDictionaries, SavesOnlyWhatHoldsAFormatAndOnlyWatchWindowRoots) {
    const PxXmlNode section = tree.Root();
    DgFormatDict::LoadAllFrom(section);
    // Of the six settings below only two may reach the tree: format 0 holds nothing to keep, and
    // the last three paths do not start with a Watch window's root.
    DgSetWatchFormat("{W}Watch-1:count", 4);
    DgSetWatchShowAs("{W}Watch-1:flags", 2);
    DgSetWatchFormat("{W}Watch-1:zero", 0);
    DgSetWatchFormat("QW:count", 1);
    DgSetWatchFormat("{Wstatic}:count", 1);
    DgSetWatchShowAs("{A}:countcount", 3);
    DgFormatDict::SaveAllTo(section);
    DgFormatDict::LoadAllFrom(section);
    // Saving again empties the node first: every entry once.
    DgFormatDict::SaveAllTo(section);
    const std::vector<Saved> saved = Written(section, "watch_formats");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].key, "{W}Watch-1:count");
    EXPECT_EQ(saved[0].value, "4");
    // A part that was never set is left out rather than written as 0.
    EXPECT_EQ(saved[0].showAs, "");
    EXPECT_EQ(saved[1].key, "{W}Watch-1:flags");
    EXPECT_EQ(saved[1].value, "");
    EXPECT_EQ(saved[1].showAs, "2");
}

TEST_F(FormatDictionaries, LoadingAddsAndReplacesAndKeepsTheRest) {
    const PxXmlNode section = tree.Root();
    DgFormatDict::LoadAllFrom(section);
    DgSetWatchFormat("{W}Watch-1:a", 1);
    DgSetWatchFormat("{W}Watch-1:b", 2);
    DgFormatDict::SaveAllTo(section);
    // Changed after the save, so memory and tree now disagree: 5 against the stored 1. The Quick
    // Watch entry exists only in memory.
    DgSetWatchFormat("{W}Watch-1:a", 5);
    DgSetWatchFormat("QW:kept", 3);
    // The save above allows loading again, so this call really reads: it replaces 5 by 1 and
    // leaves the entry the tree lacks alone.
    DgFormatDict::LoadAllFrom(section);
    EXPECT_EQ(DgGetWatchFormat("{W}Watch-1:a"), 1);
    EXPECT_EQ(DgGetWatchFormat("{W}Watch-1:b"), 2);
    EXPECT_EQ(DgGetWatchFormat("QW:kept"), 3);
    EXPECT_EQ(DgGetWatchShowAs("{W}Watch-1:b"), 0);
    EXPECT_EQ(DgGetWatchFormat("missing"), 0);
    // Loaded once until the next save: a second load changes nothing.
    DgSetWatchFormat("{W}Watch-1:a", 5);
    // No save has happened since the last load, so the tree is not read and the 5 stays.
    DgFormatDict::LoadAllFrom(section);
    EXPECT_EQ(DgGetWatchFormat("{W}Watch-1:a"), 5);
}

TEST_F(FormatDictionaries, MembersOfStructuresTheProgramDoesNotHaveAreDroppedAtLoad) {
    // No program is loaded: no structure is known.
    const PxXmlNode section = tree.Root();
    // Builds by hand the node a save would have written, with a member's format in it.
    const PxXmlNode node = section.NewChild("Watch").NewChild("Format").NewChild("struct_types");
    const PxXmlNode fmt = node.NewChild("Fmt");
    fmt.SetValue("Key", "struct S-x");
    fmt.SetValue("Value", 4);
    DgFormatDict::LoadAllFrom(section);
    EXPECT_EQ(DgStructMemberFormats().GetFormat("struct S-x"), 0);
    // The entry is absent altogether, not merely answered with 0.
    EXPECT_TRUE(DgStructMemberFormats().Entries().empty());
}

TEST_F(FormatDictionaries, TheExpandedPathSet) {
    EXPECT_FALSE(DgIsPathExpanded("{W}Watch-1:s"));
    DgRememberExpandedPath("{W}Watch-1:s");
    // The paths form a set: remembering one twice still takes a single forget to remove it.
    DgRememberExpandedPath("{W}Watch-1:s");
    EXPECT_TRUE(DgIsPathExpanded("{W}Watch-1:s"));
    EXPECT_FALSE(DgIsPathExpanded("{W}Watch-1:s/x"));
    DgForgetExpandedPath("{W}Watch-1:s");
    // Forgetting a path that was never remembered has no effect.
    DgForgetExpandedPath("{W}Watch-1:never");
    EXPECT_FALSE(DgIsPathExpanded("{W}Watch-1:s"));
}
