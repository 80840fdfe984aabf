/*
 * Checks the project settings kinds by storing them to XML, loading that text back and comparing,
 * then checks the handle and accessors that edit them. Stored and Parsed are the two halves of the
 * round trip, so a test can compare whole documents as text. The settings objects live on the
 * test's stack and the handle only points at them, so each is declared before its handle. An
 * override has to be created before the setters are called, and the edits then reach the original
 * only if something other than a revoke follows.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ide/projectmanager/engine/project/PmSettings.h"
#include "ide/projectmanager/engine/project/PmiBuildActionSettings.h"
#include "ide/projectmanager/engine/project/PmiCustomSettings.h"
#include "ide/projectmanager/engine/project/PmiNullSettings.h"
#include "ide/projectmanager/engine/project/PmiUnknownSettings.h"
#include "platform/xmlkit/PxXmlTree.h"

// The GUI's options dialog is the one user of the override protocol.
class PgOptionsDialog {
public:
    static void Create(PmSettings::CustomAccessor& a) { a.CreateOverride(); }
    static void Revoke(PmSettings::CustomAccessor& a) { a.RevokeOverride(); }
    static void Create(PmSettings::BuildActionAccessor& a) { a.CreateOverride(); }
    static void Revoke(PmSettings::BuildActionAccessor& a) { a.RevokeOverride(); }
};

namespace {

// Each call writes under a fresh "data" root, so two results are equal as text when the settings
// stored the same elements in the same order.
std::string Stored(const PmiSettings& settings)
{
    PxXmlTree tree("data");
    settings.Store(tree.Root());
    std::ostringstream out;
    tree.WriteTo(out);
    return out.str();
}

// A parse failure is recorded without ending the test, which then goes on with whatever the tree
// holds.
PxXmlTree Parsed(const std::string& text)
{
    PxXmlTree tree;
    EXPECT_TRUE(tree.Parse(text));
    return tree;
}

}  // namespace

TEST(SettingsKinds, CustomSettingsStoreTheirListsOnlyWhenNotEmpty)
{
    PmiCustomSettings custom(nullptr, nullptr);
    custom.extensions = L".xyz";
    custom.commandLine = L"gen $FILE_PATH$";
    custom.outputs = {L"$FILE_BPATH$.c"};
    const std::string text = Stored(custom);
    // The search text includes the line breaks and indentation, so it pins the writer's layout as
    // well as the nesting of outputs, file and name.
    EXPECT_NE(text.find("<outputs>\n    <file>\n      <name>$FILE_BPATH$.c</name>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<inputs>"), std::string::npos);

    PmiCustomSettings loaded(nullptr, nullptr);
    // The stored text has no inputs element, so this entry goes away only if Load clears a list
    // that the document doesn't mention.
    loaded.inputs = {L"stale"};
    PxXmlTree tree = Parsed(text);
    loaded.Load(tree.Root());
    EXPECT_TRUE(loaded.Equal(&custom));
    EXPECT_TRUE(loaded.inputs.empty());
    EXPECT_EQ(Stored(loaded), text);

    PmiCustomSettings bare(nullptr, nullptr);
    PxXmlTree empty = Parsed(Stored(bare));
    int children = 0;
    for (PxXmlNode c = empty.Root().FirstChild(); c; c = c.NextSibling())
        ++children;
    // With nothing set, two elements are still written and neither list adds one of its own.
    EXPECT_EQ(children, 2);
}

TEST(SettingsKinds, CustomOutputsRunFromTheFirstFileEntry)
{
    PxXmlTree tree = Parsed(
        "<data><extensions>.a</extensions><cmdline>x</cmdline>"
        "<outputs><other/><file><name>one</name></file><note><x>1</x></note><file/></outputs>"
        "<outputs><file><name>four</name></file></outputs></data>");
    PmiCustomSettings custom(nullptr, nullptr);
    custom.Load(tree.Root());
    // The leading other element is skipped. From the first file on, each sibling yields an entry,
    // so file "one", the note and the empty file give "one", "" and "". The second outputs element
    // then adds "four" to the same list.
    EXPECT_EQ(custom.outputs, (std::list<std::wstring>{L"one", L"", L"", L"four"}));
}

TEST(SettingsKinds, EqualityAcrossKinds)
{
    PmiCustomSettings custom(nullptr, nullptr);
    PmiBuildActionSettings action(nullptr, nullptr);
    PmiNullSettings none(nullptr, nullptr);
    PmiUnknownSettings unknown(nullptr, nullptr);
    EXPECT_FALSE(custom.Equal(&action));
    EXPECT_FALSE(action.Equal(&custom));
    // The object that is asked decides: the null and unknown kinds accept a different kind as
    // equal, while the custom and build action kinds above refuse one.
    EXPECT_TRUE(none.Equal(&custom));
    EXPECT_TRUE(unknown.Equal(&action));

    action.preBuild = L"pre";
    action.postBuild = L"post";
    PmiBuildActionSettings loaded(nullptr, nullptr);
    PxXmlTree tree = Parsed(Stored(action));
    loaded.Load(tree.Root());
    EXPECT_TRUE(loaded.Equal(&action));
    EXPECT_EQ(Stored(none), Stored(PmiNullSettings(nullptr, nullptr)));
}

TEST(SettingsKinds, UnknownSettingsKeepTheirElements)
{
    const std::string text = "<data><leaf>1</leaf><tree><a>2</a><b>3</b><a>4</a></tree></data>";
    PmiUnknownSettings unknown(nullptr, nullptr);
    PxXmlTree tree = Parsed(text);
    unknown.Load(tree.Root());
    const std::string stored = Stored(unknown);
    EXPECT_EQ(stored, Stored(*std::unique_ptr<PmiSettings>(unknown.CopyFor(nullptr))));
    PxXmlTree again = Parsed(stored);
    std::ostringstream original;
    tree.WriteTo(original);
    // The comparison is with the parsed tree written out again, not with the input text, because
    // the writer adds its own layout.
    EXPECT_EQ(stored, original.str());
    // Clone gives an object that stores like a new one, without the loaded elements, whereas
    // CopyFor above keeps them. Both return a raw pointer that the caller owns.
    EXPECT_EQ(Stored(*std::unique_ptr<PmiSettings>(unknown.Clone())), Stored(PmiUnknownSettings(nullptr, nullptr)));
}

TEST(SettingsHandle, OverridesEditACopyUntilCommittedOrRevoked)
{
    PmSettings empty(nullptr);
    EXPECT_FALSE(empty);
    EXPECT_EQ(PmSettings::ClassicAccessor(&empty).COHSettings(), nullptr);

    PmiCustomSettings custom(nullptr, nullptr);
    custom.commandLine = L"old";
    custom.outputs = {L"a", L"b", L"c"};
    PmSettings handle(&custom);
    EXPECT_EQ(PmSettings::ClassicAccessor(&handle).COHSettings(), nullptr);
    PmSettings::CustomAccessor accessor(&handle);
    std::list<std::string> outputs = {"x", "y"};
    // The result counts the entries added, not the length of the list: three are appended to the
    // two already there, which makes five.
    EXPECT_EQ(accessor.GetOutputs(&outputs), 3);
    EXPECT_EQ(outputs.size(), 5u);

    PgOptionsDialog::Create(accessor);
    accessor.SetCommandLine("new");
    accessor.SetOutputs({});
    // The setters wrote to the override's copy, so the object the handle was built on still has
    // its old command line.
    EXPECT_EQ(custom.commandLine, L"old");
    EXPECT_EQ(accessor.CommandLine(), "new");
    EXPECT_EQ(Stored(*handle.Imp()).find("<outputs>"), std::string::npos);
    PmSettings original(&custom);
    EXPECT_FALSE(handle.Equal(&original));
    PgOptionsDialog::Revoke(accessor);
    // A revoke doesn't take the handle back to the original settings: it now tests false, like one
    // built on null.
    EXPECT_FALSE(handle);

    PmiBuildActionSettings action(nullptr, nullptr);
    PmSettings actionHandle(&action);
    PmSettings::BuildActionAccessor actions(&actionHandle);
    PgOptionsDialog::Create(actions);
    actions.SetPreBuild("make-version");
    EXPECT_EQ(actions.PreBuild(), "make-version");
    EXPECT_TRUE(action.preBuild.empty());
    PgOptionsDialog::Revoke(actions);
    EXPECT_FALSE(actionHandle);
}
