// The debugger launcher against a recording fake debugger module installed as scopeview.so into
// a copy of the installation in place of the shipped module: what activating a
// configuration hands the debugger, Debug with the make first, the checks before a session, and
// the IDE started as a debugger front end.
#include <regex>

#include "common/shellkit/IfArgVars.h"
#include "ide/framework/gui/IfCloseEvent.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/projectmanager/engine/project/PmToolChain.h"
#include "ide/projectmanager/gui/PgDebuggerLauncher.h"
#include "ide/projectmanager/gui/test/FakeDebuggerProbe.h"
#include "ide/projectmanager/gui/test/PgBuildFixture.h"

namespace {

using namespace pgtest;

[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Call {
    std::string name;
    std::vector<std::string> arguments;
    friend bool operator==(const Call&, const Call&) = default;
};

std::vector<std::string> Names(const std::vector<Call>& calls)
{
    std::vector<std::string> names;
    for (const Call& call : calls)
        names.push_back(call.name);
    return names;
}

// The test's side of the fake: it records the calls and gives the answers.
class Probe : public FakeDebuggerProbe {
public:
    Probe() { IfComponentRegistry::Register(kFakeDebuggerProbeName, this); }
    ~Probe() { IfComponentRegistry::Unregister(kFakeDebuggerProbeName); }
    void* QueryInterface(const IfGuid&) override { return nullptr; }
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 0; }
    void Record(const std::string& call, const std::vector<std::string>& arguments) override
    {
        calls.push_back({call, arguments});
    }
    bool SetUpAnswer() override { return setUp; }
    bool DebugAnswer() override { return true; }
    bool SessionActive() override { return active; }

    std::vector<Call> calls;
    bool setUp = true;
    bool active = false;
};

// A copy of the installation made of links to the build's, with the fake debugger module as the
// tool chain's debugger library (or none at all); the argument variables name it while it lives.
class TestInstallation {
public:
    explicit TestInstallation(bool withDebugger = true) : folder_("pginstall")
    {
        const fs::path dist = e2e::DistDir(), root = folder_.Dir();
        fs::create_directories(root / "common" / "bin");
        for (const auto& entry : fs::directory_iterator(dist))
            if (entry.path().filename() != "common")
                fs::create_directory_symlink(entry.path(), root / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(dist / "common"))
            if (entry.path().filename() != "bin")
                fs::create_directory_symlink(entry.path(), root / "common" / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(dist / "common" / "bin"))
            if (entry.path().filename() != "scopeview.so")
                fs::create_symlink(entry.path(), root / "common" / "bin" / entry.path().filename());
        if (withDebugger)
            fs::copy_file(FAKE_DEBUGGER_MODULE, root / "common" / "bin" / "scopeview.so");
        TheInstallation().root = folder_.Dir();
    }
    ~TestInstallation() { TheInstallation().root.clear(); }

private:
    e2e::Folder folder_;
};

// The engine's own argument list for the configuration, with the enabled plug-ins and the
// variables expanded: what the launcher takes apart.
std::list<std::string> EngineArguments(PmConfiguration* configuration)
{
    std::list<std::string> arguments;
    configuration->ToolChain().GetActiveDebugger().GetToolArguments(&arguments, configuration);
    for (const PmConfiguration::Plugin& plugin : configuration->GetDebuggerPlugins())
        if (plugin.loadState) {
            arguments.push_back("/plugin");
            arguments.push_back(plugin.dllFile);
        }
    for (std::string& argument : arguments) {
        std::string failed;
        IfExpandSingleArgVars(argument, false, failed);
    }
    return arguments;
}

// The value after a key of the list (keys compared without case).
std::string ValueOf(const std::list<std::string>& arguments, const std::string& key)
{
    for (auto it = arguments.begin(); it != arguments.end() && std::next(it) != arguments.end(); ++it)
        if (QString::fromStdString(*it).compare(QString::fromStdString(key), Qt::CaseInsensitive) == 0)
            return *std::next(it);
    return {};
}

PgDebuggerLauncher& Launcher() { return PgWorkspace::Instance()->Launcher(); }

// Without a debugger module in the installation, activating a configuration reports the library
// that did not load, and nothing can be debugged.
TEST(PgDebuggerLauncher, AnInstallationWithoutTheDebuggerModuleReportsIt)
{
    TestInstallation installation(false);
    Project project;
    Prompts prompts;
    PmConfiguration* debug = OpenWorkspaceWith(project, "Debug");
    ASSERT_NE(debug, nullptr);
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_NE(prompts.asked.back().find("scopeview"), std::string::npos) << prompts.asked.back();
    EXPECT_NE(prompts.asked.back().find("could not be loaded"), std::string::npos) << prompts.asked.back();
    EXPECT_FALSE(Launcher().HasDebugger());
    EXPECT_FALSE(Launcher().CanDebug());
    EXPECT_FALSE(PgWorkspace::Instance()->CanDebug());
}

// Activating a configuration loads the debugger once and hands it the engine's arguments taken
// apart; the same configuration again changes nothing, a reset reloads, and another
// configuration shuts the debugger down first.
TEST(PgDebuggerLauncher, ActivationHandsTheDebuggerTheEnginesArguments)
{
    TestInstallation installation;
    Probe probe;
    Prompts prompts;
    Project project;
    PmConfiguration* debug = OpenWorkspaceWith(project, "Debug");
    ASSERT_NE(debug, nullptr);
    EXPECT_TRUE(prompts.asked.empty()) << prompts.asked.front();
    ASSERT_TRUE(Launcher().HasDebugger());
    EXPECT_EQ(Launcher().Configuration(), debug);

    const std::list<std::string> engine = EngineArguments(debug);
    std::vector<std::string> expected{ValueOf(engine, "/kernel"), ValueOf(engine, "/proc"), ValueOf(engine, "/driver")};
    for (auto it = engine.begin(); it != engine.end(); ++it) {
        const std::string key = QString::fromStdString(*it).toLower().toStdString();
        if (key == "/kernel" || key == "/proc" || key == "/driver" || key == "/file")
            ++it;
        else
            expected.push_back(*it);
    }
    expected.push_back(ValueOf(engine, "/file"));
    expected.push_back("SAM8");
    EXPECT_EQ(expected[0], "kernel.dll");
    EXPECT_EQ(expected[1], "coredesc.dll");
    EXPECT_FALSE(expected[2].empty());
    EXPECT_NE(expected[expected.size() - 2].find("app.d18"), std::string::npos) << expected[expected.size() - 2];
    EXPECT_EQ(expected[expected.size() - 2].find('$'), std::string::npos) << "variables expanded";
    // The debugger's own entries and the driver's set are passed through, in order.
    const auto plugin = std::find(expected.begin(), expected.end(), "/plugin");
    ASSERT_NE(plugin, expected.end());
    EXPECT_EQ(*std::next(plugin), "rtlhook.dll");
    const auto driverSet = std::find(expected.begin(), expected.end(), "-d");
    ASSERT_NE(driverSet, expected.end());
    EXPECT_EQ(*std::next(driverSet), "sim");
    const std::vector<Call> activation{{"start", {}}, {"SetUp", expected}};
    // The activation of the new workspace's first configuration came before the chosen one.
    ASSERT_GE(probe.calls.size(), 2u);
    EXPECT_EQ(std::vector<Call>(probe.calls.end() - 2, probe.calls.end()), activation);

    probe.calls.clear();
    Launcher().SetConfiguration(debug);
    EXPECT_TRUE(probe.calls.empty());
    Launcher().ResetConfiguration(debug);
    EXPECT_EQ(Names(probe.calls), (std::vector<std::string>{"ShutDown", "stop", "start", "SetUp"}));

    probe.calls.clear();
    PmConfiguration* release = PgWorkspace::FindConfiguration(debug->Project(), "Release");
    ASSERT_TRUE(PgWorkspace::Instance()->SetActiveConfiguration(release));
    EXPECT_EQ(Names(probe.calls), (std::vector<std::string>{"ShutDown", "stop", "start", "SetUp"}));
    EXPECT_EQ(Launcher().Configuration(), release);

    // A refused set-up: the debugger is shut down and dropped, its module stays.
    probe.calls.clear();
    probe.setUp = false;
    Launcher().ResetConfiguration(release);
    EXPECT_EQ(Names(probe.calls), (std::vector<std::string>{"ShutDown", "stop", "start", "SetUp", "ShutDown"}));
    EXPECT_FALSE(Launcher().HasDebugger());
    EXPECT_NE(prompts.asked.back().find("could not be started"), std::string::npos) << prompts.asked.back();
    // Closing the workspace unloads the module.
    probe.calls.clear();
    ASSERT_TRUE(PgWorkspace::NewEmptyWorkspace());
    EXPECT_EQ(Names(probe.calls), std::vector<std::string>{"stop"});
}

// Debug with the make first: after the make the session starts on the configuration's output;
// without the make the missing output is reported and nothing starts; a session that runs
// makes a build end it first; a library configuration cannot be debugged.
TEST(PgDebuggerLauncher, DebugMakesFirstAndChecksTheFilesToDebug)
{
    TestInstallation installation;
    Probe probe;
    Prompts prompts;
    Project project;
    PmConfiguration* release = OpenWorkspaceWith(project, "Release");
    ASSERT_NE(release, nullptr);
    ASSERT_TRUE(Launcher().CanDebug());
    PgProjMgrOptions& options = PgProjMgrOptions::Instance();
    const PgProjMgrOptions kept = options;
    std::vector<std::string> files;
    release->HasDebugFiles(files);
    ASSERT_EQ(files.size(), 1u);

    probe.calls.clear();
    Launcher().StartDebug(true);
    EXPECT_TRUE(probe.calls.empty());
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.back(), "The file to debug does not exist:\n" + files[0]);

