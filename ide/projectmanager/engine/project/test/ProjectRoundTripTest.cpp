/*
 * Checks that projects survive being saved and loaded, and that settings are committed with the
 * right events. MakeProject fills a project in a temporary folder; the tests save it, compare or
 * alter the text of its .ztp and .ztd files, and load it again through another PmiProject, with
 * Reports playing the user who reads messages and answers questions. The last test stays in memory
 * and follows one configuration through adding, committing, copying and locking. The tests share
 * the tool chain manager from Chains.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/build/PmiToolChainManager.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmBuildEvent.h"
#include "ide/projectmanager/engine/project/PmNode.h"
#include "ide/projectmanager/engine/project/PmSettings.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiCustomSettings.h"
#include "ide/projectmanager/engine/project/PmiBuildActionSettings.h"
#include "ide/projectmanager/engine/project/PmiClassicSettings.h"
#include "ide/projectmanager/engine/options/COHSettings.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"
#include "ide/projectmanager/engine/project/PmiProject.h"
#include "ide/projectmanager/engine/project/PmiSettings.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

// These tests read and write projects of the installed SAM8 tool chain (the real descriptor
// library of the installation tree).
namespace {

PmiToolChainManager& Chains()
{
    // A function-local static, so the folder is scanned once per process, at the first call. The
    // manager is not deleted, so it outlives every project that was given its pointer.
    static PmiToolChainManager* manager = [] {
        auto* m = new PmiToolChainManager;
        m->ScanFolder(StoredPath(ZT_DIST_DIR));
        return m;
    }();
    return *manager;
}

class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/projround-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string Native(const std::string& name) const { return path_ + "/" + name; }
    std::wstring Stored(const std::string& name) const { return StoredPath(Native(name)); }
    std::string Read(const std::string& name) const
    {
        std::string bytes;
        platform::ReadWholeFile(Native(name), bytes);
        return bytes;
    }
    void Write(const std::string& name, const std::string& bytes) const
    {
        platform::WriteFileAtomically(Native(name), bytes);
    }

private:
    std::string path_;
};

struct Reports {
    // The callback captures this, so the Reports object must outlive the load that calls it. Each
    // message is kept with its kind in front, as in "2: text". The default answer 3 counts as
    // agreement when a conversion is offered, and 4 as a refusal.
    PmReporter Reporter(int answer = 3)
    {
        return [this, answer](const std::string& text, int kind) {
            texts.push_back(std::to_string(kind) + ": " + text);
            return answer;
        };
    }
    std::vector<std::string> texts;
};

// A project with both configurations, a group with a source, an excluded file, a group with
// multi-file compilation and local settings of several kinds.
void MakeProject(PmiProject& project, const TempFolder& folder)
{
    // The file path defines $PROJ_DIR$; main.c and cstartup.msa lie below it and are therefore
    // saved as $PROJ_DIR$\src\main.c and $PROJ_DIR$\cstartup.msa.
    project.SetFilePath(folder.Stored("app.ztp"));
    PmiConfiguration* debug = project.AddConfiguration(L"Debug", L"SAM8", false, nullptr);
    PmiConfiguration* release = project.AddConfiguration(L"Release", L"SAM8", true, nullptr);
    // A fatal assertion returns from this helper alone, so the calling test goes on after a
    // failure here.
    ASSERT_TRUE(debug && release);
    PmiGroup* src = project.InsertGroup(project.RootGroup(), L"src");
    PmiFile* main = project.InsertFile(src, folder.Stored("src/main.c"));
    PmiFile* start = project.InsertFile(project.RootGroup(), folder.Stored("cstartup.msa"));
    // Lies outside the project folder. None of the sources is created on disk; InsertFile works
    // from the path alone.
    project.InsertFile(src, L"/elsewhere/util.msa");
    release->SetExcluded(start, true);
    debug->SetMfcEnabled(src, true);
    release->SetMfcEnabled(project.RootGroup(), true);
    release->SetMfcSymsEnabled(project.RootGroup(), true);

    PmNode mainNode(main, debug);
    ASSERT_TRUE(mainNode.AddLocalSettings("QUILLC"));
    // A second handle for the same pair sees the settings, so they are held by the configuration
    // and not by the PmNode that added them.
    ASSERT_TRUE(PmNode(main, debug).HasLocalSettings());
    PmNode startNode(start, debug);
    ASSERT_TRUE(startNode.AddLocalSettings("CUSTOM"));
    PmiCustomSettings* custom = debug->FindSettings(start, debug->FindTool(L"CUSTOM"))->AsCustom();
    ASSERT_NE(custom, nullptr);
    custom->extensions = L".msa";
    custom->commandLine = L"gen $FILE_PATH$";
    custom->outputs = {L"$FILE_BPATH$.lst", L"$FILE_BPATH$.r01"};
    custom->inputs = {L"$PROJ_DIR$\\table.inc"};
    PmiSettings* actions = debug->FindToolSettings(debug->FindTool(L"BUILDACTION"));
    ASSERT_NE(actions, nullptr);
    ASSERT_NE(actions->AsBuildAction(), nullptr);
    actions->AsBuildAction()->preBuild = L"echo before";
    actions->AsBuildAction()->postBuild = L"echo after";
}

}  // namespace

TEST(ProjectRoundTrip, AProjectIsReadBackUnchangedByteForByte)
{
    TempFolder folder;
    {
        PmiProject project(&Chains());
        MakeProject(project, folder);
        ASSERT_TRUE(project.Save(nullptr));
        // One Save writes both files and clears both marks: false asks for the project file's
        // mark, true for that of the debugger settings.
        EXPECT_FALSE(project.IsModified(false));
        EXPECT_FALSE(project.IsModified(true));
    }
    const std::string first = folder.Read("app.ztp");
    const std::string debugger = folder.Read("app.ztd");
    EXPECT_NE(first.find("<fileVersion>2</fileVersion>"), std::string::npos);
    EXPECT_NE(first.find("<name>$PROJ_DIR$\\src\\main.c</name>"), std::string::npos) << first;
    EXPECT_NE(first.find("<name>$PROJ_DIR$\\cstartup.msa</name>"), std::string::npos);
    EXPECT_NE(first.find("<debug>1</debug>"), std::string::npos);
    EXPECT_NE(first.find("<debug>0</debug>"), std::string::npos);
    // The line break and the four spaces belong to the check, so it also fixes the indentation:
    // mfc_discard stands two spaces in, directly below the project element.
    EXPECT_NE(first.find("<mfc_discard>\n    <configuration>Release</configuration>"), std::string::npos) << first;
    EXPECT_NE(first.find("<cmdline>gen $FILE_PATH$</cmdline>"), std::string::npos);
    EXPECT_NE(first.find("<prebuild>echo before</prebuild>"), std::string::npos);
    EXPECT_NE(debugger.find("<fileVersion>2</fileVersion>"), std::string::npos);
    EXPECT_EQ(debugger.find("<group>"), std::string::npos);

    PmiProject reread(&Chains());
    Reports reports;
    ASSERT_EQ(reread.Load(folder.Stored("app.ztp"), false, reports.Reporter()), PmiLoadResult::Read);
    EXPECT_TRUE(reports.texts.empty());
    EXPECT_FALSE(reread.IsModified(false));
    std::vector<PmiConfiguration*> configurations;
    // Configurations keep the order in which they were added, so index 0 is Debug and index 1 is
    // Release.
    ASSERT_EQ(reread.GetConfigurations(configurations), 2);
    EXPECT_EQ(configurations[1]->FactoryFlavor(), 1);
    PmiFile* start = reread.FileNode(folder.Stored("cstartup.msa"));
    EXPECT_TRUE(configurations[1]->IsExplicitlyExcluded(start));
    EXPECT_FALSE(configurations[0]->IsExplicitlyExcluded(start));
    PmiSettings* custom = configurations[0]->FindSettings(start, configurations[0]->FindTool(L"CUSTOM"));
    ASSERT_TRUE(custom && custom->AsCustom());
    EXPECT_EQ(custom->AsCustom()->outputs.size(), 2u);

    reread.SetModified(true);
    reread.SetDebuggerSettingsModified(true);
    ASSERT_TRUE(reread.SaveAs(folder.Stored("copy.ztp"), nullptr));
    // The copy lies in the same folder, so $PROJ_DIR$ has the same value and the text can match
    // byte for byte under the new name.
    EXPECT_EQ(folder.Read("copy.ztp"), first);
    EXPECT_EQ(folder.Read("copy.ztd"), debugger);
}

TEST(ProjectRoundTrip, SettingsOfAnUnknownToolAreKept)
{
    TempFolder folder;
    {
        PmiProject project(&Chains());
        MakeProject(project, folder);
        ASSERT_TRUE(project.Save(nullptr));
    }
    std::string text = folder.Read("app.ztp");
    // The inserted text starts without indentation, because it takes over that of the tag it is
    // put before, and ends with four spaces to indent the tag pushed behind it.
    const std::string foreign =
        "<settings>\n      <name>FOREIGN</name>\n      <archiveVersion>7</archiveVersion>\n"
        "      <data>\n        <level>3</level>\n        <list>\n          <item>a</item>\n"
        "          <item>b</item>\n        </list>\n      </data>\n    </settings>\n    ";
    const size_t at = text.find("<settings>");
    ASSERT_NE(at, std::string::npos);
    text.insert(at, foreign);
    folder.Write("app.ztp", text);

    PmiProject project(&Chains());
    Reports reports;
    ASSERT_EQ(project.Load(folder.Stored("app.ztp"), false, reports.Reporter()), PmiLoadResult::Read);
    ASSERT_EQ(reports.texts.size(), 1u);
    EXPECT_NE(reports.texts[0].find("FOREIGN"), std::string::npos) << reports.texts[0];
    project.SetModified(true);
    ASSERT_TRUE(project.SaveAs(folder.Stored("again.ztp"), nullptr));
    const std::string again = folder.Read("again.ztp");
    // The element is written back with its version 7 and its nested list, although the load
    // reported the tool as unknown.
    EXPECT_NE(again.find("<name>FOREIGN</name>\n      <archiveVersion>7</archiveVersion>\n      <data>\n        "
                         "<level>3</level>\n        <list>\n          <item>a</item>\n          <item>b</item>"),
              std::string::npos)
        << again;
}

TEST(ProjectRoundTrip, ArchiveVersionsDecideBetweenRefusalConversionAndBackup)
{
    TempFolder folder;
    {
        PmiProject project(&Chains());
        MakeProject(project, folder);
        ASSERT_TRUE(project.Save(nullptr));
    }
    const std::string original = folder.Read("app.ztp");
    // Group 1 ends right before the digits and group 2 is the digits, so the position and length
    // of group 2 mark what withVersion replaces. The search stops at the first QUILLC; the other
    // QUILLC settings in the file keep the current version.
    const std::regex quillcVersion("(<name>QUILLC</name>\\s*<archiveVersion>)(\\d+)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(original, m, quillcVersion));
    const int current = std::stoi(m[2]);
    // With a current version of 12, withVersion(13) cuts the two digits out and puts 13 in their
    // place. The match refers into original, which must stay alive and unchanged.
    const auto withVersion = [&](int version) {
        return original.substr(0, m.position(2)) + std::to_string(version) +
               original.substr(m.position(2) + m.length(2));
    };

    // Newer than the installed tool chain: refused even when the user would agree.
    folder.Write("app.ztp", withVersion(current + 1));
    {
        PmiProject project(&Chains());
        Reports reports;
        EXPECT_EQ(project.Load(folder.Stored("app.ztp"), false, reports.Reporter()), PmiLoadResult::TooNew);
        EXPECT_TRUE(reports.texts.empty());
        EXPECT_FALSE(fs::exists(folder.Native("Backup of app.ztp")));
    }
    // At version 0 there is no lower number to write, so the rest is skipped; the refusal above
    // has been checked by then.
    if (current == 0)
        GTEST_SKIP() << "the compiler's settings have no earlier layout";
    const std::string older = withVersion(current - 1);

    // Older, the user declines: nothing is converted and nothing is backed up.
    folder.Write("app.ztp", older);
    {
        // This case has to come before the agreed one, which leaves the very backup whose absence
        // is checked here.
        PmiProject project(&Chains());
        Reports reports;
        EXPECT_EQ(project.Load(folder.Stored("app.ztp"), false, reports.Reporter(4)), PmiLoadResult::Failed);
        EXPECT_FALSE(fs::exists(folder.Native("Backup of app.ztp")));
        EXPECT_EQ(folder.Read("app.ztp"), older);
    }
    // Older, the user agrees: one question for both configurations, one backup of both files.
    {
        PmiProject project(&Chains());
        Reports reports;
        EXPECT_EQ(project.Load(folder.Stored("app.ztp"), false, reports.Reporter(3)), PmiLoadResult::ReadConverted);
        EXPECT_EQ(reports.texts.size(), 1u);
        // The conversion leaves the project marked as modified, while the backup holds the bytes
        // from before it.
        EXPECT_TRUE(project.IsModified(false));
        EXPECT_EQ(folder.Read("Backup of app.ztp"), older);
        EXPECT_TRUE(fs::exists(folder.Native("Backup of app.ztd")));
    }
}

namespace {

// Records the kinds of node events. Creating one is enough to subscribe; the test makes no other
// call for it.
class NodeEvents : public PmNodeEventSubscriber {
public:
    void OnNodeEvent(PmNodeEvent& event) override { kinds.push_back(event.Kind()); }
    std::vector<int> kinds;
};

}  // namespace

TEST(ConfigurationSettings, FactorySettingsOwnersAndCommits)
{
    TempFolder folder;
    PmiProject project(&Chains());
    project.SetFilePath(folder.Stored("app.ztp"));
    PmiConfiguration* debug = project.AddConfiguration(L"Debug", L"SAM8", false, nullptr);
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(project.AddConfiguration(L"Other", L"NOSUCHCHAIN", false, nullptr), nullptr);
    PmiFile* file = project.InsertFile(project.RootGroup(), folder.Stored("a.s18"));

    // Factory settings at the root for every tool, none anywhere else.
    for (PmiSettingsOwner* tool : debug->Tools())
        EXPECT_NE(debug->FindToolSettings(tool), nullptr) << U2M(debug->OwnerName(tool));
    EXPECT_FALSE(debug->HasLocalSettings(file));

    std::vector<std::wstring> names, displayNames;
    // The list is appended to, not replaced: the entry put in beforehand stays first.
    names.push_back(L"kept");
    debug->ValidSettingsOwners(names, displayNames);
    EXPECT_EQ(names.front(), L"kept");
    for (const std::wstring& name : names)
        EXPECT_EQ(name.find(L"BI"), std::wstring::npos) << U2M(name);

    PmNode node(file, debug);
    EXPECT_FALSE(node.AddLocalSettings("NOSUCHTOOL"));
    // An unknown tool name counts as active, although settings for it are refused.
    EXPECT_TRUE(node.ToolIsActive("NOSUCHTOOL", nullptr));
    EXPECT_FALSE(debug->HasLocalSettings(file));

    // A commit of the general settings with the same output folders tells only of the settings;
    // with other folders it drops the recorded outputs first.
    debug->CompleteLoad();
    PmiSettingsOwner* general = debug->GeneralTool();
    ASSERT_NE(general, nullptr);
    PmiSettings* copy = debug->FindToolSettings(general)->CopyFor(debug);
    ASSERT_NE(copy, nullptr);
    // Created after the setup, so events of the earlier steps are not in the list.
    NodeEvents events;
    // A successful SetSettings takes over the object, so copy is not deleted here. When it
    // refuses, as with refused at the end, the caller still owns the object and deletes it.
    ASSERT_TRUE(debug->SetSettings(project.RootGroup(), general, copy));
    EXPECT_EQ(events.kinds, (std::vector<int>{3}));

    events.kinds.clear();
    PmiClassicSettings* current = debug->FindToolSettings(general)->AsClassic();
    ASSERT_NE(current, nullptr);
    // The same general settings, cloned for output folders under Moved. current is read here,
    // before the commit that replaces it.
    auto* moved = new PmiClassicSettings(debug, general, current->COHGeneralSettings()->CloneFor("Moved\\"),
                                         current->Registry());
    ASSERT_TRUE(debug->SetSettings(project.RootGroup(), general, moved));
    EXPECT_EQ(events.kinds, (std::vector<int>{0, 2, 3}));
    std::wstring obj;
    ASSERT_TRUE(debug->ExpandVar(L"$OBJ_DIR$", obj));
    EXPECT_NE(obj.find(L"Moved"), std::wstring::npos) << U2M(obj);

    // A configuration made from a base copies the base's settings for its own configuration.
    PmiConfiguration* release = project.AddConfiguration(L"Release", L"SAM8", true, debug);
    ASSERT_NE(release, nullptr);
    std::wstring releaseObj;
    ASSERT_TRUE(release->ExpandVar(L"$OBJ_DIR$", releaseObj));
    EXPECT_NE(releaseObj.find(L"Release"), std::wstring::npos) << U2M(releaseObj);

    // Commits refuse while the configuration is built.
    ASSERT_TRUE(debug->Lock());
    PmiSettings* refused = debug->FindToolSettings(general)->CopyFor(debug);
    EXPECT_FALSE(debug->SetSettings(project.RootGroup(), general, refused));
    delete refused;
    EXPECT_FALSE(debug->RemoveSettings(file, general));
    debug->Unlock();
}
