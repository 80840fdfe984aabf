/*
 * Checks PxXmlTree as a whole, and the file loader and writer classes beside it: writing and
 * reading back, refusal of malformed input, deep nesting, paths and failed saves. SampleTree
 * supplies content that is easily damaged on the way, and States reads its texts back for
 * comparison. Tests that touch the disk work in a TempFolder of their own. A failed load must
 * leave an empty tree, whereas a failed save must leave the target file alone.
 */
#include "platform/xmlkit/PxXmlTree.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "platform/TextConversion.h"
#include "platform/test/TempFolder.h"
#include "platform/xmlkit/PxXmlFileLoader.h"
#include "platform/xmlkit/PxXmlFileWriter.h"

namespace {

// A tree with the kinds of content the system stores: nested sections, repeated values,
// texts that need escaping, blanks and line breaks that must survive.
PxXmlTree SampleTree()
{
    PxXmlTree tree("Workspace");
    const PxXmlNode desktop = tree.Root().GetChild("Desktop");
    const PxXmlNode rect = desktop.GetChild("Positions").NewChild("Top").NewChild("Row0").NewChild("Sizes").NewChild("Wnd1").NewChild("Rect");
    // Repeats one negative value under four names, so that order and sign are both covered.
    for (const char* name : {"Top", "Left", "Bottom", "Right"})
        rect.AddValue(name, -17);
    const PxXmlNode text = tree.Root().NewChild("Texts");
    text.AddValue("state", "a < b && c > \"d\" 'e'");
    text.AddValue("state", "line one\r\nline two\n");
    // Blanks alone would be dropped as layout by default parsing; they are kept because they are
    // the element's only content.
    text.AddValue("state", "   ");
    text.AddValue("state", "  padded  ");
    text.AddValue("state", "\xE2\x82\xAC and \xF0\x9F\x98\x80");
    // Holds the marks that open and close CDATA, which must come back as plain characters.
    text.AddValue("state", "]]> <![CDATA[");
    return tree;
}

// Gives the values in document order, which is why the tests can pick them by index. Without a
// "Texts" element the node is null and the result is empty.
std::vector<std::string> States(const PxXmlTree& tree)
{
    std::vector<std::string> values;
    tree.Root().FirstChild("Texts").GetMultiValue("state", values);
    return values;
}

TEST(PxXmlTree, SameTreeSameBytesAndExactRoundTrip)
{
    const PxXmlTree tree = SampleTree();
    const std::string text = tree.Text();
    // A second tree built from scratch must give the same bytes, so nothing in the output may
    // depend on where nodes lie in memory.
    EXPECT_EQ(SampleTree().Text(), text);

    PxXmlTree back;
    ASSERT_TRUE(back.Parse(text)) << back.ErrorText();
    EXPECT_EQ(back.Text(), text);  // load and save is a fixed point
    EXPECT_EQ(States(back), States(tree));
    EXPECT_EQ(States(back)[1], "line one\r\nline two\n");
    EXPECT_EQ(States(back)[2], "   ");

    const PxXmlTree copy = back;  // a copy is deep
    // Emptying the original shows whether the copy still shares nodes with it.
    back.Root().RemoveChildren();
    EXPECT_EQ(copy.Text(), text);
}

TEST(PxXmlTree, OutputIsWellFormedForAnIndependentParser)
{
    // The check needs an outside program, so a machine without it skips the test instead of
    // failing.
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not available";
    TempFolder temp;
    PxXmlTree tree = SampleTree();
    // Names with blanks and a digit have to be legal XML for another parser too, not just for this
    // one.
    tree.Root().NewChild("odd name 3.1").SetValue("x y", "z");
    ASSERT_TRUE(tree.SaveAs(temp / "sample.xml"));
    const std::string check = "python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' " +
                              (temp / "sample.xml");
    // The script ends with an exception, and so a nonzero code, when the file is not well-formed.
    EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST(PxXmlTree, MalformedInputIsAnErrorNotACrash)
{
    // "<a/><b/>" is refused for its two roots, which pugixml itself accepts. The case with a zero
    // byte gives its length, 3 + 1 + 4 = 8, because a plain literal would end at that byte.
    const std::string cases[] = {
        "",
        "   ",
        "<a>",
        "<a></b>",
        "<a><b></a></b>",
        "<a x=\"1></a>",
        "not xml at all",
        "<?xml version=\"1.0\"?>",
        "<a/><b/>",
        std::string("<a>\0</a>", 8),
        std::string(100000, '<'),
    };
    for (const std::string& text : cases) {
        // Starts with a root element, so that an empty tree afterwards proves the failed parse
        // cleared the old content.
        PxXmlTree tree("old");
        EXPECT_FALSE(tree.Parse(text)) << text.substr(0, 40);
        EXPECT_FALSE(tree.Root()) << text.substr(0, 40);
        EXPECT_FALSE(tree.ErrorText().empty());
    }

    PxXmlTree tree;
    EXPECT_FALSE(tree.Parse("<a><b></a>"));
    // ParseBuffer puts the position into the message for syntax errors.
    EXPECT_NE(tree.ErrorText().find("offset"), std::string::npos) << tree.ErrorText();
}

TEST(PxXmlTree, UnknownReferencesStayLiteralText)
{
    // Entity declarations are never expanded (no entity bombs); references the parser does not
    // know stay in the text as written and are escaped when saved.
    struct Case { const char* xml; const char* value; };
    const Case cases[] = {
        {"<a><v>&undefined;</v></a>", "&undefined;"},
        {"<a><v>&#xZZ;</v></a>", "&#xZZ;"},
        {"<!DOCTYPE a [<!ENTITY e \"&e;&e;\">]><a><v>&e;</v></a>", "&e;"},
    };
    for (const Case& c : cases) {
        PxXmlTree tree;
        ASSERT_TRUE(tree.Parse(c.xml)) << c.xml;
        std::string value;
        EXPECT_TRUE(tree.Root().GetValue("v", value));
        EXPECT_EQ(value, c.value);
        // The second round checks the escaping: "&undefined;" is saved as "&amp;undefined;" and
        // must read back as the same literal text, not gain another layer.
        PxXmlTree back;
        ASSERT_TRUE(back.Parse(tree.Text()));
        EXPECT_TRUE(back.Root().GetValue("v", value));
        EXPECT_EQ(value, c.value);
    }
}

// Each step, from parsing and copying to measuring the depth and saving, has to get by without
// recursion per level, or 100000 levels could overflow the stack.
TEST(PxXmlTree, DeepNestingLoadsSavesAndCopies)
{
    constexpr int depth = 100000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<n>";
    for (int i = 0; i < depth; ++i)
        text += "</n>";
    PxXmlTree tree;
    ASSERT_TRUE(tree.Parse(text));
    const PxXmlTree copy = tree;
    const std::string saved = copy.Text();
    // Each level takes 7 bytes as "<n></n>", about 700000 in all, under the limit of 1000000. Two
    // blanks per level of indentation would add billions.
    EXPECT_LT(saved.size(), 10u * depth);  // no indentation this deep
    PxXmlTree back;
    ASSERT_TRUE(back.Parse(saved));
    EXPECT_EQ(back.Text(), saved);
    int levels = 0;
    for (PxXmlNode n = back.Root(); n; n = n.FirstChild())
        ++levels;
    EXPECT_EQ(levels, depth);
}

TEST(PxXmlTree, LoadsAndSavesFilesByStoredAndWidePaths)
{
    TempFolder temp;
    const PxXmlTree tree = SampleTree();
    // The backslash is the stored form; reading the file by its ordinary path next shows that
    // SaveAs converted it and did not make a file with a backslash in its name.
    const std::string stored = temp.Path() + "\\ws.xml";
    ASSERT_TRUE(tree.SaveAs(stored)) << tree.ErrorText();
    EXPECT_EQ(ReadFileText(temp / "ws.xml"), tree.Text());

    PxXmlTree loaded;
    ASSERT_TRUE(loaded.Load(IfM2U(temp / "ws.xml")));
    EXPECT_EQ(loaded.Text(), tree.Text());

    std::ostringstream stream;
    EXPECT_TRUE(tree.WriteTo(stream));
    EXPECT_EQ(stream.str(), tree.Text());

    // A file that is missing, a folder, or a truncated document empties the tree.
    EXPECT_FALSE(loaded.Load(temp / "missing.xml"));
    // The sample was still loaded here, so the failed read must have emptied it.
    EXPECT_FALSE(loaded.Root());
    EXPECT_FALSE(loaded.Load(temp.Path()));
    // Half of the text ends before the root element is closed, so the file can be read but not
    // parsed.
    WriteFileText(temp / "cut.xml", tree.Text().substr(0, tree.Text().size() / 2));
    EXPECT_FALSE(loaded.Load(temp / "cut.xml"));
    EXPECT_FALSE(loaded.Root());
}

TEST(PxXmlTree, FailedSaveKeepsTheOldFile)
{
    TempFolder temp;
    const std::string path = temp / "keep.xml";
    PxXmlTree old("old");
    ASSERT_TRUE(old.SaveAs(path));
    const std::string before = ReadFileText(path);

    PxXmlTree tree = SampleTree();
    // The parent folder does not exist, and saving does not create it.
    EXPECT_FALSE(tree.SaveAs(temp / "missing/x.xml"));
    EXPECT_FALSE(tree.ErrorText().empty());
    EXPECT_FALSE(tree.SaveAs(""));
    std::filesystem::create_directory(temp / "dir");
    // A folder already has this name, so the finished file cannot take its place.
    EXPECT_FALSE(tree.SaveAs(temp / "dir"));

    // The same tree saves well to a proper path, so the failures before came from the targets.
    ASSERT_TRUE(tree.SaveAs(path));
    EXPECT_NE(ReadFileText(path), before);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.Path()))
        ++entries;
    EXPECT_EQ(entries, 2u);  // keep.xml and dir: no temporary files left
}