    options.makeBeforeDebug = PgProjMgrOptions::Always;
    PgWorkspace::Instance()->Debug(false);
    EXPECT_TRUE(PgBuilder::Instance().IsBuilding());
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(fs::exists(platform::ToPosixPath(files[0])));
    EXPECT_EQ(probe.calls, (std::vector<Call>{{"Debug", {files[0]}}}));

    // While a session runs: Debug cannot start another, a build ends the running one after the
    // question, and make and restart ends it without one.
    probe.active = true;
    EXPECT_TRUE(PgWorkspace::Instance()->IsDebugging());
    EXPECT_FALSE(PgWorkspace::Instance()->CanDebug());
    probe.calls.clear();
    prompts.asked.clear();
    prompts.answer = 2;
    PgWorkspace::Instance()->Make();
    EXPECT_TRUE(PgBuilder::Instance().IsIdle()) << "the question was cancelled";
    EXPECT_EQ(prompts.asked, std::vector<std::string>{"A debug session is running. Do you want to end it?"});
    PgWorkspace::Instance()->Debug(false);
    EXPECT_TRUE(PgBuilder::Instance().IsIdle());
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(probe.calls.empty());
    prompts.asked.clear();
    PgWorkspace::Instance()->MakeAndRestartDebug();
    EXPECT_TRUE(prompts.asked.empty());
    probe.active = false;
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(probe.calls, (std::vector<Call>{{"EndSession", {}}, {"Debug", {files[0]}}}));

