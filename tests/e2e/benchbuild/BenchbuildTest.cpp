#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// benchbuild on small projects in fresh folders: what runs on a make, what a second make and
// a touched file rerun, clean, library projects, the command line, and Ctrl+C.
namespace {

namespace fs = std::filesystem;

std::string DistDir()
{
    const char* env = std::getenv("ZT_DIST_DIR");
    return env ? env : ZT_DIST_DIR;
}

struct Result {
    int code = -1;
    std::string out;
};

class Project {
public:
    Project()
    {
        char pattern[] = "/tmp/benchbuild-e2e-XXXXXX";
        dir_ = ::mkdtemp(pattern);
    }
    ~Project() { fs::remove_all(dir_); }
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& text) const
    {
        fs::create_directories(fs::path(Path(name)).parent_path());
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& name) const { return fs::exists(Path(name)); }
    // Writes a file again, as an editor does, after the file system's clock has moved on.
    void Touch(const std::string& name) const
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Write(name, Read(name));
    }

    // Starts benchbuild in this folder with its output in a pipe.
    pid_t Start(const std::vector<std::string>& args, int& output) const
    {
        std::vector<std::string> text{DistDir() + "/common/bin/benchbuild"};
        text.insert(text.end(), args.begin(), args.end());
        return StartProgram(text, output);
    }
    // Starts any program (argv[0] a path) in this folder with its output in a pipe.
    pid_t StartProgram(std::vector<std::string> text, int& output) const
    {
        std::vector<char*> argv;
        for (std::string& arg : text)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        output = fds[0];
        return pid;
    }
    static Result Finish(pid_t pid, int output)
    {
        Result result;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(output, buffer, sizeof buffer)) > 0)
            result.out.append(buffer, size_t(n));
        ::close(output);
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return result;
    }
    Result Run(const std::vector<std::string>& args) const
    {
        int output = -1;
        pid_t pid = Start(args, output);
        return Finish(pid, output);
    }
    Result RunProgram(const std::vector<std::string>& argv) const
    {
        int output = -1;
        pid_t pid = StartProgram(argv, output);
        return Finish(pid, output);
    }

    // A project of the SAM8 tool chain with the given member files.
    void Create(const std::vector<std::string>& members, const std::string& extra = "") const
    {
        Result created = Run({"app.ztp", "-create_project", "SAM8"});
        ASSERT_EQ(created.code, 0) << created.out;
        std::string text = Read("app.ztp");
        std::string files;
        for (const std::string& member : members)
            files += "  <file>\n    <name>$PROJ_DIR$\\" + member + "</name>\n  </file>\n";
        size_t end = text.rfind("</project>");
        ASSERT_NE(end, std::string::npos);
        text.insert(end, files + extra);
        Write("app.ztp", text);
    }

private:
    std::string dir_;
};

// The tool runs that a make's log shows (benchbuild -log all prints each command line).
std::vector<std::string> ToolRuns(const std::string& log)
{
    std::vector<std::string> runs;
    std::regex line(R"((quilla|quillc|joinex|packo)(\.exe)? ([^\n]*))");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        std::string tool = (*it)[1];
        std::string args = (*it)[3];
        if (tool == "quilla") {
            std::smatch file;
            std::string first = args.substr(0, args.find(' '));
            runs.push_back("quilla " + first.substr(first.find_last_of("\\/") + 1));
        } else {
            runs.push_back(tool);
        }
    }
    return runs;
}

const char* const kMain =
    "        NAME    main\n"
    "        PUBLIC  main\n"
    "$defs.inc\n"
    "        RSEG    CODE\n"
    "main:   LD      R15,#VALUE\n"
    "        CLR     R15\n"
    "        RET\n"
    "        END\n";
const char* const kHelper =
    "        NAME    helper\n"
    "        PUBLIC  helper\n"
    "        RSEG    CODE\n"
    "helper: RET\n"
    "        END\n";

class Benchbuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        project_.Write("main.s18", kMain);
        project_.Write("defs.inc", "VALUE   EQU     42\n");
        project_.Write("helper.s18", kHelper);
        project_.Write("cstartup.s18", ReadToolkit("src/cstartup.msa"));
    }
    static std::string ReadToolkit(const std::string& name)
    {
        std::ifstream in(DistDir() + "/sam8/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The release configuration: the debug one assembles with debug information, which the
    // assembler refuses for the start-up code's link-time stack expressions.
    Result Make(const std::string& command = "-make")
    {
        return project_.Run({"app.ztp", command, "Release", "-log", "all"});
    }

    Project project_;
};

TEST_F(Benchbuild, MakesWhatChanged)
{
    project_.Create({"main.s18", "helper.s18", "cstartup.s18"});
    Result first = Make();
    ASSERT_EQ(first.code, 0) << first.out;
    EXPECT_EQ(ToolRuns(first.out), (std::vector<std::string>{"quilla cstartup.s18", "quilla helper.s18",
                                                            "quilla main.s18", "joinex"}))
        << first.out;
    EXPECT_TRUE(project_.Exists("Release/Exe/app.a18"));
    EXPECT_TRUE(project_.Exists("app.dep"));
    EXPECT_NE(project_.Read("app.dep").find("defs.inc"), std::string::npos);

    Result second = Make();
    EXPECT_EQ(second.code, 0) << second.out;
    EXPECT_TRUE(ToolRuns(second.out).empty()) << second.out;

    project_.Touch("helper.s18");
    Result third = Make();
    EXPECT_EQ(third.code, 0) << third.out;
    EXPECT_EQ(ToolRuns(third.out), (std::vector<std::string>{"quilla helper.s18", "joinex"})) << third.out;

    // A file that a source includes, as the assembler reported it.
    project_.Touch("defs.inc");
    Result fourth = Make();
    EXPECT_EQ(ToolRuns(fourth.out), (std::vector<std::string>{"quilla main.s18", "joinex"})) << fourth.out;

    // An edited project file rebuilds everything.
    project_.Write("app.ztp", project_.Read("app.ztp") + "\n");
    Result fifth = Make();
    EXPECT_EQ(fifth.code, 0) << fifth.out;
    EXPECT_EQ(ToolRuns(fifth.out).size(), 4u) << fifth.out;

    Result clean = project_.Run({"app.ztp", "-clean", "Release"});
    EXPECT_EQ(clean.code, 0) << clean.out;
    EXPECT_FALSE(project_.Exists("Release/Exe/app.a18"));
    EXPECT_FALSE(project_.Exists("Release/Obj/main.r18"));
    EXPECT_TRUE(project_.Exists("main.s18"));
}

// Without its dependency record benchbuild cannot know which headers a source includes: a record
// deleted or corrupted since the last make rebuilds everything once, so a changed header is seen.
// The log names files with this system's paths and the tool kit's programs by their names here,
// though the project keeps its paths with backslashes and the descriptors name "quilla.exe".
TEST_F(Benchbuild, LogShowsThisSystemsPathsAndProgramNames)
{
    project_.Create({"main.s18", "helper.s18", "cstartup.s18"});
    Result make = Make();
    ASSERT_EQ(make.code, 0) << make.out;
    EXPECT_EQ(make.out.find('\\'), std::string::npos) << make.out;
    EXPECT_EQ(make.out.find(".exe"), std::string::npos) << make.out;
    EXPECT_NE(make.out.find("quilla " + project_.Path("main.s18")), std::string::npos) << make.out;
}

TEST_F(Benchbuild, LostDependencyRecordRebuilds)
{
    project_.Create({"main.s18", "helper.s18", "cstartup.s18"});
    ASSERT_EQ(Make().code, 0);
    for (const char* damage : {"", "<project><fileVersion>2</fil"}) {
        if (*damage == 0)
            std::filesystem::remove(project_.Path("app.dep"));
        else
            project_.Write("app.dep", damage);
        project_.Touch("defs.inc");
        Result after = Make();
        EXPECT_EQ(after.code, 0) << after.out;
        EXPECT_EQ(ToolRuns(after.out),
                  (std::vector<std::string>{"quilla cstartup.s18", "quilla helper.s18", "quilla main.s18", "joinex"}))
            << damage << "\n"
            << after.out;
        Result again = Make();
        EXPECT_TRUE(ToolRuns(again.out).empty()) << again.out;
    }
}

TEST_F(Benchbuild, ErrorsFailTheBuild)
{
    project_.Write("bad.s18", "        RSEG    CODE\n        LD      R15,#UNDEFINED_NAME\n        END\n");
    project_.Create({"bad.s18", "helper.s18"});
    Result result = project_.Run({"app.ztp", "Release"});
    EXPECT_EQ(result.code, 1) << result.out;
    EXPECT_NE(result.out.find("bad.s18"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("joinex"), std::string::npos) << result.out;
}

TEST_F(Benchbuild, LibraryProjectsRunTheLibrarian)
{
    project_.Create({"helper.s18", "main.s18"});
    std::string text = project_.Read("app.ztp");
    // The General option that makes a library: the output kind.
    std::regex binary("(<name>GOutputBinary</name>\\s*<state>)0(</state>)");
    std::string library = std::regex_replace(text, binary, "$011$2");
    ASSERT_NE(library, text);
    project_.Write("app.ztp", library);
    Result result = Make();
    ASSERT_EQ(result.code, 0) << result.out;
    EXPECT_EQ(ToolRuns(result.out),
              (std::vector<std::string>{"quilla helper.s18", "quilla main.s18", "packo"}))
        << result.out;
}

// A link output named as a header the sources include would overwrite the user's header: once the
// records know the header, nothing is planned (the clean of the rebuild that the changed project
// asks for deletes nothing) and the make fails.
TEST_F(Benchbuild, OutputThatTheBuildReadsIsRefused)
{
    project_.Create({"main.s18", "helper.s18", "cstartup.s18"});
    ASSERT_EQ(Make().code, 0);
    const std::string header = project_.Read("defs.inc");
    std::string text = project_.Read("app.ztp");
    text = std::regex_replace(text, std::regex("(<name>XOutOverride</name>\\s*<state>)0(</state>)"), "$011$2");
    text = std::regex_replace(text, std::regex("(<name>OutputFile</name>\\s*)<state />"),
                              "$1<state>$$PROJ_DIR$$\\defs.inc</state>");
    project_.Write("app.ztp", text);
    Result result = Make();
    EXPECT_EQ(result.code, 1) << result.out;
    EXPECT_NE(result.out.find("is a file the build reads"), std::string::npos) << result.out;
    EXPECT_TRUE(ToolRuns(result.out).empty()) << result.out;
    EXPECT_EQ(project_.Read("defs.inc"), header);
    EXPECT_TRUE(project_.Exists("Release/Obj/main.r18"));
}

// A C program built in the project's Debug configuration carries its source lines into the
// debug file: the batch debugger stops at a C line and names it.
TEST_F(Benchbuild, TheDebugConfigurationOfACProgramStopsAtItsCLines)
{
    project_.Write("loop.c", "int putchar(int c);\n"
                             "int main(void)\n"
                             "{\n"
                             "  int i;\n"
                             "  for (i = 0; i < 3; i++)\n"
                             "    putchar(48 + i);\n"
                             "  return 0;\n"
                             "}\n");
    project_.Create({"loop.c"});
    Result built = project_.Run({"app.ztp", "Debug", "-log", "all"});
    ASSERT_EQ(built.code, 0) << built.out;
    EXPECT_NE(built.out.find("--debug"), std::string::npos) << built.out;
    ASSERT_TRUE(project_.Exists("Debug/Exe/app.d18"));

    // The third pass of line 6 stops the run, after two characters.
    project_.Write("stop.mac", "show() { __var line, column, file; file = __sourcePosition(&line, &column);\n"
                               "  __message \"stopped at \", file, \":\", line; }\n"
                               "execUserSetup() { __setCodeBreak(\"{loop.c}.6.5\", 2, \"\", \"TRUE\", \"show()\"); }\n");
    const std::string bin = DistDir() + "/common/bin/";
    const std::string kit = DistDir() + "/sam8/";
    // The project's core is the tool chain's default, sam8x.
    Result debugged = project_.RunProgram({bin + "probixbat", kit + "bin/coredesc.so", kit + "bin/mimicdrv.so",
                                    project_.Path("Debug/Exe/app.d18"), "--plugin", bin + "mimicbatch.so", "--silent",
                                    "--macro", project_.Path("stop.mac"), "--backend", "--core", "sam8x", "-d", "sim",
                                    "-p", kit + "config/iosam8x.ddf"});
    EXPECT_EQ(debugged.code, 0) << debugged.out;
    EXPECT_NE(debugged.out.find("01"), std::string::npos) << debugged.out;
    EXPECT_EQ(debugged.out.find("012"), std::string::npos) << debugged.out;
    EXPECT_NE(debugged.out.find("stopped at loop:6"), std::string::npos) << debugged.out;
}

TEST_F(Benchbuild, CommandLine)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* output;
    };
    const Case cases[] = {
        {{}, 1, "Usage:"},
        {{"app.ztp"}, 1, "Usage:"},
        {{"app.ztp", "-make"}, 1, "Usage:"},
        {{"app.ztp", "-MAKE", "Debug"}, 1, "Usage:"},
        {{"app.ztp", "Debug", "-log"}, 1, "Usage:"},
        {{"app.ztp", "Debug", "-LOG", "all"}, 1, "Usage:"},
        {{"app.ztp", "Debug", "-log", "Errors"}, 1, "Unknown log level: 'Errors'."},
        {{"missing.ztp", "Debug"}, 1, "could not be loaded"},
        {{"app.ztp", "-create_project", "NOSUCHCHAIN"}, 1, "tool chain"},
    };
    for (const Case& c : cases) {
        Result result = project_.Run(c.args);
        EXPECT_EQ(result.code, c.code) << result.out;
        EXPECT_NE(result.out.find(c.output), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("Zentrio command-line build utility"), std::string::npos);
    }
    EXPECT_FALSE(project_.Exists("app.ztp"));
    project_.Create({"helper.s18", "main.s18"});
    std::string created = project_.Read("app.ztp");
    Result again = project_.Run({"app.ztp", "-create_project", "SAM8"});
    EXPECT_EQ(again.code, 1) << again.out;
    EXPECT_EQ(project_.Read("app.ztp"), created);
    Result wrongCase = project_.Run({"app.ztp", "debug"});
    EXPECT_EQ(wrongCase.code, 1);
    EXPECT_NE(wrongCase.out.find("no configuration of that name"), std::string::npos) << wrongCase.out;
    // Tool command lines are plain text: "user" shows them, "info" shows information and up.
    Result info = project_.Run({"app.ztp", "-build", "Release", "-log", "info"});
    EXPECT_EQ(info.code, 0) << info.out;
    EXPECT_TRUE(ToolRuns(info.out).empty()) << info.out;
    Result user = project_.Run({"app.ztp", "-build", "Release", "-log", "user"});
    EXPECT_EQ(user.code, 0) << user.out;
    EXPECT_EQ(ToolRuns(user.out).size(), 3u) << user.out;
    // The default level shows warnings and errors only; "errors" hides the summary's warnings.
    Result quiet = project_.Run({"app.ztp", "Release", "-log", "errors"});
    EXPECT_EQ(quiet.code, 0) << quiet.out;
    EXPECT_TRUE(ToolRuns(quiet.out).empty()) << quiet.out;
}

