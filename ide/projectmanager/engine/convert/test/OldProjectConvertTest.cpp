/*
 * Exercises the conversion of earlier-format project files by writing such files from short text
 * descriptions, converting them and looking at what comes out. Descriptions become bytes through
 * the converter library's own registry, and most cases then run Check and Convert in a fresh
 * folder and compare the failure text or reload the saved project. The refusal tests cover the
 * header, record versions, planted libraries and cut files. The two build tests go further: they
 * convert through benchbuild in its own process, make the same project new through the engine, and
 * require equal compiler, assembler and linker or librarian command lines from both.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "common/shellkit/IfLogServer.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/build/PmiTool.h"
#include "ide/projectmanager/engine/build/PmiToolChain.h"
#include "ide/projectmanager/engine/convert/CTsYtd.h"
#include "ide/projectmanager/engine/convert/PmiOldProjectConverter.h"
#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "ide/projectmanager/engine/options/COHOptionDescriptor.h"
#include "ide/projectmanager/engine/options/COHSettings.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmToolChain.h"
#include "ide/projectmanager/engine/project/PmiClassicSettings.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"
#include "ide/projectmanager/engine/project/PmiProject.h"
#include "ide/projectmanager/engine/project/PmiProjectStrings.h"
#include "ide/projectmanager/engine/workspace/test/WorkspaceTestSupport.h"
#include "platform/xmlkit/PxXmlTree.h"
#include "tests/tools/oldprojgen/OldProjectWriter.h"

namespace {

using wstest::Stored;

// Nothing below names this object; it has to exist before the tests run, which a namespace-scope
// definition ensures.
wstest::Installation gInstallation;

// Gives the library file itself, as the generator and CTsYtd take it; SetConverterFolder takes
// only the folder.
std::string ConverterPath(const char* name) { return e2e::DistDir() + "/common/bin/" + name + ".so"; }

// An earlier project from a description, written with the converter's own registry.
std::string Generate(const std::string& text, const char* converter = "projconv")
{
    // Uses EXPECT because gtest's ASSERT macros need a function that returns void. A bad
    // description therefore marks the test failed but still hands back whatever bytes there are,
    // so later failures in the same test may only be consequences.
    oldproj::Description description;
    std::string error;
    std::string bytes;
    EXPECT_TRUE(oldproj::ParseDescription(text, description, error)) << error;
    EXPECT_TRUE(oldproj::WriteOldProject(description, ConverterPath(converter), bytes, error)) << error;
    return bytes;
}

// Src has a record in Debug only, so the converted Release must exclude it. One file is given
// through the project folder variable and the other as a bare relative path, to cover both ways of
// resolving.
const char kTwoTargets[] = R"(
target Debug debug
target Release release
group Src Debug
  file $PROJ_DIR$\src\a.c Debug
  file src\b.s18 Debug
)";

// Converts bytes written at old.prj in a folder of its own; the failure text, empty on success.
struct Conversion {
    // Kept as a member so that tests can still look at the written files after the constructor has
    // run the conversion. It must be initialised before the body, which calls OldPath and NewPath.
    e2e::Folder folder{"oldprj"};
    bool converted = false;
    std::string failure;

    // Does the whole run, so anything that must be in place beforehand, such as a log recorder or
    // a file at the new path, has to be set up before a Conversion is constructed.
    explicit Conversion(const std::string& bytes, const std::string& converterFolder = "")
    {
        folder.Write("old.prj", bytes);
        PmiOldProjectConverter converter(OldPath(), NewPath(), PmToolChainManager::Instance().Impl());
        // An empty folder name means the default stays: the installation's bin folder.
        if (!converterFolder.empty())
            converter.SetConverterFolder(converterFolder);
        // Convert refuses to work without a successful Check, so this order is required. It also
        // means the bytes given must carry a good header of at least 8 bytes, or the test fails
        // here whatever the conversion does.
        EXPECT_TRUE(converter.Check(nullptr));
        converted = converter.Convert();
        // Copied, since Failure returns a reference into the converter, which ends with this
        // constructor.
        failure = converter.Failure();
    }
    std::wstring OldPath() { return M2U(Stored(folder.Path("old.prj"))); }
    std::wstring NewPath() { return M2U(Stored(folder.Path("old.ztp"))); }
};

TEST(OldProjectConverter, ServesOnlyTheShippedConvertersByName)
{
    // The table is matched on the last path component without regard to case: the first path
    // yields tdsam8.dll, and the upper-case library name is found too. The names refused below
    // include a wrong extension, a missing one, and a known name that is only a folder in the
    // path.
    EXPECT_EQ(PmiOldProjectConverter::ConverterFor("C:\\Norvik\\sam8\\bin\\tdsam8.dll"), "projconv");
    EXPECT_EQ(PmiOldProjectConverter::ConverterFor("TDSAM8LIB.DLL"), "projconvlib");
    for (const char* other : {"C:\\x\\other.dll", "tdsam8.so", "..\\..\\tdsam8.dll\\evil", "", "\\", "tdsam8"})
        EXPECT_EQ(PmiOldProjectConverter::ConverterFor(other), "") << other;

    // A name outside the table is refused before anything is loaded.
    Conversion planted(Generate("descriptor C:\\evil\\..\\bin\\planted.dll\ntarget Debug debug\n"));
    // The header is good, so the refusal comes from Convert. The expected message holds only the
    // descriptor's file name with a c in front, none of its folders.
    EXPECT_FALSE(planted.converted);
    EXPECT_EQ(planted.failure, PmiFormat(kPmConverterMissing, "cplanted.dll"));
}

TEST(OldProjectConverter, CheckKnowsTheHeader)
{
    // One good file serves as the base, and each case changes a single byte of it: offsets 0 to 3
    // are the signature, 5 belongs to the marker and 7 holds the version, accepted from 5 to 8.
    const std::string good = Generate("target Debug debug\n");
    struct Case {
        const char* what;
        size_t at;
        char byte;
        int message;  // 0: silent refusal, 1: accepted
    } cases[] = {
        {"signature", 0, 0x13, kPmOldNotProject},
        {"last signature byte", 3, 0x25, kPmOldNotProject},
        {"marker 2 2", 5, 0x02, kPmOldVersionUnsupported},
        {"version 4", 7, 4, kPmOldVersionUnsupported},
        {"version 9", 7, 9, kPmOldVersionUnsupported},
        {"version 5", 7, 5, 1},
        {"version 8", 7, 8, 1},
    };
    // Only Check runs in this loop, so the rest of the file need not fit the version byte written
    // into it. The new path can stay empty for the same reason.
    for (const Case& c : cases) {
        e2e::Folder folder("oldchk");
        std::string bytes = good;
        bytes[c.at] = c.byte;
        folder.Write("x.prj", bytes);
        std::vector<std::string> shown;
        PmiOldProjectConverter converter(M2U(Stored(folder.Path("x.prj"))), L"", PmToolChainManager::Instance().Impl());
        // Collects the texts instead of showing them, so that the number of reports can be checked
        // as well as their wording.
        const bool recognised = converter.Check([&](const std::string& text, int) {
            shown.push_back(text);
            return 0;
        });
        // A message value of 1 stands for acceptance, which must report nothing. Other values in
        // the table are string numbers, and comparing with a one-element vector demands exactly
        // one report.
        EXPECT_EQ(recognised, c.message == 1) << c.what;
        if (c.message == 1)
            EXPECT_TRUE(shown.empty()) << c.what;
        else
            EXPECT_EQ(shown, std::vector<std::string>{PmiProjectString(unsigned(c.message))}) << c.what;
    }
    e2e::Folder folder("oldchk");
    // Seven bytes hold the signature and the marker but stop just before the version at offset 7.
    // Such a file is refused without a report, unlike one with a wrong byte.
    folder.Write("short.prj", good.substr(0, 7));
    std::vector<std::string> shown;
    PmiOldProjectConverter converter(M2U(Stored(folder.Path("short.prj"))), L"", PmToolChainManager::Instance().Impl());
    EXPECT_FALSE(converter.Check([&](const std::string& text, int) {
        shown.push_back(text);
        return 0;
    }));
    EXPECT_TRUE(shown.empty());
    // Convert without a successful Check.
    EXPECT_FALSE(converter.Convert());
}

TEST(OldProjectConverter, RefusesRecordsOfOtherVersions)
{
    // Pairs a description with the complete failure text. The version words make the generator
    // write a record with that version, while the header stays acceptable, so the refusal comes
    // from the reader of that record. In the archive 3 case Check passes and Convert gives the
    // text that Check uses for an unsupported version.
    struct Case {
        const char* description;
        std::string failure;
    } cases[] = {
        {"targetversion 9\ntarget Debug debug\n", PmiFormat(kPmOldTargetTooOld, 9)},
        {"blockversion 3\ntarget Debug debug\n", "CPmToolSettingsHolder:\nUnsupported archive version"},
        {"target Debug debug\ngroupversion 5\ngroup G Debug\n", "Unsupported group version"},
        {"target Debug debug\ncontainerversion 3\ngroup G Debug\n", "CPmGroupContainer: Unsupported archive version"},
        {"target Debug debug\ngroup G Release\n", "CPmGroupContainer: Unable to get ptr to target"},
        {"target Debug debug\nfilecontainerversion 3\ngroup G Debug\nfile a.c Debug\n",
         "CPmNodeContainer: Unsupported archive version"},
        {"target Debug debug\nfileversion 6\ngroup G Debug\nfile a.c Debug\n",
         "CPmMakeNode: Unsupported archive version"},
        {"target Debug debug\nfileversion 9\ngroup G Debug\nfile a.c Debug\n",
         "CPmMakeNode: Unsupported archive version"},
        {"version 8\narchive 3\ntarget Debug debug\n", PmiProjectString(kPmOldVersionUnsupported)},
        // A file record for a configuration its group has no record in, or that does not exist.
        {"target Debug debug\ntarget Release release\ngroup G Debug\nfile a.c Release\n",
         PmiFormat(kPmOldRecordTargetMissing, "a.c", "Release", "G")},
        {"target Debug debug\ngroup G Debug\nfile a.c Debug Absent\n",
         PmiFormat(kPmOldRecordTargetMissing, "a.c", "Absent", "G")},
        {"target Debug debug\ngroup G Debug\nfile a.c Debug\nnested 40\n", PmiFormat(kPmOldNestingTooDeep, "a.c")},
    };
    for (const Case& c : cases) {
        Conversion conversion(Generate(c.description));
        EXPECT_FALSE(conversion.converted) << c.description;
        EXPECT_EQ(conversion.failure, c.failure) << c.description;
        // A refused file must leave nothing at the new path, so a failure may not come after a
        // project has been written there.
        EXPECT_FALSE(std::filesystem::exists(conversion.folder.Path("old.ztp"))) << c.description;
    }
    // Versions 5 to 8 of the file, and nested records within the bound, convert.
    for (const char* version : {"5", "6", "7", "8"}) {
        // Here the whole file is generated for the version, not just its header byte, so the
        // record readers are tested too. Three nested records pass and the 40 above are refused;
        // the bound lies between.
        Conversion conversion(Generate(std::string("version ") + version +
                                       "\ntarget Debug debug\ngroup G Debug\nfile a.c Debug\nnested 3\n"));
        EXPECT_TRUE(conversion.converted) << version << ": " << conversion.failure;
    }
}

TEST(OldProjectConverter, RefusesLibrariesThatAreNoConverters)
{
    // The library is copied under the name the converter looks for, so the lookup by name succeeds
    // and the refusal must come from loading it or from its entries.
    struct Case {
        const char* library;  // copied to the folder as projconv.so; null: a file of text
        int message;
    } cases[] = {
        {CRAFTED_VERSION, kPmConverterVersion},
        {CRAFTED_NOCREATE, kPmConverterEntryMissing},
        {nullptr, kPmConverterNotLoaded},
    };
    // Generated with the real converter, so the planted library is the only thing wrong in these
    // runs.
    const std::string bytes = Generate("target Debug debug\n");
    for (const Case& c : cases) {
        e2e::Folder bin("oldbin");
        const std::string planted = bin.Path("projconv.so");
        if (c.library != nullptr)
            std::filesystem::copy_file(c.library, planted);
        else
            bin.Write("projconv.so", "not a library");
        // The folder is passed to Conversion, which sets it before Convert; without it the
        // installation's own converter would be loaded and the run would succeed.
        Conversion conversion(bytes, bin.Path(""));
        EXPECT_FALSE(conversion.converted);
        // The path operator adds a separator only where one is needed, so the expected text is
        // right whether or not the folder ends in one.
        EXPECT_EQ(conversion.failure,
                  PmiFormat(unsigned(c.message), (std::filesystem::path(bin.Path("")) / "projconv.so").string()));
    }
    // The loader alone: a library without GetToolkitID has the id -1 and no name.
    CTsYtd converter(ConverterPath("projconv"), false);
    // Constructed with false, the loader holds no option registry, yet the name and version calls
    // are still forwarded to the library's object.
    EXPECT_EQ(converter.ToolkitId(), -1);
    EXPECT_EQ(converter.ToolkitName(), "");
    EXPECT_EQ(converter.OptionRegistry(), nullptr);
    std::string text;
    converter.TargetName(text);
    EXPECT_EQ(text, "SAM8");
    converter.Version(text);
    EXPECT_EQ(text, "1.00");
}

// Counts and lengths beyond what the file holds, and files cut anywhere, are refused without
// reading or allocating past the end.
TEST(OldProjectConverter, TrustsNoCountOrLength)
{
    const std::string good = Generate(kTwoTargets);
    // The build-target count follows the registry image; find it by the first target's record.
    const size_t debugName = good.find("Debug");
    ASSERT_NE(debugName, std::string::npos);
    std::string huge = good;
    // Offset 8 is the first byte after the header, so Check still passes and the altered length is
    // first met by Convert.
    for (size_t at : {size_t(8)}) {  // the descriptor path's length
        huge[at] = '\x7f';
    }
    Conversion length(huge);
    EXPECT_FALSE(length.converted);
    EXPECT_EQ(length.failure, "string length beyond the end of a byte stream");
    // Cuts start at 8 because a shorter file would fail Check inside Conversion. The step keeps
    // the number of runs moderate: a file of 9700 bytes is cut every 100 bytes, one under 194
    // bytes at every byte. The full length is left out, as that file converts.
    for (size_t cut = 8; cut < good.size(); cut += std::max<size_t>(1, good.size() / 97)) {
        Conversion conversion(good.substr(0, cut));
        EXPECT_FALSE(conversion.converted) << cut;
        // The text depends on where the cut falls, so only its presence is required.
        EXPECT_FALSE(conversion.failure.empty()) << cut;
    }
}

TEST(OldProjectConverter, ConvertsTargetsGroupsAndFiles)
{
    Conversion conversion(Generate(kTwoTargets));
    ASSERT_TRUE(conversion.converted) << conversion.failure;
    // The debugger settings file is written next to the project under the same base name.
    EXPECT_TRUE(std::filesystem::exists(conversion.folder.Path("old.ztd")));
    // The saved file is read back into a new project, so the checks below cover what reached the
    // disk and not just the converter's objects.
    PmiProject project(PmToolChainManager::Instance().Impl());
    ASSERT_EQ(project.Load(conversion.NewPath(), false, nullptr), PmiLoadResult::Read);
    std::vector<PmiConfiguration*> configurations;
    ASSERT_EQ(project.GetConfigurations(configurations), 2);
    EXPECT_EQ(configurations[0]->Name(), L"Debug");
    // The flavor follows the last word of the target line: debug gives 0, release something other
    // than 0.
    EXPECT_EQ(configurations[0]->FactoryFlavor(), 0);
    EXPECT_EQ(configurations[1]->Name(), L"Release");
    EXPECT_NE(configurations[1]->FactoryFlavor(), 0);
    std::vector<PmiNode*> children;
    project.RootGroup()->GetChildren(&children);
    ASSERT_EQ(children.size(), 1u);
    PmiGroup* group = children[0]->AsGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Name(), L"Src");
    // Exclusion is how a missing record is carried over: the description lists Src for Debug only,
    // so Release excludes it.
    EXPECT_FALSE(configurations[0]->IsExcluded(group));
    EXPECT_TRUE(configurations[1]->IsExcluded(group));
    std::vector<PmiNode*> files;
    group->GetChildren(&files);
    ASSERT_EQ(files.size(), 2u);
    // Both the variable and the relative path resolve against the old file's folder.
    const std::wstring folder = M2U(Stored(conversion.folder.Path("")));
    // Files keep the order of the description, and both must come out as full paths with their
    // variable or relative part resolved.
    EXPECT_EQ(files[0]->AsFile()->Path(), M2U(Stored(conversion.folder.Path("src/a.c"))));
    EXPECT_EQ(files[1]->AsFile()->Path(), M2U(Stored(conversion.folder.Path("src/b.s18"))));
}

// Keeps the text of log entries. It must be constructed before the conversion it observes, since
// lines logged earlier do not reach it.
class LogRecorder : public IfLogServer {
public:
    void Log(const Entry& entry) override { lines.push_back(entry.Text()); }
    std::vector<std::string> lines;
};

// Drives the converter directly instead of through Conversion, because the file to be replaced
// must already be in the folder.
TEST(OldProjectConverter, BacksUpTheFileItReplaces)
{
    e2e::Folder folder("oldbak");
    folder.Write("old.prj", Generate(kTwoTargets));
    folder.Write("old.ztp", "the user's own file");
    LogRecorder log;
    PmiOldProjectConverter converter(M2U(Stored(folder.Path("old.prj"))), M2U(Stored(folder.Path("old.ztp"))),
                                     PmToolChainManager::Instance().Impl());
    ASSERT_TRUE(converter.Check(nullptr));
    ASSERT_TRUE(converter.Convert()) << converter.Failure();
    // The old content must survive unchanged under the backup name, and the new path must hold
    // something else.
    EXPECT_EQ(folder.Read("Backup of old.ztp"), "the user's own file");
    EXPECT_NE(folder.Read("old.ztp"), "the user's own file");
    // The log line names the path of the replaced file, not that of the backup.
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), PmiFormat(kPmOldProjectBackup, folder.Path("old.ztp"))),
              log.lines.end())
        << testing::PrintToString(log.lines);
}

// A member path that cannot be made a full path is logged and kept as written (the log shows
// this system's paths).
TEST(OldProjectConverter, LogsAPathItCannotResolve)
{
    // Climbs ten levels, meant to go above the root from the test folder. A test folder ten or
    // more levels deep would make the path resolvable and the expected log line would not appear.
    const std::string climbing = "..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\a.c";
    LogRecorder log;
    Conversion conversion(Generate("target Debug debug\ngroup G Debug\nfile " + climbing + " Debug\n"));
    // An unresolved member path is no failure of the conversion; it only adds a log line.
    ASSERT_TRUE(conversion.converted) << conversion.failure;
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(),
                        PmiFormat(kPmImportPathUnresolved, platform::ToPosixPath(climbing))),
              log.lines.end())
        << testing::PrintToString(log.lines);
}

// The command lines of a build of a configuration, the project's folder written <P>.
std::vector<std::string> CommandLines(const std::string& project, const std::string& configuration)
{
    // Builds in a separate process, so the project must be saved before this is called. A failed
    // build is recorded by the check of the exit code, but the lines found are still returned.
    e2e::RunResult run = e2e::Run(
        {.argv = {e2e::DistDir() + "/common/bin/benchbuild", project, "-build", configuration, "-log", "all"}});
    EXPECT_EQ(run.code, 0) << run.out;
    const std::string folder = std::filesystem::path(project).parent_path().string();
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        // A search with rfind from position 0 tests for a prefix only. Lines that start with none
        // of the four tool names are dropped, which leaves the commands in build order.
        if (line.rfind("quillc ", 0) != 0 && line.rfind("quilla ", 0) != 0 && line.rfind("joinex ", 0) != 0 &&
            line.rfind("packo ", 0) != 0)
            continue;
        // Makes the two sides comparable: a path under the old folder and the same path under the
        // new one both begin with <P>. Both replacement loops end because the text put in does not
        // contain the text searched for; the 10 in the second is the length of "/sam8/INC/".
        for (size_t at; (at = line.find(folder)) != std::string::npos;)
            line.replace(at, folder.size(), "<P>");
        // The assembler's include folder of an earlier project is the SAM8 descriptor's
        // "$TOOLKIT_DIR$\\inc\\", a new project's "$TOOLKIT_DIR$\\INC\\": one folder.
        for (size_t at; (at = line.find("/sam8/INC/")) != std::string::npos;)
            line.replace(at, 10, "/sam8/inc/");
        lines.push_back(line);
    }
    return lines;
}

// Sets an option by giving it a small XML state to read, so the value goes through the option's
// own ReadState. The ASSERT macros leave only this function; the calling test goes on with the
// failure recorded.
void SetOption(PmiConfiguration& configuration, PmiSettingsOwner* owner, const std::string& name,
               const std::string& state)
{
    PmiSettings* settings = configuration.FindToolSettings(owner);
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->AsClassic(), nullptr);
    for (const auto& option : settings->AsClassic()->COHSettings()->SettingsI().Options()) {
        if (option->GetDescriptor()->GetName() == name) {
            PxXmlTree tree("option");
            tree.Root().AddValue("state", state);
            option->ReadState(tree.Root());
            return;
        }
    }
    // Reached when no option has that name. Without it a misspelt name would leave the default in
    // place, and the difference would show up only in the command lines.
    ADD_FAILURE() << name;
}

// Both sources must really build, since CommandLines expects benchbuild to exit with 0.
const char kSources[] = "int main(void) { return 0; }\n";
const char kAssembly[] = "        NAME util\n        PUBLIC util\n        RSEG CODE\nutil:   RET\n        END\n";

// An earlier application project converted by benchbuild builds with the command lines of the
// same project made new with the same options.
TEST(OldProjectConversion, BuildsAsTheSameProjectMadeNew)
{
    // The two sides need the same layout and the same project name, because file paths and output
    // names end up in the command lines and only the project's folder is evened out.
    e2e::Folder folder("oldapp");
    for (const char* side : {"old", "new"}) {
        folder.Write(std::string(side) + "/src/main.c", kSources);
        folder.Write(std::string(side) + "/src/util.s18", kAssembly);
    }
    // The options and groups here are repeated by hand for the new project below, so a change to
    // one side needs the same change to the other. Asm is listed for Release only, which the new
    // project expresses with SetExcluded.
    folder.Write("old/app.prj", Generate(R"(
version 7
target Debug debug
  set General GeneralProcessorVariant 3
  set QUILLC CCDefines MINE
  set QUILLC CCDiagSuppress Pe177
  set QUILLA ACaseSensitivity 0
target Release release
  set JOINEX XDefines MINE=1
group Src Debug Release
  file $PROJ_DIR$\src\main.c Debug Release
group Asm Release
  file src\util.s18 Release
)"));
    e2e::RunResult update = e2e::Run(
        {.argv = {e2e::DistDir() + "/common/bin/benchbuild", folder.Path("old/app.prj"), "-update_project", "X"}});
    ASSERT_EQ(update.code, 0) << update.out;
    // The exit code alone is not enough: a run can end with 0 and still print that something could
    // not be read.
    EXPECT_EQ(update.out.find("cannot be read"), std::string::npos) << update.out;
    ASSERT_TRUE(folder.Exists("old/app.ztp"));

    {
        // The inner scope ends the project object before benchbuild opens the saved file.
        PmiProject project(PmToolChainManager::Instance().Impl());
        // Must come before Save, which is given no path of its own, and gives the project the
        // folder its files belong to.
        project.SetFilePath(M2U(Stored(folder.Path("new/app.ztp"))));
        PmiConfiguration* debug = project.AddConfiguration(L"Debug", L"SAM8", false, nullptr);
        PmiConfiguration* release = project.AddConfiguration(L"Release", L"SAM8", true, nullptr);
        ASSERT_TRUE(debug && release);
        // The chain of the Debug configuration serves for Release too: SetOption finds a
        // configuration's settings by the tool passed in, so both can be asked with the same
        // tools.
        PmiToolChain& chain = *debug->GetToolChain();
        SetOption(*debug, chain.GetGeneralTool(), "GeneralProcessorVariant", "3");
        SetOption(*debug, chain.FindTool(L"QUILLC"), "CCDefines", "MINE");
        SetOption(*debug, chain.FindTool(L"QUILLC"), "CCDiagSuppress", "Pe177");
        SetOption(*debug, chain.FindTool(L"QUILLA"), "ACaseSensitivity", "0");
        SetOption(*release, chain.FindTool(L"JOINEX"), "XDefines", "MINE=1");
        PmiGroup* src = project.InsertGroup(project.RootGroup(), L"Src");
        project.InsertFile(src, M2U(Stored(folder.Path("new/src/main.c"))));
        PmiGroup* assembly = project.InsertGroup(project.RootGroup(), L"Asm");
        project.InsertFile(assembly, M2U(Stored(folder.Path("new/src/util.s18"))));
        debug->SetExcluded(assembly, true);
        ASSERT_TRUE(project.Save(nullptr));
    }
    for (const char* configuration : {"Debug", "Release"}) {
        const std::vector<std::string> converted = CommandLines(folder.Path("old/app.ztp"), configuration);
        // Two empty lists would compare equal, so an empty result is ruled out first.
        EXPECT_FALSE(converted.empty());
        EXPECT_EQ(converted, CommandLines(folder.Path("new/app.ztp"), configuration)) << configuration;
    }
    // Shows that the converted project's build went as far as the linked output, not just that its
    // commands look right.
    EXPECT_TRUE(folder.Exists("old/Debug/Exe/app.d18"));
}

// A library project stays one: the converted project builds with the librarian and the
// command lines of a new library project with the same options.
TEST(OldProjectConversion, LibraryProjectsBuildWithTheLibrarian)
{
    e2e::Folder folder("oldlib");
    for (const char* side : {"old", "new"}) {
        folder.Write(std::string(side) + "/lib.c", "int twice(int x) { return 2 * x; }\n");
        folder.Write(std::string(side) + "/util.s18", kAssembly);
    }
    // The descriptor name and the generator's converter have to agree: tdsam8lib.dll selects
    // projconvlib when the file is converted, so the settings must be written with that library's
    // registry.
    folder.Write("old/lib.prj", Generate(R"(
version 8
descriptor C:\Norvik\sam8\bin\tdsam8lib.dll
target Debug debug
  set General GeneralCodeModel 1
target Release release
  set PACKO PACKOOverride 1
  set PACKO PACKOOutput mine.r18
group Src Debug Release
  file lib.c Debug Release
  file util.s18 Debug Release
)",
                                         "projconvlib"));
    e2e::RunResult update = e2e::Run(
        {.argv = {e2e::DistDir() + "/common/bin/benchbuild", folder.Path("old/lib.prj"), "-update_project", "X"}});
    ASSERT_EQ(update.code, 0) << update.out;
    EXPECT_EQ(update.out.find("cannot be read"), std::string::npos) << update.out;
    {
        PmiProject project(PmToolChainManager::Instance().Impl());
        project.SetFilePath(M2U(Stored(folder.Path("new/lib.ztp"))));
        PmiConfiguration* debug = project.AddConfiguration(L"Debug", L"SAM8", false, nullptr);
        PmiConfiguration* release = project.AddConfiguration(L"Release", L"SAM8", true, nullptr);
        ASSERT_TRUE(debug && release);
        PmiToolChain& chain = *debug->GetToolChain();
        // The description has no such option. The library converter brings it along, while a
        // project made new has to be told in both configurations that it makes a library.
        for (PmiConfiguration* configuration : {debug, release})
            SetOption(*configuration, chain.GetGeneralTool(), "GOutputBinary", "1");
        SetOption(*debug, chain.GetGeneralTool(), "GeneralCodeModel", "1");
        // The librarian's options have other names here than in the description: PACKOOverride
        // corresponds to PACKOOutOverride, and PACKOOutput to OutputFile. Equal command lines
        // below show that the values were carried across the renaming.
        SetOption(*release, chain.FindTool(L"PACKO"), "PACKOOutOverride", "1");
        SetOption(*release, chain.FindTool(L"PACKO"), "OutputFile", "mine.r18");
        PmiGroup* src = project.InsertGroup(project.RootGroup(), L"Src");
        project.InsertFile(src, M2U(Stored(folder.Path("new/lib.c"))));
        project.InsertFile(src, M2U(Stored(folder.Path("new/util.s18"))));
        ASSERT_TRUE(project.Save(nullptr));
    }
    for (const char* configuration : {"Debug", "Release"}) {
        const std::vector<std::string> converted = CommandLines(folder.Path("old/lib.ztp"), configuration);
        // This has to be an ASSERT, because calling back on an empty vector is undefined.
        ASSERT_FALSE(converted.empty());
        // The last command must be the librarian's; a project that had turned into an application
        // would end with joinex.
        EXPECT_EQ(converted.back().rfind("packo ", 0), 0u) << converted.back();
        EXPECT_EQ(converted, CommandLines(folder.Path("new/lib.ztp"), configuration)) << configuration;
    }
    // The overridden output name must take effect in the build: Release writes mine.r18 instead of
    // a name taken from the project.
    EXPECT_TRUE(folder.Exists("old/Release/Exe/mine.r18"));
    EXPECT_FALSE(folder.Exists("old/Backup of lib.ztp"));  // nothing of the converted project was reset
}

}  // namespace