TEST(PxXmlTree, CreateRootReplacesTheDocument)
{
    PxXmlTree tree;
    ASSERT_TRUE(tree.Parse("<old><x/></old>"));
    // The old root and its child go, and the returned node is the new root itself, not a copy.
    const PxXmlNode root = tree.CreateRoot("Project");
    EXPECT_EQ(root, tree.Root());
    EXPECT_EQ(tree.Root().Name(), "Project");
    EXPECT_FALSE(tree.Root().FirstChild());
    // An empty name gives no root, but the old document is gone all the same.
    EXPECT_FALSE(tree.CreateRoot(""));
    EXPECT_FALSE(tree.Root());
}

TEST(PxXmlFileLoaderAndWriter, WriteThenReadAProjectFile)
{
    TempFolder temp;
    PxXmlFileWriter writer(L"project");
    writer.Root().AddValue("fileVersion", 2);
    const PxXmlNode config = writer.Root().NewChild("configuration");
    config.AddValue("name", "Debug");
    config.AddValue("debug", 1);
    // Written by a wide path and read below by a narrow one; both must reach the same file.
    ASSERT_TRUE(writer.SaveAs(IfM2U(temp / "a.ztp")));

    PxXmlFileLoader loader;
    // Before a file is loaded the root is null rather than an error.
    EXPECT_FALSE(loader.RootElement());
    ASSERT_TRUE(loader.Load(temp / "a.ztp")) << loader.ErrorText();
    const PxXmlNode root = loader.RootElement();
    EXPECT_EQ(root.Name(), "project");
    int version = 0;
    EXPECT_TRUE(root.GetValue("fileVersion", version));
    EXPECT_EQ(version, 2);
    std::string name;
    EXPECT_TRUE(root.FirstChild("configuration").GetValue("name", name));
    EXPECT_EQ(name, "Debug");

    PxXmlFileLoader missing;
    EXPECT_FALSE(missing.Load((temp / "none.ztp").c_str()));
    EXPECT_FALSE(missing.RootElement());
}