TEST_F(Benchbuild, InterruptEndsTheRunningToolsAndFails)
{
    // A pre-build action that starts a child of its own and waits.
    std::string marker = project_.Path("running");
    project_.Create({"helper.s18"});
    std::string text = project_.Read("app.ztp");
    std::string action = "<settings>\n      <name>BUILDACTION</name>\n      <archiveVersion>1</archiveVersion>\n"
                         "      <data>\n        <prebuild>sh -c \"touch " + marker +
                         "; sleep 73 &amp; sleep 73\"</prebuild>\n        <postbuild></postbuild>\n"
                         "      </data>\n    </settings>\n";
    size_t debug = text.find("<name>Release</name>");
    ASSERT_NE(debug, std::string::npos);
    size_t end = text.find("</configuration>", debug);
    text.insert(end, action);
    project_.Write("app.ztp", text);

    int output = -1;
    pid_t pid = project_.Start({"app.ztp", "Release"}, output);
    ASSERT_GT(pid, 0);
    auto start = std::chrono::steady_clock::now();
    while (!project_.Exists("running") && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(project_.Exists("running"));
    auto interrupted = std::chrono::steady_clock::now();
    ::kill(pid, SIGINT);
    Result result = Project::Finish(pid, output);
    auto took = std::chrono::steady_clock::now() - interrupted;
    EXPECT_EQ(result.code, 1) << result.out;
    EXPECT_LT(took, std::chrono::seconds(1)) << result.out;
    // Nothing of the action's process group is left.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_NE(std::system("pgrep -f 'sleep 7[3]' >/dev/null"), 0);
}

}  // namespace
