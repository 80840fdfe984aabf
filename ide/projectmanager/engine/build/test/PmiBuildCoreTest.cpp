/*
 * Exercises the build core with fake tools on real files: parsing of extensions and paths, tool
 * lookup, the choice of what to rebuild, the dependency file, build requests and access from two
 * threads. Most tests use BuildFixture, which joins a chain, a project, a dependency graph and a
 * build tree in a fresh folder. The recorded command lines show which tools ran, and result_ holds
 * what the make returned: 0 for success, 1 for a failure, 2 for a stop. Tests that move the graph
 * into a map hand it back at the end, because the configuration was built on a raw pointer to it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/shellkit/IfLanguage.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/build/PmiBuildRequests.h"
#include "ide/projectmanager/engine/build/PmiBuildTree.h"
#include "ide/projectmanager/engine/build/PmiDebugger.h"
#include "ide/projectmanager/engine/build/PmiDepGraph.h"
#include "ide/projectmanager/engine/build/PmiInvocation.h"
#include "ide/projectmanager/engine/build/PmiToolChain.h"
#include "ide/projectmanager/engine/build/test/FakeDescriptor.h"
#include "ide/projectmanager/engine/project/PmBuildEvent.h"
#include "ide/projectmanager/engine/project/PmGeneralSettingsProvider.h"
#include "ide/projectmanager/engine/project/PmNode.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"
#include "ide/projectmanager/engine/project/PmiProject.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace fs = std::filesystem;

namespace {

// Settings that answer a single question, when a make should stop; other keys report no value and
// leave the output alone.
class StopProvider : public PmGeneralSettingsProvider {
public:
    explicit StopProvider(std::string stop) : stop_(std::move(stop)) {}
    bool GetValue(const std::string& key, std::string* value) const override
    {
        if (key != kStopWhenKey)
            return false;
        *value = stop_;
        return true;
    }

private:
    std::string stop_;
};

TEST(PmiExtensions, ParseAndMatch)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        std::vector<std::wstring> tokens;
    };
    // A dot starts a new extension even without a separator, so ".c.h" gives two. Empty items are
    // passed over, but a text with no extension at all is refused. A refused text may still leave
    // tokens behind, as ".c*" does, so a caller has to look at the result first.
    const Case cases[] = {
        {L".c; .cpp,.cc", true, {L".c", L".cpp", L".cc"}},
        {L".c .h", true, {L".c", L".h"}},
        {L".c.h", true, {L".c", L".h"}},
        {L"  .s18  ;; , .asm", true, {L".s18", L".asm"}},
        {L"c", false, {}},
        {L".c*", false, {L".c"}},
        {L".", false, {}},
        {L"", false, {}},
        {L"   ", false, {}},
    };
    for (const Case& c : cases) {
        // A fresh list for every case, so the tokens compared come from this text alone.
        std::vector<std::wstring> tokens;
        EXPECT_EQ(ParseExtensionList(c.text, &tokens), c.ok) << std::string(c.text, c.text + wcslen(c.text));
        EXPECT_EQ(tokens, c.tokens);
    }
    // Letter case is ignored: ".C" matches ".c".
    EXPECT_TRUE(MatchesExtension(L"\\p\\main.C", {L".c", L".h"}));
    // The dot belongs to the folder "\p.d"; the file name has no extension and matches nothing.
    EXPECT_FALSE(MatchesExtension(L"\\p.d\\Makefile", {L".d", L".h"}));
    // An empty list matches no file.
    EXPECT_FALSE(MatchesExtension(L"\\p\\main.c", {}));
}

TEST(PmiPaths, PathListsAndFileRelativePaths)
{
    PmiFile a(L"\\p\\src\\a.s");
    PmiFile b(L"\\p\\b c.s");
    std::ostringstream out;
    WritePathList(out, {&a, &b});
    // Paths are joined by one space and not quoted, so a path with a space, like "\p\b c.s",
    // cannot be told apart again from the text.
    EXPECT_EQ(out.str(), "\\p\\src\\a.s \\p\\b c.s");
    struct Case {
        std::wstring in, out;
    };
    // A relative path starts from the folder of a.s, "\p\src", and ".." is resolved away: "..\x.h"
    // becomes "\p\x.h". An absolute path stays as it is.
    for (const Case& c : {Case{L"inc\\x.h", L"\\p\\src\\inc\\x.h"}, Case{L"..\\x.h", L"\\p\\x.h"},
                          Case{L"\\abs\\x.h", L"\\abs\\x.h"}}) {
        std::wstring path = c.in;
        MakeAbsoluteAgainstFile(a, path);
        EXPECT_EQ(path, c.out);
    }
}

// A project in a fresh folder with the fake tool chain, one configuration and its own tree.
class BuildFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        folder_ = fs::temp_directory_path() / ("pmibuild" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same id may have left the folder behind.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        chain_ = std::make_unique<PmiStandardToolChain>(L"FAKE", L"Fake family");
        part_ = std::make_unique<FakeDescriptorPart>(&runs_);
        // No such library exists; the chain only uses the path, from which the tool kit folder is
        // derived.
        chain_->AddPart(part_.get(), Stored("kit/bin/fake.so"));
        // Has to come before the tools are listed below, since it adds the engine's own tools, and
        // these need settings too.
        chain_->CompleteSetup();
        project_ = std::make_unique<PmiProject>(nullptr);
        project_->SetFilePath(Stored("app.ztp"));
        graph_ = std::make_unique<PmiDepGraph>();
        auto configuration = std::make_unique<PmiConfiguration>(project_.get(), L"Debug", chain_.get(), graph_.get(), 0);
        // The raw pointer is taken before ownership moves to the project.
        configuration_ = configuration.get();
        project_->AppendConfiguration(std::move(configuration));
        // The configuration and the graph refer to each other, so this half of the link waits
        // until both exist.
        graph_->SetConfiguration(configuration_);
        std::vector<PmiTool*> tools;
        chain_->GetTools(tools);
        // Every tool of the chain gets settings at the root node, which files added later lie
        // below.
        for (PmiTool* tool : tools)
            configuration_->AddSettings(configuration_->RootNode(), tool, tool->CreateSettings(*configuration_));
        tree_ = std::make_unique<PmiBuildTree>(*configuration_);
    }
    void TearDown() override
    {
        // The tree refers to the configuration, which the project owns, so the tree goes first.
        tree_.reset();
        project_.reset();
        fs::remove_all(folder_);
    }

    // Turns a path below the test folder into the stored form the engine works with; NativePath
    // goes the other way.
    std::wstring Stored(const std::string& relative) { return StoredPath((folder_ / relative).string()); }
    void Write(const std::string& relative, const std::string& text)
    {
        fs::create_directories((folder_ / relative).parent_path());
        std::ofstream(folder_ / relative) << text;
    }
    PmiFile* AddSource(const std::string& relative, const std::string& text)
    {
        // The file is on disk before the project learns of it.
        Write(relative, text);
        return project_->InsertFile(project_->RootGroup(), Stored(relative));
    }
    // Writes a file again, as an editor does: the file system stamps it with its own clock,
    // which advances in ticks of a few milliseconds, so the test waits for the next tick.
    void Touch(const std::string& relative)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The same bytes are written back, so only the time changes. The reader is closed first,
        // because opening for output truncates the file.
        std::ifstream in(folder_ / relative, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        in.close();
        std::ofstream(folder_ / relative, std::ios::binary) << text;
    }
    std::vector<std::string> Make(PmGeneralSettingsProvider* provider = nullptr)
    {
        // Cleared in place, not replaced: the fake tools hold the address of this list. The result
        // then shows this make alone.
        runs_.clear();
        result_ = tree_->Make(provider);
        return runs_;
    }
    std::string Path(const std::string& relative) { return U2M(Stored(relative)); }

    fs::path folder_;
    std::vector<std::string> runs_;
    std::unique_ptr<PmiStandardToolChain> chain_;
    std::unique_ptr<FakeDescriptorPart> part_;
    std::unique_ptr<PmiProject> project_;
    std::unique_ptr<PmiDepGraph> graph_;
    // Owned by project_ and valid until TearDown resets that.
    PmiConfiguration* configuration_ = nullptr;
    std::unique_ptr<PmiBuildTree> tree_;
    int result_ = -1;
};

TEST_F(BuildFixture, ChainSortsAndFindsTools)
{
    std::vector<PmiTool*> tools;
    chain_->GetTools(tools);
    std::vector<std::wstring> names;
    for (PmiTool* tool : tools)
        names.push_back(tool->Name());
    // General, ASM and LINK come from the fake part, the other four from CompleteSetup. The linker
    // is last although the part was added first, which shows that the list is sorted and not
    // merely appended to.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"General", L"ASM", L"CUSTOM", L"BICOMP", L"BMERGEX", L"BUILDACTION",
                                                L"LINK"}));
    // Two levels up from "kit/bin/fake.so".
    EXPECT_EQ(chain_->GetToolkitDir(), Stored("kit"));
    // The 7 is the fake tool's own archive version; an unknown name gives -1.
    EXPECT_EQ(chain_->GetArchiveVersion(L"ASM"), 7);
    EXPECT_EQ(chain_->GetArchiveVersion(L"NONE"), -1);
    EXPECT_EQ(chain_->GetToolType(L"General"), 1);
    EXPECT_EQ(chain_->GetToolType(L"LINK"), 2);
    EXPECT_EQ(chain_->GetToolType(L"NONE"), 0);
    PmiFile* source = AddSource("a.s", "");
    PmiSilentBuildSupervisor silent;
    EXPECT_EQ(chain_->FindToolForFile(*source, *configuration_, silent, false), chain_->FindTool(L"ASM"));

    PmiTool* assembler = chain_->FindTool(L"ASM");
    // An extension without its dot is refused, and the refusal leaves no override behind.
    EXPECT_FALSE(assembler->SetExtensionOverride(L"c"));
    EXPECT_FALSE(assembler->GetExtensionOverride(nullptr));
    // An override replaces the default list: ".s" is gone from the inputs read below, and the case
    // of ".S" is kept.
    EXPECT_TRUE(assembler->SetExtensionOverride(L".S;.asm"));
    std::vector<std::wstring> inputs;
    assembler->GetInputExtensions(inputs);
    EXPECT_EQ(inputs, (std::vector<std::wstring>{L".S", L".asm"}));
    // Clearing brings back the descriptor's own list.
    assembler->ClearExtensionOverride();
    EXPECT_FALSE(assembler->GetExtensionOverride(nullptr));
    EXPECT_EQ(assembler->DefaultExtensionString(), L".s");
}

// The overrides live in the user's settings folder: only a stored override makes the chain's
// folder; saving none removes the file and makes nothing (the manager saves at every exit).
TEST_F(BuildFixture, ExtensionOverridesAreStoredOnlyWhenThereAreAny)
{
    const char* before = std::getenv("XDG_CONFIG_HOME");
    // Copied, because setenv may invalidate the pointer getenv returned; afterwards that pointer
    // only tells whether the variable was set.
    const std::string kept = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    fs::create_directories(folder_ / "config");
    const fs::path chainFolder = folder_ / "config" / "Norvik Zentrio" / "FAKE";

    // Neither saving nor loading may create the chain's folder while there is no override.
    chain_->SaveExtensionOverrides();
    chain_->LoadExtensionOverrides();
    EXPECT_FALSE(fs::exists(chainFolder));

    PmiTool* assembler = chain_->FindTool(L"ASM");
    ASSERT_TRUE(assembler->SetExtensionOverride(L".S;.asm"));
    chain_->SaveExtensionOverrides();
    EXPECT_TRUE(fs::is_regular_file(chainFolder / "FAKE.xov"));
    // Dropped from memory first, so the text checked below can only have come from the file.
    assembler->ClearExtensionOverride();
    chain_->LoadExtensionOverrides();
    std::wstring text;
    EXPECT_TRUE(assembler->GetExtensionOverride(&text));
    EXPECT_EQ(text, L".S;.asm");
    // With the last override gone, saving deletes the file instead of writing an empty one.
    assembler->ClearExtensionOverride();
    chain_->SaveExtensionOverrides();
    EXPECT_FALSE(fs::exists(chainFolder / "FAKE.xov"));

    if (before)
        ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(BuildFixture, MakeRunsWhatIsOutOfDate)
{
    Write("inc/defs.h", "");
    Write("inc/more.h", "");
    // A relative name is resolved against the folder of the source that includes it.
    AddSource("a.s", "include inc/defs.h\n");
    // Tools on this platform report absolute POSIX paths.
    AddSource("b.s", "include " + (folder_ / "inc/more.h").string() + "\n");

    std::vector<std::string> runs = Make();
    EXPECT_EQ(result_, 0);
    // Nothing has been built yet, so both sources are assembled in project order and the link
    // follows. The output is named after the project file: "app.ztp" gives "out/app.out".
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], "ASM " + Path("a.s") + " " + Path("obj/a.o"));
    EXPECT_EQ(runs[1], "ASM " + Path("b.s") + " " + Path("obj/b.o"));
    EXPECT_EQ(runs[2], "LINK " + Path("out/app.out") + " " + Path("obj/a.o") + " " + Path("obj/b.o"));
    EXPECT_TRUE(fs::exists(folder_ / "out/app.out"));

    runs = Make();
    // The first make left everything up to date, so the second starts no tool.
    EXPECT_TRUE(runs.empty()) << ::testing::PrintToString(runs);
    EXPECT_EQ(result_, 0);

    Touch("b.s");
    runs = Make();
    // Only b.s is assembled again; the link follows because b.o has changed.
    ASSERT_EQ(runs.size(), 2u);
    // "ASM " is four characters, so the prefix compared is the tool's name and the path of its
    // input.
    EXPECT_EQ(runs[0].substr(0, 4 + Path("b.s").size()), "ASM " + Path("b.s"));
    EXPECT_EQ(runs[1].substr(0, 4), "LINK");

    // A file the assembler reported as read rebuilds its dependant.
    Touch("inc/defs.h");
    runs = Make();
    ASSERT_EQ(runs.size(), 2u) << ::testing::PrintToString(runs);
    EXPECT_EQ(runs[0].substr(0, 4 + Path("a.s").size()), "ASM " + Path("a.s"));
    // The same check for the header that b.s reported by its absolute path.
    Touch("inc/more.h");
    runs = Make();
    ASSERT_EQ(runs.size(), 2u) << ::testing::PrintToString(runs);
    EXPECT_EQ(runs[0].substr(0, 4 + Path("b.s").size()), "ASM " + Path("b.s"));

    // A missing output is out of date; a missing input too.
    fs::remove(folder_ / "obj/a.o");
    runs = Make();
    // The assembler restores a.o, and the link follows.
    EXPECT_EQ(runs.size(), 2u) << ::testing::PrintToString(runs);
    // The fake assembler never opens the files it reports, so the make succeeds without the
    // header. What is checked is that a recorded input that has vanished does not fail the make.
    fs::remove(folder_ / "inc/defs.h");
    Make();
    EXPECT_EQ(result_, 0);
}

TEST_F(BuildFixture, FailuresStopTheirDependants)
{
    AddSource("a.s", "error\n");
    AddSource("b.s", "");
    std::vector<std::string> runs = Make();
    EXPECT_EQ(result_, 1);
    // The failure of a.s does not hold up b.s, which does not depend on it. The link does, as it
    // needs a.o, and is left out.
    ASSERT_EQ(runs.size(), 2u);  // both sources, no link
    EXPECT_FALSE(fs::exists(folder_ / "out/app.out"));

    // Stop at errors: the failing run ends the make as stopped, before the next source.
    StopProvider errors("errors");
    // b.s is made due as well, so the single run proves that the make ended at a.s rather than
    // having nothing more to do.
    Touch("b.s");
    runs = Make(&errors);
    EXPECT_EQ(result_, 2);
    EXPECT_EQ(runs.size(), 1u);

    // Warnings pass unless the make stops at warnings.
    Write("a.s", "warning\n");
    Touch("a.s");
    runs = Make(&errors);
    EXPECT_EQ(result_, 0);
    // Three runs: a.s with its warning, b.s still due from the stopped make, and the link.
    EXPECT_EQ(runs.size(), 3u) << ::testing::PrintToString(runs);
    StopProvider warnings("warnings");
    Touch("a.s");
    Make(&warnings);
    // The same warning now ends the make as stopped.
    EXPECT_EQ(result_, 2);
}

TEST_F(BuildFixture, AbortStopsTheWalk)
{
    AddSource("a.s", "");
    // The request is made before the walk begins and still holds when Make starts: no tool runs
    // and the make reports a stop.
    tree_->Abort();
    EXPECT_EQ(Make().size(), 0u);
    EXPECT_EQ(result_, 2);
}

TEST_F(BuildFixture, CleanDeletesTheOutputs)
{
    AddSource("a.s", "");
    Make();
    ASSERT_TRUE(fs::exists(folder_ / "obj/a.o"));
    // Clean returns 0 on success and removes both the object and the linked file, while the source
    // stays.
    EXPECT_EQ(tree_->Clean(), 0);
    EXPECT_FALSE(fs::exists(folder_ / "obj/a.o"));
    EXPECT_FALSE(fs::exists(folder_ / "out/app.out"));
    EXPECT_TRUE(fs::exists(folder_ / "a.s"));
}

TEST_F(BuildFixture, TimesAreComparedInNanoseconds)
{
    PmiFile* source = AddSource("a.s", "");
    Make();
    PmiSilentBuildSupervisor silent;
    ASSERT_FALSE(tree_->Invocations().empty());
    PmiInvocation* invocation = tree_->Invocations().front().get();
    // Makes sure that the first invocation is the assembler's run on a.s, whose times are changed
    // below.
    ASSERT_EQ(invocation->PrimaryInput(), source);
    EXPECT_TRUE(invocation->IsUpToDate(silent, false));
    // A change one nanosecond after the output, within the same second, is seen.
    auto output = fs::last_write_time(folder_ / "obj/a.o");
    fs::last_write_time(folder_ / "a.s", output + std::chrono::nanoseconds(1));
    EXPECT_FALSE(invocation->IsUpToDate(silent, false));
    // Equal times count as up to date; only a strictly newer input is out of date.
    fs::last_write_time(folder_ / "a.s", output);
    EXPECT_TRUE(invocation->IsUpToDate(silent, false));
    // Far in the future (after 2038) is still newer, not a sentinel.
    fs::last_write_time(folder_ / "a.s", output + std::chrono::hours(24 * 365 * 40));
    EXPECT_FALSE(invocation->IsUpToDate(silent, false));
    // A forced rebuild wins over the times.
    fs::last_write_time(folder_ / "a.s", output);
    // The times are equal again, so the force alone can make the answer false.
    graph_->ForceRebuild(source, invocation->Tool());
    EXPECT_FALSE(invocation->IsUpToDate(silent, false));
}

TEST_F(BuildFixture, DependencyFileReadsBackUnchanged)
{
    AddSource("a.s", "include inc/defs.h\n");
    AddSource("sub/b.s", "");
    Write("inc/defs.h", "");
    Make();
    // One forced entry has no file, as fits a tool that takes many inputs, and the next names a
    // source. Both kinds have to survive the round trip.
    graph_->ForceRebuild(nullptr, chain_->FindTool(L"LINK"));
    graph_->ForceRebuild(project_->FileNode(Stored("a.s")), chain_->FindTool(L"ASM"));
    PmiDepGraphMap map;
    // The map owns its graphs, so the fixture gives its graph up for the length of the test.
    map[L"Debug"].reset(graph_.release());
    std::wstring depPath = Stored("app.dep");
    // The checksum is an arbitrary number; loading must be given the same one for the records to
    // count as current.
    ASSERT_TRUE(SaveDepFile(map, depPath, 0x1234abcd));
    PxXmlTree written;
    ASSERT_TRUE(written.Load(NativePath(depPath)));
    std::string first = written.Text();
    EXPECT_NE(first.find("<fileVersion>2</fileVersion>"), std::string::npos);
    EXPECT_NE(first.find("[ROOT_NODE]"), std::string::npos);
    EXPECT_NE(first.find("[MULTI_TOOL]"), std::string::npos);
    // Files are written relative to the project folder, not with the path of the test folder.
    EXPECT_NE(first.find("$PROJ_DIR$\\obj\\a.o"), std::string::npos);

    // Emptied, so that what is found after loading was read from the file. The next check confirms
    // that the old records are gone.
    map[L"Debug"]->Clear();
    EXPECT_EQ(map[L"Debug"]->ProducerOf(project_->FileNode(Stored("obj/a.o"))), nullptr);
    ASSERT_TRUE(LoadDepFile(map, depPath, Stored("app.ztp"), 0x1234abcd));
    EXPECT_FALSE(map[L"Debug"]->RebuildAll());
    EXPECT_TRUE(map[L"Debug"]->IsForced(nullptr, chain_->FindTool(L"LINK")));
    ASSERT_TRUE(SaveDepFile(map, depPath, 0x1234abcd));
    PxXmlTree again;
    ASSERT_TRUE(again.Load(NativePath(depPath)));
    // Comparing the whole text also checks that the order of the entries is kept.
    EXPECT_EQ(again.Text(), first);

    // A checksum that differs marks the configuration for a full rebuild.
    ASSERT_TRUE(LoadDepFile(map, depPath, Stored("app.ztp"), 99));
    EXPECT_TRUE(map[L"Debug"]->RebuildAll());
    // Back to the fixture before the map would destroy the graph.
    graph_.reset(map[L"Debug"].release());
}

TEST_F(BuildFixture, DependencyFileVersionsAndIndices)
{
    PmiDepGraphMap map;
    map[L"Debug"].reset(graph_.release());
    // Each document starts from an empty graph with the rebuild mark off, so a mark seen
    // afterwards comes from that document. The 5 is the checksum the documents must carry.
    auto read = [&](const std::string& text) {
        map[L"Debug"]->Clear();
        map[L"Debug"]->SetRebuildAll(false);
        PxXmlTree tree;
        ASSERT_TRUE(tree.Parse(text));
        ReadDepDocument(map, tree.Root(), Stored("app.ztp"), 5);
    };
    PmiFile* a = project_->FileNode(Stored("a.s"));
    PmiTool* assembler = chain_->FindTool(L"ASM");
    // Indices beyond the table are ignored; reading stops at the first non-number.
    read("<project><fileVersion>2</fileVersion><fileChecksum>5</fileChecksum><configuration><name>Debug</name>"
         "<outputs><file>$PROJ_DIR$\\x.o</file><file>$PROJ_DIR$\\y.o</file><file>$PROJ_DIR$\\z.o</file></outputs>"
         "<file><name>$PROJ_DIR$\\a.s</name><outputs><tool><name>ASM</name><file> 0 2 99</file></tool></outputs>"
         "<inputs><tool><name>ASM</name><file> 1 q 2</file></tool></inputs></file></configuration></project>");
    PmiDepGraph::FileList outputs, inputs;
    map[L"Debug"]->GetOutputFiles(a, assembler, outputs);
    map[L"Debug"]->GetDependencyFiles(a, assembler, inputs);
    // The table has x.o, y.o and z.o at 0, 1 and 2. The outputs " 0 2 99" give x.o and z.o, while
    // 99 lies beyond the table. The inputs " 1 q 2" give y.o alone, because reading ends at the q
    // and the 2 is never reached.
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0]->Path(), Stored("x.o"));
    EXPECT_EQ(outputs[1]->Path(), Stored("z.o"));
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0]->Path(), Stored("y.o"));
    EXPECT_FALSE(map[L"Debug"]->RebuildAll());

    // A name beyond ASCII is UTF-8 in the file, after a folder variable as anywhere else.
    read("<project><fileVersion>2</fileVersion><fileChecksum>5</fileChecksum><configuration><name>Debug</name>"
         "<outputs><file>$PROJ_DIR$\\\xc3\xbc"
         "ber.o</file></outputs>"
         "<file><name>$PROJ_DIR$\\a.s</name><outputs><tool><name>ASM</name><file>0</file></tool></outputs></file>"
         "</configuration></project>");
    outputs.clear();
    map[L"Debug"]->GetOutputFiles(a, assembler, outputs);
    ASSERT_EQ(outputs.size(), 1u);
    // The literal is split because a hex escape takes every hex digit that follows: the b and e of
    // "ber" would otherwise join "\xbc".
    EXPECT_EQ(outputs[0]->Path(), Stored("\xc3\xbc"
                                         "ber.o"));

    // No checksum: a full rebuild, silently. A newer version, or no record of the configuration:
    // nothing is read, and what the sources include is unknown, so a full rebuild too.
    read("<project><fileVersion>2</fileVersion><configuration><name>Debug</name></configuration></project>");
    EXPECT_TRUE(map[L"Debug"]->RebuildAll());
    read("<project><fileVersion>3</fileVersion><fileChecksum>5</fileChecksum><configuration><name>Debug</name>"
         "</configuration></project>");
    // Version 3 is newer than the 2 that SaveDepFile writes, so it counts as unknown although its
    // checksum matches.
    EXPECT_TRUE(map[L"Debug"]->RebuildAll());
    read("<project><fileVersion>2</fileVersion><fileChecksum>5</fileChecksum><configuration><name>Release</name>"
         "</configuration></project>");
    // The checksum matches here as well, but only Release is recorded, so nothing is known about
    // Debug.
    EXPECT_TRUE(map[L"Debug"]->RebuildAll());
    // Version 1 names the files in place.
    read("<project><fileVersion>1</fileVersion><fileChecksum>5</fileChecksum><configuration><name>Debug</name>"
         "<file><name>$PROJ_DIR$\\a.s</name><outputs><tool><name>ASM</name><file>$PROJ_DIR$\\v1.o</file></tool></outputs></file>"
         "</configuration></project>");
    outputs.clear();
    map[L"Debug"]->GetOutputFiles(a, assembler, outputs);
    ASSERT_EQ(outputs.size(), 1u);
    // No table of outputs is present in this document; the path stands where version 2 has
    // indices.
    EXPECT_EQ(outputs[0]->Path(), Stored("v1.o"));
    graph_.reset(map[L"Debug"].release());
}

// Records the kind of every build event.
class EventKinds : public PmBuildEventSubscriber {
public:
    void OnBuildEvent(PmBuildEvent& event) override { kinds.push_back(event.Kind()); }
    std::vector<int> kinds;
};

TEST_F(BuildFixture, RequestsEndWithOneEvent)
{
    AddSource("a.s", "");
    EventKinds events;
    // An empty list is refused at once and sends no event.
    EXPECT_FALSE(StartMakeRequest({}, nullptr));
    // A configuration that another build holds is skipped and the request fails.
    ASSERT_TRUE(configuration_->Lock());
    // True means only that the request was accepted; that the configuration was skipped shows
    // later, in the event.
    EXPECT_TRUE(StartMakeRequest({configuration_}, nullptr));
    // The work goes on after the start call returns, so the runs and the lock may be looked at
    // only after this wait.
    WaitForBuildRequests();
    configuration_->Unlock();
    EXPECT_TRUE(runs_.empty());
    // A make through the configuration's own tree.
    EXPECT_TRUE(StartMakeRequest({configuration_}, nullptr));
    WaitForBuildRequests();
    // One assembler run and one link.
    EXPECT_EQ(runs_.size(), 2u);
    // The request gives the lock back when it ends, so the clean that follows can take it.
    EXPECT_FALSE(configuration_->IsLocked());
    EXPECT_TRUE(StartCleanRequest({configuration_}));
    WaitForBuildRequests();
    EXPECT_FALSE(fs::exists(folder_ / "obj/a.o"));
    // One event for each accepted request: 2 for the make that found its configuration locked,
    // then 0 for the make and 0 for the clean. The refused empty request adds none.
    EXPECT_EQ(events.kinds, (std::vector<int>{2, 0, 0}));
}

TEST_F(BuildFixture, RemovingOutputsTakesTheirOutputsToo)
{
    PmiFile* source = project_->FileNode(Stored("a.s"));
    PmiFile* object = project_->FileNode(Stored("a.o"));
    PmiFile* listing = project_->FileNode(Stored("a.lst"));
    PmiTool* tool = chain_->FindTool(L"ASM");
    graph_->AddOutput(source, tool, object);
    // The same output again is not recorded twice, as the count of 1 below shows.
    graph_->AddOutput(source, tool, object);
    graph_->AddOutput(object, tool, listing);
    // A file cannot depend on itself; the call leaves no record.
    graph_->AddDependency(source, tool, source);
    PmiDepGraph::FileList outputs;
    EXPECT_EQ(graph_->GetOutputFiles(source, tool, outputs), 1);
    EXPECT_EQ(graph_->ProducingTool(listing), tool);
    PmiDepGraph::FileList dependencies;
    EXPECT_EQ(graph_->GetDependencyFiles(source, tool, dependencies), 0);
    // The object was an output of the source and itself the origin of the listing, so removing the
    // source's outputs must take the object's group with it.
    graph_->RemoveOutputs(source, tool);
    EXPECT_EQ(graph_->OutputGroup(source, false), nullptr);
    EXPECT_EQ(graph_->OutputGroup(object, false), nullptr);
}

// A link's inputs come as one long list: each file is taken once, in the order first named, the
// node itself never, and only what is new counts as a change; a list of the node alone makes none.
TEST_F(BuildFixture, ALongListOfDependenciesIsTakenAsOneAtATime)
{
    PmiTool* tool = chain_->FindTool(L"LINK");
    PmiFile* image = project_->FileNode(Stored("app.a18"));
    std::vector<PmiFile*> objects;
    for (int i = 0; i < 40; ++i)
        objects.push_back(project_->FileNode(Stored("m" + std::to_string(i) + ".o")));
    // Recorded ahead of the list, so m7.o keeps the first place and is no longer new when the list
    // arrives.
    graph_->AddDependency(image, tool, objects[7]);
    std::vector<PmiFile*> named = objects;
    // The list now holds 43 entries: 40 objects, the image itself in the middle, and two repeats
    // at the end.
    named.insert(named.begin() + 3, image);
    named.push_back(objects[0]);
    named.push_back(objects[7]);
    const uint64_t before = graph_->Changes();
    graph_->AddDependencies(image, tool, named);
    // 40 objects less the one already known make 39 changes; the repeats and the image add
    // nothing.
    EXPECT_EQ(graph_->Changes() - before, 39u);
    PmiDepGraph::FileList dependencies;
    ASSERT_EQ(graph_->GetDependencyFiles(image, tool, dependencies), 40);
    // The object recorded earlier leads, and the others follow in the order of the list.
    std::vector<PmiFile*> expected{objects[7]};
    for (PmiFile* object : objects) {
        if (object != objects[7])
            expected.push_back(object);
    }
    EXPECT_EQ(dependencies, expected);

    PmiFile* lone = project_->FileNode(Stored("lone.a18"));
    const uint64_t unchanged = graph_->Changes();
    // Forty times the node itself: after the filter nothing is left, so the change counter must
    // stand still.
    graph_->AddDependencies(lone, tool, std::vector<PmiFile*>(40, lone));
    PmiDepGraph::FileList none;
    EXPECT_EQ(graph_->GetDependencyFiles(lone, tool, none), 0);
    EXPECT_EQ(graph_->Changes(), unchanged);
}

}  // namespace

namespace {

// A part of one library holding debugger entries: a debugger and its drivers, or drivers only.
class FakeDebuggerPart : public FakeDescriptorPart {
public:
    // Each entry is a name with its category, so one class can play a debugger library, a driver
    // library or both.
    FakeDebuggerPart(std::vector<std::pair<std::wstring, int>> entries, std::vector<std::string>* runs)
        : FakeDescriptorPart(runs)
    {
        for (const auto& [name, category] : entries)
            tools_.push_back(std::make_unique<FakeDescriptorTool>(name, category, PmtTool::kOther,
                                                                  std::vector<std::wstring>{}, L"", runs));
    }
    // Hides the three tools of the base part; only the debugger entries are offered.
    int GetTools(std::vector<PmtTool*>& tools) override
    {
        for (const auto& tool : tools_)
            tools.push_back(tool.get());
        return int(tools.size());
    }

private:
    std::vector<std::unique_ptr<FakeDescriptorTool>> tools_;
};

// The entries are plain function pointers and cannot capture anything, so their calls are recorded
// in a global.
std::vector<std::string> gDriverCalls;
void ClearDrivers() { gDriverCalls.push_back("clear"); }
void AddDriver(const char* name, const char* display) { gDriverCalls.push_back(std::string(name) + "|" + display); }
int Attribute(int attribute) { return attribute * 10; }

TEST(PmiStandardToolChain, DebuggerLibrariesHearOfEveryDriver)
{
    std::vector<std::string> runs;
    // The debugger's library comes first: it still hears of the drivers loaded after it.
    FakeDebuggerPart debuggers({{L"Probix", PmtTool::kDebugger}}, &runs);
    FakeDebuggerPart drivers({{L"MIMICDRV", PmtTool::kDebuggerDriver}, {L"PODLINK", PmtTool::kDebuggerDriver}},
                             &runs);
    FakeDebuggerPart lonely({{L"Other", PmtTool::kDebugger}}, &runs);
    PmiStandardToolChain chain(L"FAKE", L"Fake family");
    std::vector<std::string> asked;
    // Set before CompleteSetup, which is when the debugger libraries are told of the drivers.
    chain.SetEntryFinder([&](const std::wstring& library, const char* name) -> void* {
        asked.push_back(U2M(library) + ":" + name);
        std::string entry = name;
        // The loader hands out entries as void pointers, so the functions are cast to the same
        // form here.
        if (library == L"\\kit\\bin\\dbg.so" && entry == "DOHelpers_ClearDynamicDrivers")
            return reinterpret_cast<void*>(&ClearDrivers);
        if (library == L"\\kit\\bin\\dbg.so" && entry == "DOHelpers_AddDynamicDriver")
            return reinterpret_cast<void*>(&AddDriver);
        // The library of "Other" exports only one of the two entries: it is passed over.
        if (library == L"\\kit\\bin\\other.so" && entry == "DOHelpers_ClearDynamicDrivers")
            return reinterpret_cast<void*>(&ClearDrivers);
        if (library == L"\\kit\\bin\\drv.so" && entry == "YtdGetAttribute")
            return reinterpret_cast<void*>(&Attribute);
        return nullptr;
    });
    chain.AddPart(&debuggers, L"\\kit\\bin\\dbg.so");
    chain.AddPart(&drivers, L"\\kit\\bin\\drv.so");
    chain.AddPart(&lonely, L"\\kit\\bin\\other.so");
    gDriverCalls.clear();
    chain.CompleteSetup();
    // One clear, then each driver with its display name. A second "clear" would mean that the
    // library of "Other" had been called in spite of its missing entry.
    EXPECT_EQ(gDriverCalls, (std::vector<std::string>{"clear", "MIMICDRV|MIMICDRV tool", "PODLINK|PODLINK tool"}));
    EXPECT_EQ(chain.GetToolType(L"PODLINK"), 4);
    EXPECT_EQ(chain.GetToolType(L"Probix"), 3);
    ASSERT_NE(chain.GetActiveDebugger(), nullptr);
    // Of the two debuggers the one from the library added first is active.
    EXPECT_EQ(chain.GetActiveDebugger()->Name(), L"Probix");

    // The first library that exports the attribute query answers it.
    EXPECT_EQ(chain.GetYtdAttribute(4), 40);
    PmiStandardToolChain bare(L"BARE", L"Bare");
    FakeDescriptorPart part(&runs);
    bare.SetEntryFinder([](const std::wstring&, const char*) -> void* { return nullptr; });
    bare.AddPart(&part, L"\\kit\\bin\\bare.so");
    // No library exports the entry, which gives -1.
    EXPECT_EQ(bare.GetYtdAttribute(4), -1);
}

TEST_F(BuildFixture, PluginDescriptionsOfTheActiveLanguageReplaceThePlainOnes)
{
    // All four files hold the same text, so only their names and folders can decide which are
    // chosen.
    const std::string plugin = "<plugin><name>N</name><dllFile>x.dll</dllFile></plugin>";
    Write("kit/plugins/a.ztplugin", plugin);
    Write("kit/plugins/a.ENU.ztplugin", plugin);
    Write("kit/plugins/deep/b.ztplugin", plugin);
    Write("kit/plugins/deep/b.DEU.ztplugin", plugin);
    // Set before the first search, because the chain keeps what that search finds.
    IfSetCurrentLanguage("ENU");
    // The chain searches once, on first use: a fresh one sees the files.
    PmiStandardToolChain chain(L"FAKE", L"Fake family");
    FakeDescriptorPart part(&runs_);
    chain.AddPart(&part, Stored("kit/bin/fake.so"));
    std::vector<std::wstring> files = chain.GetPluginFiles();
    std::vector<std::string> names;
    for (const std::wstring& file : files)
        names.push_back(U2M(file.substr(file.find_last_of(L"\\/") + 1)));
    // The order of the search is not part of the check.
    std::sort(names.begin(), names.end());
    // a.ENU takes the place of a. For b there is only a German variant, which is not the active
    // language, so the plain file stays. The subfolder is searched too.
    EXPECT_EQ(names, (std::vector<std::string>{"a.ENU.ztplugin", "b.ztplugin"}));
    EXPECT_EQ(chain.GetDebuggerPlugins().size(), 2u);
}

// The workspace window reads what the records add below a node while a background refresh plans
// the build and records its outputs. Its tree may begin to follow the node events in the middle
// of a change (a window made during a refresh), so the reads and the changes take the records'
// own lock; run under ThreadSanitizer, a change or a read without it is reported.
TEST_F(BuildFixture, TheTreeReadsTheRecordsWhileTheBackgroundRefreshAddsThem)
{
    std::vector<PmiFile*> sources;
    for (int i = 0; i < 20; ++i)
        sources.push_back(AddSource("s" + std::to_string(i) + ".s", ""));
    // Written by the reading thread and read by both, hence atomic.
    std::atomic<bool> seen{false};
    // Started before the background refresh is switched on, so its reads overlap with the very
    // first records.
    std::thread gui([&] {
        // A limit, so that a refresh that never records anything fails the test instead of hanging
        // it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!seen && std::chrono::steady_clock::now() < end) {
            std::vector<PmiNode*> children;
            // Looks at the last source added, so the reader has a good chance of running while
            // records of the others are being made.
            configuration_->DependenciesAndOutputGroup(sources.back(), children);
            seen = !children.empty() && PmNode(sources.back(), configuration_).HasChildren();
        }
    });
    configuration_->EnableBackgroundProcessing(true);
    // The refresh stays on until the reader has seen a record or run out of time; switching it off
    // earlier could leave the reader nothing to find.
    gui.join();
    // Off again before the fixture takes the tree and the project apart.
    configuration_->EnableBackgroundProcessing(false);
    EXPECT_TRUE(seen);
}

}  // namespace
