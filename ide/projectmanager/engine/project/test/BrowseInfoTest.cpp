/*
 * Tests the browse information of a configuration and the two internal build tools that produce
 * it. Parsing a source feeds a working database, while queries read a published copy that changes
 * only on ReloadBrowseInfo, so the tests call Browse, then reload, then query. Each fixture works
 * on real files in a temporary folder, because the parser reads sources from disk and the
 * configuration deletes its merged output files when it is destroyed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmiBuildSupervisor.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/PmtParserConfiguration.h"
#include "ide/projectmanager/engine/browse/PmBrowseItem.h"
#include "ide/projectmanager/engine/build/PmiBrowseTools.h"
#include "ide/projectmanager/engine/project/PmBuildEvent.h"
#include "ide/projectmanager/engine/project/PmSimpleGeneralSettingsProvider.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiProject.h"
#include "ide/projectmanager/engine/test/RecordingHost.h"

namespace {

// A project folder of its own with one configuration (no tool chain).
struct Fixture {
    std::filesystem::path root;
    // Held by pointer so that a test, and the destructor, can destroy the project while the folder
    // still exists.
    std::unique_ptr<PmiProject> project = std::make_unique<PmiProject>(nullptr);
    // Owned by the project; it dangles once the project is reset.
    PmiConfiguration* configuration = nullptr;

    Fixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "browse-info-XXXXXX").string();
        // mkdtemp replaces the X characters inside the pattern itself, so on success the pattern
        // holds the folder's real name; on failure the root stays empty.
        root = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
        project->SetFilePath(StoredPath((root / "app.ztp").string()));
        auto made = std::make_unique<PmiConfiguration>(project.get(), L"Debug", nullptr, nullptr, 0);
        configuration = made.get();
        project->AppendConfiguration(std::move(made));
    }
    ~Fixture()
    {
        // The project goes first, since destroying its configuration deletes merged files inside
        // the folder. The error code keeps remove_all from throwing out of a destructor.
        project.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = root / name;
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before a parse can read the file.
        std::ofstream(path) << text;
        return path.string();
    }
    // Parses a source file as the browse compiler does, with the output's marker beside it.
    std::wstring Browse(const std::string& source, const std::vector<std::string>& options = {})
    {
        // The extension is added to the full source name: "a.c" gives "a.c.pbi".
        const std::wstring output = StoredPath((root / (source + ".pbi")).string());
        std::ofstream(NativePath(output)) << "marker\n";
        PmtParserConfiguration data;
        // Gives __monitor an empty text, as the first test's source puts that word in front of a
        // function.
        data.Add("__monitor", "");
        configuration->AddBrowseFile(StoredPath((root / source).string()), output, host, data, options);
        return output;
    }
    // Outlives the project although it is declared last, because the destructor's body resets the
    // project before any member is destroyed.
    RecordingHost host;
};

// Records the kind of each event in order of arrival, repeats included. The tests only create one
// and never register it, and it has to exist before the calls whose events it should see.
class Events : public PmBuildEventSubscriber {
public:
    void OnBuildEvent(PmBuildEvent& event) override { kinds.push_back(event.Kind()); }
    std::vector<int> kinds;
};

std::vector<std::string> Names(const std::vector<PmBrowseItem*>& items)
{
    std::vector<std::string> names;
    for (PmBrowseItem* item : items)
        names.push_back(item->BaseName());
    return names;
}

TEST(BrowseInfo, QueriesAnswerFromThePublishedCopyOnly)
{
    Fixture f;
    f.Write("inc.h", "struct P { int x; };\n");
    f.Write("a.c", "#include \"inc.h\"\n__monitor int f(int a) { }\nint g;\n");
    f.Browse("a.c");
    std::vector<PmBrowseItem*> items;
    // The parse is done, but nothing is published yet, so the query finds nothing.
    EXPECT_EQ(f.configuration->FindDefinitions("f", &items), 0);
    EXPECT_TRUE(items.empty());
    f.configuration->ReloadBrowseInfo();
    EXPECT_EQ(f.configuration->FindDefinitions("f", &items), 1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->FullName(), "f(int)");
    EXPECT_EQ(items[0]->Line(), 2);
    // Lines and columns count from 1: "__monitor " takes columns 1 to 10 and "int " 11 to 14,
    // which puts f at 15.
    EXPECT_EQ(items[0]->Column(), 15);
    items.clear();
    EXPECT_EQ(f.configuration->ListDefinitions(&items), 4);
    // The second call appends to the same vector but returns only its own count, 4, while the
    // vector then holds 8 items. The four are P and x from the header and f and g from the source;
    // the parameter a is not among them.
    EXPECT_EQ(f.configuration->ListDefinitions(&items), 4);
    EXPECT_EQ(Names(items), (std::vector<std::string>{"P", "f", "g", "x", "P", "f", "g", "x"}));
    // Only the included header is reported as a dependency, not the parsed source.
    EXPECT_EQ(f.host.dependencies, (std::vector<std::string>{(f.root / "inc.h").string()}));
}

TEST(BrowseInfo, SwitchingOffEmptiesTheWorkingDatabaseAndKeepsThePublishedOne)
{
    Fixture f;
    Events events;
    f.Write("a.c", "int g;\n");
    const std::wstring output = f.Browse("a.c");
    f.configuration->BrowseDatabaseLinked();
    EXPECT_TRUE(f.configuration->BrowseInfoAvailable());
    EXPECT_TRUE(f.configuration->IsBrowseFileMerged(output));
    f.configuration->ReloadBrowseInfo();
    f.configuration->EnableBrowseInfo(true);
    // The calls so far have raised one event between them; switching off adds the second.
    EXPECT_EQ(events.kinds, std::vector<int>{4});
    f.configuration->EnableBrowseInfo(false);
    EXPECT_EQ(events.kinds, (std::vector<int>{4, 4}));
    EXPECT_FALSE(f.configuration->BrowseInfoEnabled());
    EXPECT_FALSE(f.configuration->BrowseInfoAvailable());
    EXPECT_FALSE(f.configuration->IsBrowseFileMerged(output));
    // The files stay on disk; the published database keeps its content until the next reload.
    EXPECT_TRUE(std::filesystem::exists(NativePath(output)));
    std::vector<PmBrowseItem*> items;
    // The one definition is g, still served from the copy published before switching off.
    EXPECT_EQ(f.configuration->ListDefinitions(&items), 1);
    f.configuration->ReloadBrowseInfo();
    EXPECT_EQ(f.configuration->ListDefinitions(&items), 0);
    std::string value;
    EXPECT_TRUE(f.configuration->GetValue("browseinfo", &value));
    EXPECT_EQ(value, "off");
}

TEST(BrowseInfo, AFailedParseIsMergedAndPassesOn)
{
    Fixture f;
    f.Write("a.c", "int g;\n");
    const std::wstring output = StoredPath((f.root / "a.pbi").string());
    PmtParserConfiguration data;
    // The option "-I" comes without a folder and makes the parse throw. The output still counts as
    // merged, although this test never creates that file.
    EXPECT_THROW(f.configuration->AddBrowseFile(StoredPath((f.root / "a.c").string()), output, f.host, data, {"-I"}),
                 std::runtime_error);
    EXPECT_TRUE(f.configuration->IsBrowseFileMerged(output));
}

TEST(BrowseInfo, DestroyingTheConfigurationRemovesTheMergedFiles)
{
    std::string marker;
    {
        Fixture f;
        f.Write("a.c", "int g;\n");
        marker = NativePath(f.Browse("a.c"));
        ASSERT_TRUE(std::filesystem::exists(marker));
        // Reset by hand, while the folder is still there: the fixture's destructor removes the
        // whole folder and would hide whether the configuration had deleted the file itself.
        f.project.reset();
        EXPECT_FALSE(std::filesystem::exists(marker));
    }
}

TEST(BrowseTools, TakePartOnlyWhileBrowseInformationIsOn)
{
    PmiBrowseCompiler compiler;
    PmiBrowseLinker linker;
    PmSimpleGeneralSettingsProvider provider;
    // With no value set for "browseinfo" the tool is inactive, the same as with "off".
    EXPECT_FALSE(compiler.IsActive(&provider));
    provider.SetValue("browseinfo", "on");
    EXPECT_TRUE(compiler.IsActive(&provider));
    EXPECT_TRUE(linker.IsActive(&provider));
    provider.SetValue("browseinfo", "off");
    EXPECT_FALSE(linker.IsActive(&provider));
    EXPECT_EQ(compiler.Name(), L"BICOMP");
    EXPECT_EQ(linker.Name(), L"BMERGEX");
    EXPECT_TRUE(compiler.IsInternalTool() && compiler.IsBackgroundTool());
    EXPECT_TRUE(linker.IsInternalTool() && linker.IsBackgroundTool());
    std::vector<std::wstring> extensions;
    compiler.GetDefaultExtensions(extensions);
    EXPECT_EQ(extensions, (std::vector<std::wstring>{L".c", L".cc", L".cpp"}));
    // The vector still holds the compiler's three extensions here; the expected single entry shows
    // that the call replaces the content instead of appending.
    linker.GetDefaultExtensions(extensions);
    EXPECT_EQ(extensions, std::vector<std::wstring>{L".pbi"});
}

TEST(BrowseTools, WithoutAnObjectFolderThereIsNoOutput)
{
    Fixture f;
    PmiFile* source = f.configuration->FileNode(L"\\src\\a.c");
    PmiBrowseCompiler compiler;
    PmiBrowseLinker linker;
    PmiSilentBuildSupervisor supervisor;
    // The fixture's configuration has no tool chain and so no object folder to place an output in;
    // both tools report this by throwing.
    EXPECT_THROW(compiler.OutputFor(*source, *f.configuration, supervisor), PmiBuildError);
    EXPECT_THROW(linker.Output(*f.configuration, supervisor), PmiBuildError);
}

}  // namespace
