#include <gtest/gtest.h>

#include <string>

#include "ide/projectmanager/engine/build/PmiDepDocument.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

// The tree as the reading code sees it: every element's name with the values its parent gives
// for that name, depth first.
template <class Node>
void Dump(Node parent, std::string& out)
{
    for (Node child = parent.FirstChild(); child; child = child.NextSibling()) {
        std::string name(child.Name());
        std::vector<std::string> values;
        parent.GetMultiValue(name, values);
        out += "<" + name + ">";
        for (const std::string& value : values)
            out += "[" + value + "]";
        Dump(child, out);
        out += "</" + name + ">";
    }
}

template <class Node>
std::string DumpRoot(Node root)
{
    std::string out = "<" + std::string(root.Name()) + ">";
    Dump(root, out);
    return out;
}

// The general XML reader is the oracle: whatever the compact tree takes, it reads the same.
TEST(PmiDepDocument, ReadsWhatTheGeneralReaderReads)
{
    const char* const texts[] = {
        "<project><fileVersion>2</fileVersion><configuration><name>Debug</name></configuration></project>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project>\n  <a>x</a>\n  <a> y </a>\n  <b/>\n</project>\n",
        "\xEF\xBB\xBF<p><t>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;</t></p>",
        "<p><t> </t><u>\n</u><v> <!-- c --> </v><w> <x/> </w></p>",
        "<p><t>first<!-- c -->second</t><t><i/>after</t></p>",
        "<!-- before --><p><q><r>deep</r></q></p><!-- after -->\n",
        "<p><t>$PROJ_DIR$\\m0.s18</t><t >1 2 3</t ></p>",
    };
    for (const char* text : texts) {
        PmiDepDocument document;
        ASSERT_TRUE(document.Parse(text)) << text;
        PxXmlTree tree;
        ASSERT_TRUE(tree.Parse(text)) << text;
        EXPECT_EQ(DumpRoot(document.Root()), DumpRoot(tree.Root())) << text;
    }
    PmiDepDocument document;
    ASSERT_TRUE(document.Parse("<p><n> 42 </n><m>-1</m><k>x</k></p>"));
    unsigned value = 0;
    EXPECT_TRUE(document.Root().GetValue("n", value));
    EXPECT_EQ(value, 42u);
    EXPECT_TRUE(document.Root().GetValue("m", value));
    EXPECT_EQ(value, 4294967295u);
    EXPECT_FALSE(document.Root().GetValue("k", value));
    EXPECT_FALSE(document.Root().GetValue("none", value));
}

// What the engine never writes is left to the general reader, and so is what is not
// well-formed.
TEST(PmiDepDocument, LeavesEverythingElseToTheGeneralReader)
{
    const char* const texts[] = {
        "<p a=\"1\"><t>x</t></p>",
        "<!DOCTYPE p><p/>",
        "<p><![CDATA[x]]></p>",
        "<p>&nbsp;</p>",
        "<p>&#65;</p>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><p/>",
        "<p><_x0041_>x</_x0041_></p>",
        "<p><t>x</u></p>",
        "<p><t>x</t>",
        "<p/><q/>",
        "text<p/>",
        "<p/>text",
        "",
        "<",
        "<p",
    };
    for (const char* text : texts) {
        PmiDepDocument document;
        EXPECT_FALSE(document.Parse(text)) << text;
    }
}

}  // namespace