    // Asked first, and answered No: the session starts at once.
    options.makeBeforeDebug = PgProjMgrOptions::Ask;
    probe.calls.clear();
    prompts.asked.clear();
    prompts.answer = 7;
    PgWorkspace::Instance()->Debug(false);
    EXPECT_EQ(prompts.asked, std::vector<std::string>{"Do you want to make the project before debugging it?"});
    EXPECT_TRUE(PgBuilder::Instance().IsIdle());
    EXPECT_EQ(probe.calls, (std::vector<Call>{{"Debug", {files[0]}}}));
    options = kept;
}

TEST(PgDebuggerLauncher, ALibraryConfigurationCannotBeDebugged)
{
    TestInstallation installation;
    Probe probe;
    Prompts prompts;
    Project project;
    std::string text = ReadFile(project.Path("app.ztp"));
    const std::string library =
        std::regex_replace(text, std::regex("(<name>GOutputBinary</name>\\s*<state>)0(</state>)"), "$011$2");
    ASSERT_NE(library, text);
    project.Folder().Write("app.ztp", library);
    PmConfiguration* debug = OpenWorkspaceWith(project, "Debug");
    ASSERT_NE(debug, nullptr);
    EXPECT_TRUE(Launcher().HasDebugger());
    EXPECT_FALSE(Launcher().CanDebug());
    EXPECT_FALSE(PgWorkspace::Instance()->CanDebug());
}

