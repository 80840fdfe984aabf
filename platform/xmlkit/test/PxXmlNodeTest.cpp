/*
 * Checks how PxXmlNode reads and changes a tree: values kept as child elements, conversions,
 * navigation, null nodes, odd names and deep copies. A PxXmlTree owns the elements in each test
 * and must outlive the nodes taken from it. The nodes are const handles, yet calls on them change
 * the tree, and the result is checked through tree.Text() or by reading back. The failure cases
 * start from a known target value, to show that a failed read leaves it as it was.
 */
#include "platform/xmlkit/PxXmlNode.h"

#include <climits>
#include <gtest/gtest.h>

#include "platform/xmlkit/PxXmlTree.h"

namespace {

// AddValue appends even when the name exists, so "file" appears twice; SetValue on a name not
// there yet appends as well. The exact text also fixes the order of the elements and that true is
// stored as 1.
TEST(PxXmlNode, NamedValuesAreChildElementsWithText)
{
    PxXmlTree tree("project");
    const PxXmlNode root = tree.Root();
    EXPECT_TRUE(root.AddValue("fileVersion", 2));
    EXPECT_TRUE(root.AddValue("name", "Debug"));
    EXPECT_TRUE(root.AddValue("debug", true));
    EXPECT_TRUE(root.AddValue("file", std::string("a.c")));
    EXPECT_TRUE(root.AddValue("file", std::string_view("b.c")));
    // 4294967295 is 2^32 - 1, which a signed 32-bit conversion on the way would spoil.
    EXPECT_TRUE(root.SetValue("size", 4294967295ul));
    EXPECT_TRUE(root.SetValue("offset", -5));
    EXPECT_EQ(tree.Text(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<project>\n"
              "  <fileVersion>2</fileVersion>\n"
              "  <name>Debug</name>\n"
              "  <debug>1</debug>\n"
              "  <file>a.c</file>\n"
              "  <file>b.c</file>\n"
              "  <size>4294967295</size>\n"
              "  <offset>-5</offset>\n"
              "</project>\n");

    std::vector<std::string> files{"kept"};
    // Found values go after those already in the vector, and the result counts only the new ones:
    // 2, though three are then in it.
    EXPECT_EQ(root.GetMultiValue("file", files), 2);
    EXPECT_EQ(files, (std::vector<std::string>{"kept", "a.c", "b.c"}));
    EXPECT_EQ(root.GetMultiValue("none", files), 0);
}

// Two values share the key. Both SetValue calls hit the first, so "one" becomes "first" and then
// empty, while "two" stays.
TEST(PxXmlNode, SetValueReplacesTheFirstValueOnly)
{
    PxXmlTree tree("r");
    const PxXmlNode root = tree.Root();
    root.AddValue("k", "one");
    root.AddValue("k", "two");
    root.SetValue("k", "first");
    root.SetValue("k", "");
    std::vector<std::string> values;
    root.GetMultiValue("k", values);
    EXPECT_EQ(values, (std::vector<std::string>{"", "two"}));
    std::string text = "untouched";
    // The first element decides even when it is empty; the read does not go on to "two".
    EXPECT_TRUE(root.GetValue("k", text));
    EXPECT_EQ(text, "");
}

TEST(PxXmlNode, GetValueConvertsOrLeavesTheTargetAlone)
{
    PxXmlTree tree;
    // The huge number is 2^64, one more than 64 bits can hold; max is 2^64 - 1, the largest that
    // fits.
    ASSERT_TRUE(tree.Parse("<r><n> 42 </n><neg>-1</neg><big>300</big><word>abc</word><empty/>"
                           "<huge>18446744073709551616</huge><t>true</t><max>18446744073709551615</max></r>"));
    const PxXmlNode root = tree.Root();

    int i = 7;
    EXPECT_TRUE(root.GetValue("n", i));
    EXPECT_EQ(i, 42);
    unsigned u = 0;
    // A negative number read as unsigned wraps: -1 becomes UINT_MAX.
    EXPECT_TRUE(root.GetValue("neg", u));
    EXPECT_EQ(u, UINT_MAX);
    unsigned char byte = 0;
    // 300 - 256 = 44 is what remains in the byte.
    EXPECT_TRUE(root.GetValue("big", byte));  // wraps as a C conversion does
    EXPECT_EQ(byte, 300 % 256);
    unsigned long ul = 0;
    EXPECT_TRUE(root.GetValue("max", ul));
    EXPECT_EQ(ul, ULONG_MAX);

    int kept = 9;
    // No digits, no text, too large and no such element all count as failures, and none may touch
    // the 9.
    EXPECT_FALSE(root.GetValue("word", kept));
    EXPECT_FALSE(root.GetValue("empty", kept));
    EXPECT_FALSE(root.GetValue("huge", kept));
    EXPECT_FALSE(root.GetValue("missing", kept));
    EXPECT_EQ(kept, 9);

    bool flag = false;
    // A bool takes the word "true" as well as numbers, where anything but zero is true; other
    // words fail.
    EXPECT_TRUE(root.GetValue("t", flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(root.GetValue("neg", flag));
    EXPECT_TRUE(flag);
    flag = true;
    EXPECT_FALSE(root.GetValue("word", flag));
    EXPECT_TRUE(flag);

    std::string text = "kept";
    EXPECT_FALSE(root.GetValue("missing", text));
    EXPECT_EQ(text, "kept");
    // Unlike for a number, an empty element is a valid string value, so the target is overwritten.
    EXPECT_TRUE(root.GetValue("empty", text));
    EXPECT_EQ(text, "");
}

TEST(PxXmlNode, NavigatesChildElementsOnly)
{
    PxXmlTree tree;
    ASSERT_TRUE(tree.Parse("<w>text<!-- c --><a id=\"1\">x</a>more<b/><a id=\"2\"/><c/></w>"));
    const PxXmlNode root = tree.Root();
    EXPECT_EQ(root.Name(), "w");
    // Value gives the first text only; "more", after the first child element, is not joined to it.
    EXPECT_EQ(root.Value(), "text");

    std::vector<std::string> names;
    for (PxXmlNode n = root.FirstChild(); n; n = n.NextSibling())
        names.push_back(n.Name());
    // The texts between the elements are skipped, and repeated names come in document order.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "a", "c"}));

    std::vector<std::string> ids;
    for (PxXmlNode n = root.FirstChild("a"); n; n = n.NextSibling("a")) {
        std::string id;
        EXPECT_TRUE(n.GetAttribute("id", id));
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2"}));
    std::string none = "kept";
    EXPECT_FALSE(root.GetAttribute("id", none));
    EXPECT_EQ(none, "kept");

    EXPECT_FALSE(root.FirstChild("missing"));
    const PxXmlNode made = root.GetChild("missing");  // created when missing
    ASSERT_TRUE(made);
    // The second call must find the element the first one made, not add another.
    EXPECT_EQ(root.GetChild("missing"), made);
    EXPECT_EQ(root.GetChild("a"), root.FirstChild("a"));

    // Removes the texts along with the elements, so the root is written as an empty tag.
    root.RemoveChildren();
    EXPECT_FALSE(root.FirstChild());
    EXPECT_EQ(root.Value(), "");
    EXPECT_EQ(tree.Text(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<w />\n");
}

TEST(PxXmlNode, NullNodesAnswerNothingAndNeverCrash)
{
    const PxXmlNode null;
    EXPECT_FALSE(null);
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.Name(), "");
    EXPECT_EQ(null.Value(), "");
    EXPECT_FALSE(null.FirstChild());
    EXPECT_FALSE(null.FirstChild("a"));
    EXPECT_FALSE(null.NextSibling());
    EXPECT_FALSE(null.NextSibling("a"));
    EXPECT_FALSE(null.GetChild("a"));
    EXPECT_FALSE(null.NewChild("a"));
    EXPECT_FALSE(null.SetValue("a", 1));
    EXPECT_FALSE(null.AddValue("a", "x"));
    EXPECT_FALSE(null.InsertCopyOfTree(null));
    // Has no result to check; returning at all is the test.
    null.RemoveChildren();
    std::string text = "kept";
    EXPECT_FALSE(null.GetValue("a", text));
    std::vector<std::string> values;
    EXPECT_EQ(null.GetMultiValue("a", values), 0);

    PxXmlTree tree("r");
    // An empty name is refused on a real node too, for creating, writing and reading.
    EXPECT_FALSE(tree.Root().NewChild(""));
    EXPECT_FALSE(tree.Root().SetValue("", "x"));
    EXPECT_FALSE(tree.Root().GetValue("", text));
    EXPECT_FALSE(PxXmlTree().Root());
}

TEST(PxXmlNode, AnyNameReadsBackAsGiven)
{
    // Blanks, markup characters, a tab, or a digit, dash or dot in front cannot stand in an XML
    // element name as they are, so they must be encoded on writing and decoded by Name.
    const std::string names[] = {"Live Watch", "3.1", "a<b>&\"c'", "_x41_", "_xyz", "x_", "caf\xC3\xA9",
                                 "-lead", "tab\there", ".dot", "Toolbar-0000abcd"};
    PxXmlTree tree("desktop");
    for (const std::string& name : names) {
        tree.Root().NewChild(name).SetValue(name, name);
    }
    PxXmlTree back;
    ASSERT_TRUE(back.Parse(tree.Text())) << back.ErrorText();
    PxXmlNode node = back.Root().FirstChild();
    for (const std::string& name : names) {
        ASSERT_TRUE(node) << name;
        EXPECT_EQ(node.Name(), name);
        // Looking a child up by its plain name must reach the same element as the walk, so no two
        // names may end up alike in the file.
        EXPECT_EQ(back.Root().FirstChild(name), node);
        std::string value;
        EXPECT_TRUE(node.GetValue(name, value));
        EXPECT_EQ(value, name);
        node = node.NextSibling();
    }
    EXPECT_FALSE(node);
}

TEST(PxXmlNode, InsertCopyOfTreeCopiesDeeply)
{
    PxXmlTree source;
    ASSERT_TRUE(source.Parse("<s><data><state>1</state><sub a=\"b\"><state>2</state></sub></data></s>"));
    PxXmlTree target("t");
    const PxXmlNode copy = target.Root().InsertCopyOfTree(source.Root().FirstChild("data"));
    ASSERT_TRUE(copy);
    source.Root().RemoveChildren();  // the copy does not depend on the source
    EXPECT_EQ(target.Text(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<t>\n  <data>\n    <state>1</state>\n    <sub a=\"b\">\n      <state>2</state>\n"
                             "    </sub>\n  </data>\n</t>\n");

    // Into its own subtree: the copy is made of the tree as it was.
    const PxXmlNode sub = copy.FirstChild("sub");
    // The target lies inside the tree being copied. Copying while inserting would meet the new
    // nodes again, so the copy must hold sub with its state 2 but no further data element in it.
    ASSERT_TRUE(sub.InsertCopyOfTree(copy));
    int state = 0;
    EXPECT_TRUE(sub.FirstChild("data").FirstChild("sub").GetValue("state", state));
    EXPECT_EQ(state, 2);
    EXPECT_FALSE(sub.FirstChild("data").FirstChild("sub").FirstChild("data"));
}

}  // namespace