TEST(PxXmlFileLoader, ReadsFilesOtherProgramsWrite)
{
    TempFolder temp;
    // UTF-16 with a byte-order mark, CRLF line ends, a declaration, a comment, CDATA, attributes.
    const std::string utf8 =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<!-- made elsewhere -->\r\n"
        "<platforms version=\"2\">\r\n  <platform><name><![CDATA[SAM8 <core>]]></name></platform>\r\n</platforms>\r\n";
    std::string utf16 = "\xFF\xFE";
    // The text is plain ASCII, so each character becomes its own byte and then a zero byte: "<"
    // turns into 3C 00. This is little-endian order, as the mark FF FE announces.
    for (char ch : utf8) {
        utf16.push_back(ch);
        utf16.push_back('\0');
    }
    WriteFileText(temp / "p.xml", utf16);
    PxXmlFileLoader loader;
    // Works because ParseBuffer leaves it to pugixml to detect the encoding from the first bytes.
    ASSERT_TRUE(loader.Load(temp / "p.xml")) << loader.ErrorText();
    std::string version;
    EXPECT_TRUE(loader.RootElement().GetAttribute("version", version));
    EXPECT_EQ(version, "2");
    std::string name;
    EXPECT_TRUE(loader.RootElement().FirstChild("platform").GetValue("name", name));
    // CDATA content counts as ordinary text, with its angle brackets kept.
    EXPECT_EQ(name, "SAM8 <core>");
}

}  // namespace