// While a session runs, another configuration, closing the workspace and the IDE's exit each ask
// first; Cancel keeps the session, the configuration and the workspace, OK ends the session.
TEST(PgDebuggerLauncher, ARunningSessionIsEndedOnlyAfterTheQuestion)
{
    TestInstallation installation;
    Probe probe;
    Prompts prompts;
    Project project;
    PmConfiguration* debug = OpenWorkspaceWith(project, "Debug");
    ASSERT_NE(debug, nullptr);
    PgWorkspace* workspace = PgWorkspace::Instance();
    PmConfiguration* release = PgWorkspace::FindConfiguration(debug->Project(), "Release");
    probe.active = true;
    ASSERT_TRUE(workspace->IsDebugging());
    const std::string endSession = "A debug session is running. Do you want to end it?";

    probe.calls.clear();
    prompts.asked.clear();
    prompts.answer = 2;  // Cancel
    EXPECT_FALSE(workspace->SetActiveConfiguration(release));
    EXPECT_EQ(workspace->ActiveConfiguration(), debug);
    EXPECT_FALSE(PgWorkspace::NewEmptyWorkspace());
    EXPECT_EQ(PgWorkspace::Instance(), workspace);
    EXPECT_FALSE(IfCloseEvent(IfCloseEvent::QueryClose).Notify());
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{
                                 "A debug session is running. Do you want to end it and make another configuration "
                                 "active?",
                                 endSession, endSession}));
    EXPECT_TRUE(probe.calls.empty());

    prompts.asked.clear();
    prompts.answer = 1;  // OK
    EXPECT_TRUE(workspace->SetActiveConfiguration(release));
    EXPECT_EQ(workspace->ActiveConfiguration(), release);
    ASSERT_FALSE(probe.calls.empty());
    EXPECT_EQ(probe.calls.front().name, "EndSession");
    EXPECT_EQ(prompts.asked.size(), 1u);
    probe.active = false;
}

// Started as a debugger front end, the driver and the file come from the command line, and so
// do the plug-ins, macros and the options after "--backend"; the project's "/driver" and
// "/file" are ignored. (The framework's command line only grows: this test goes last.)
TEST(PgDebuggerLauncher, TheCommandLineOfADebuggerFrontEnd)
{
    TestInstallation installation;
    Probe probe;
    Prompts prompts;
    Project project;
    for (const char* argument : {"benchide", "--DBG", "SAM8", "podlink.dll", "/tmp/prog.d18", "--plugin", "extra.dll",
                                 "--macro", "setup.mac", "--backend", "-d", "\"quoted\""})
        IfCmdLineAddParam(argument);
    PmConfiguration* debug = OpenWorkspaceWith(project, "Debug");
    ASSERT_NE(debug, nullptr);
    ASSERT_FALSE(probe.calls.empty());
    const std::list<std::string> engine = EngineArguments(debug);
    std::vector<std::string> expected{ValueOf(engine, "/kernel"), ValueOf(engine, "/proc"), "podlink.dll"};
    for (auto it = engine.begin(); it != engine.end(); ++it)
        if (QString::fromStdString(*it).compare("/plugin", Qt::CaseInsensitive) == 0 && std::next(it) != engine.end()) {
            expected.push_back("/plugin");
            expected.push_back(*++it);
        }
    for (const char* option :
         {"/plugin", "extra.dll", "/setup", "setup.mac", "-d", "\"quoted\"", "/tmp/prog.d18", "SAM8"})
        expected.push_back(option);
    EXPECT_EQ(probe.calls.back(), (Call{"SetUp", expected}));
    EXPECT_TRUE(prompts.asked.empty()) << prompts.asked.front();
}

}  // namespace
