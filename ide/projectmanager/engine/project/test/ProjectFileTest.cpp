/*
 * Drives the project file layer with small inputs written in the tests themselves: collapsing
 * paths against two variables, merging the debugger tree into the project tree, refused loads, a
 * save without a path, and the naming of backups. Collapsing and merging work in memory, with
 * MapExpander answering the variables and PxXmlTree holding the two documents. The tests that need
 * real files each make a TempFolder, write into it and pass its paths to the engine, then compare
 * statuses, messages or file bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/project/PmiProject.h"
#include "ide/projectmanager/engine/project/PmiProjectFile.h"
#include "platform/AtomicFile.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace fs = std::filesystem;

namespace {

// Looks variables up by their exact spelling. An unknown name gives false and leaves value as it
// was, which the $UNKNOWN$ row of the collapse table needs.
class MapExpander : public PmiArgVarExpander {
public:
    explicit MapExpander(std::map<std::wstring, std::wstring> values) : values_(std::move(values)) {}
    bool ExpandVar(const std::wstring& name, std::wstring& value) override
    {
        auto it = values_.find(name);
        if (it == values_.end())
            return false;
        value = it->second;
        return true;
    }

private:
    std::map<std::wstring, std::wstring> values_;
};

// A fresh folder per test, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the six X in the buffer itself, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/projfile-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& text) const { platform::WriteFileAtomically(File(name), text); }

private:
    std::string path_;
};

}  // namespace

TEST(CollapsePath, TheShorterFormAndUpwardStepsOnlyForTheFirst)
{
    MapExpander expander({{L"$PROJ_DIR$", L"C:\\p"},
                          {L"$ZT_DIR$", L"C:\\zt"},
                          {L"$DEEP$", L"C:\\p\\src"},
                          {L"$E$", L"C:\\b\\c\\e"},
                          {L"$B$", L"C:\\b"}});
    // Distance is counted in components, with each step up as one. For C:\b\c\d\x.c, $E$ needs ..,
    // d and x.c, and $B$ needs c, d and x.c, so both are three. For C:\p\x.c, $DEEP$ would need
    // only .. and x.c, two against three, but it loses because it may not step up. D: shares no
    // root with either folder, and in the last row neither name expands, so both paths come back
    // unchanged.
    struct Case {
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* path;
        const wchar_t* expected;
    } cases[] = {
        {L"$PROJ_DIR$", L"$ZT_DIR$", L"C:\\p\\src\\main.c", L"$PROJ_DIR$\\src\\main.c"},
        {L"$PROJ_DIR$", L"$ZT_DIR$", L"C:\\q\\b.c", L"$PROJ_DIR$\\..\\q\\b.c"},
        {L"$PROJ_DIR$", L"$ZT_DIR$", L"D:\\q\\b.c", L"D:\\q\\b.c"},
        // Closer to the installation: one step up and three components against two components.
        {L"$PROJ_DIR$", L"$ZT_DIR$", L"C:\\zt\\inc\\io.h", L"$ZT_DIR$\\inc\\io.h"},
        // Strictly shorter for the second, components compared without case.
        {L"$PROJ_DIR$", L"$DEEP$", L"c:\\P\\SRC\\x.c", L"$DEEP$\\x.c"},
        // Equal distances (three each) keep the first.
        {L"$E$", L"$B$", L"C:\\b\\c\\d\\x.c", L"$E$\\..\\d\\x.c"},
        // The second may not step up.
        {L"$ZT_DIR$", L"$DEEP$", L"C:\\p\\x.c", L"$ZT_DIR$\\..\\p\\x.c"},
        {L"$UNKNOWN$", L"$ALSO$", L"C:\\p\\x.c", L"C:\\p\\x.c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CollapsePath(c.first, c.second, c.path, expander), c.expected) << c.path;
}

TEST(ProjectFile, DebuggerSettingsAreMergedIntoTheirConfiguration)
{
    PxXmlTree project, debugger;
    ASSERT_TRUE(project.Parse(
        "<project><fileVersion>2</fileVersion>"
        "<configuration><name>Debug</name><settings><name>QUILLC</name><data><a>1</a></data></settings></configuration>"
        "</project>"));
    ASSERT_TRUE(debugger.Parse(
        "<project><fileVersion>2</fileVersion>"
        "<configuration><name>Debug</name><toolchain><name>SAM8</name></toolchain><debug>1</debug>"
        "<settings><name>PROBIX</name><data><b>2</b></data></settings>"
        "<settings><name>QUILLC</name><data><a>9</a></data></settings>"
        "<debuggerPlugins><plugin><file>x</file><loadFlag>1</loadFlag></plugin></debuggerPlugins>"
        "</configuration>"
        "<configuration><name>Other</name><settings><name>PROBIX</name></settings></configuration>"
        "</project>"));
    // The merge changes the project tree in place, and configurations are matched by name.
    PmiProjectFileReader::MergeDebuggerSettings(project.Root(), debugger.Root());
    std::ostringstream out;
    project.WriteTo(out);
    const std::string text = out.str();
    // The project file's own copy wins; the debugger's settings and plug-ins come with a marker.
    EXPECT_NE(text.find("<name>PROBIX</name>"), std::string::npos);
    EXPECT_EQ(text.find("<a>9</a>"), std::string::npos);
    EXPECT_NE(text.find("<debuggerPlugins>"), std::string::npos);
    // A configuration found only in the debugger file is dropped, not added to the project.
    EXPECT_EQ(text.find("Other"), std::string::npos);
    size_t markers = 0;
    // Without the closing bracket the search finds a marker written as an empty or as a filled
    // element, while a closing tag cannot match because of its slash. The two expected are one for
    // the PROBIX settings and one for the plug-ins.
    for (size_t at = text.find("<debugtool"); at != std::string::npos; at = text.find("<debugtool", at + 1))
        ++markers;
    EXPECT_EQ(markers, 2u);
}

TEST(ProjectFile, DamagedAndForeignFilesAreRefusedWithMessages)
{
    TempFolder folder;
    folder.Write("broken.ztp", "<project><fileVersion>2</fileVersion><configuration>");
    // Holds a whole configuration, so the check for zero configurations below also shows that
    // nothing of a refused file stays in the project.
    folder.Write("noversion.ztp", "<project><configuration><name>Debug</name></configuration></project>");
    folder.Write("newer.ztp", "<project><fileVersion>3</fileVersion></project>");
    folder.Write("other.ztp", "<workspace><fileVersion>1</fileVersion></workspace>");
    struct Case {
        const char* file;
        PmProject::LoadStatus status;
        const char* message;
    } cases[] = {
        {"broken.ztp", PmProject::LoadFailed, "cannot be read"},
        {"noversion.ztp", PmProject::LoadNotProject, "is not a project file"},
        {"newer.ztp", PmProject::LoadTooNew, "newer version"},
        {"other.ztp", PmProject::LoadFailed, "no project element"},
        {"missing.ztp", PmProject::LoadFailed, "cannot be read"},
    };
    for (const Case& c : cases) {
        PmProject project;
        std::vector<std::string> messages;
        const std::string path = folder.File(c.file);
        const auto status = project.Load(path, false, [&](const std::string& text, int kind) {
            EXPECT_EQ(kind, 2);
            messages.push_back(text);
            return 0;
        });
        EXPECT_EQ(status, c.status) << c.file;
        ASSERT_EQ(messages.size(), 1u) << c.file;
        EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(c.file), std::string::npos) << messages[0];
        std::vector<PmConfiguration*> configurations;
        EXPECT_EQ(project.GetConfigs(&configurations), 0);
    }
    // A path that climbs above its root fails before anything is read.
    PmProject project;
    EXPECT_EQ(project.Load("/../../x.ztp", false, nullptr), PmProject::LoadFailed);
}

TEST(ProjectFile, NothingIsWrittenWithoutAPath)
{
    PmProject project;
    EXPECT_FALSE(project.Save(nullptr));
}

TEST(ProjectBackup, FirstFreeNameAndTheDebuggerFileBesideIt)
{
    TempFolder folder;
    folder.Write("app.ztp", "project bytes");
    folder.Write("app.ztd", "debugger bytes");
    // Takes the unnumbered name, so the next one used is (2); there is no (1).
    folder.Write("Backup of app.ztp", "an older backup");
    const std::wstring path = StoredPath(folder.File("app.ztp"));
    ASSERT_TRUE(PmiProjectFileReader::MakeProjectBackup(path));
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(folder.File("Backup (2) of app.ztp"), bytes));
    EXPECT_EQ(bytes, "project bytes");
    // The debugger copy gets the number of the project copy, although "Backup of app.ztd" is still
    // free.
    ASSERT_TRUE(platform::ReadWholeFile(folder.File("Backup (2) of app.ztd"), bytes));
    EXPECT_EQ(bytes, "debugger bytes");
    ASSERT_TRUE(platform::ReadWholeFile(folder.File("Backup of app.ztp"), bytes));
    EXPECT_EQ(bytes, "an older backup");

    // With the older backup and the (2) made above, this fills all 21 names from the unnumbered
    // one to (21). The search ends there: the call fails and does not go on to (22).
    for (int n = 3; n <= 21; ++n)
        folder.Write("Backup (" + std::to_string(n) + ") of app.ztp", "taken");
    EXPECT_FALSE(PmiProjectFileReader::MakeProjectBackup(path));
    EXPECT_FALSE(fs::exists(folder.File("Backup (22) of app.ztp")));
}
