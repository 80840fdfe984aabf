// Debugging C: a program compiled with debug information, linked and run under probixbat, stops
// at its C lines where gdb stops in the host's gcc -O0 -g build of the same source.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "QuillcRun.h"
#include "tools/joinex/JxObjectReader.h"

namespace {

// A loop whose lines are each a statement of their own, with a call into another function.
constexpr char kLoop[] = "int putchar(int c);\n"          // 1
                         "int total;\n"                   // 2
                         "void add(int v)\n"              // 3
                         "{\n"                            // 4
                         "  total = total + v;\n"         // 5
                         "}\n"                            // 6
                         "int main(void)\n"               // 7
                         "{\n"                            // 8
                         "  int i;\n"                     // 9
                         "  for (i = 0; i < 3; i++) {\n"  // 10
                         "    add(i);\n"                  // 11
                         "    putchar(48 + i);\n"         // 12
                         "  }\n"                          // 13
                         "  return total;\n"              // 14
                         "}\n";                           // 15

// Each line of the walk with the column its statement begins in.
const std::map<int, int> kColumns = {{5, 3}, {10, 8}, {11, 5}, {12, 5}, {14, 3}};

// The lines, in the order the program reaches them, at which gdb stops in the host's gcc -O0 -g
// build with a breakpoint on each line of the walk.
std::vector<int> GdbWalk(const QuillcSandbox& box) {
    const e2e::RunResult build = e2e::Run({.argv = {"gcc", "-O0", "-g", "-o", "host", "loop.c"}, .dir = box.Dir()});
    EXPECT_EQ(build.code, 0) << build.out;
    std::string script = "set pagination off\n";
    for (const auto& [line, column] : kColumns)
        script += "break loop.c:" + std::to_string(line) + "\ncommands\nsilent\ninfo line *$pc\ncontinue\nend\n";
    script += "run\n";
    std::ofstream(box.Path("walk.gdb")) << script;
    const e2e::RunResult run = e2e::Run({.argv = {"gdb", "-batch", "-nx", "-x", "walk.gdb", "host"}, .dir = box.Dir()});
    std::vector<int> walk;
    const std::regex at(R"(^Line (\d+) of "loop\.c")");
    for (const std::string& line : Lines(run.out)) {
        std::smatch match;
        if (std::regex_search(line, match, at)) walk.push_back(std::stoi(match[1].str()));
    }
    return walk;
}

class QuillcDebug : public ::testing::TestWithParam<std::tuple<int, RunCore>> {
protected:
    // Compiles the loop (or `source`) with debug information and links it with the core's
    // library.
    void Build(const char* source = kLoop) {
        const auto [level, core] = GetParam();
        box_.Write("loop.c", source);
        const QuillcResult compiled =
            box_.Run({"-r", "-z" + std::to_string(level), "--core", core.core, "loop.c", "-la", "loop.s18"});
        ASSERT_EQ(compiled.exitCode, 0) << compiled.out;
        // The assembler file of the debug build is the same code.
        ExpectReassemblesToTheObjectsCode(box_, "loop.s18", "loop.r18", core.core);
        const std::string kit = e2e::DistDir() + "/sam8/";
        const e2e::RunResult link =
            e2e::Run({.argv = {e2e::ToolPath("joinex"), "loop.r18", core.library, "-I" + kit + "lib/", "-f",
                               kit + "config/lnksam8.xcl", "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=40",
                               "-D_CSTACK_SIZE=0", "-s", "__program_start", "-rt", "-o", "loop.d18"},
                      .dir = box_.Dir(),
                      .unset = {"ZEDOZE8"}});
        ASSERT_EQ(link.code, 0) << link.out;
    }
    // probixbat on the program with a macro file.
    e2e::RunResult Debug(const std::string& macros) {
        box_.Write("walk.mac", macros);
        const std::string kit = e2e::DistDir() + "/sam8/";
        const std::string bin = e2e::DistDir() + "/common/bin/";
        const std::string core = std::get<1>(GetParam()).core;
        return e2e::Run({.argv = {bin + "probixbat", e2e::ToolPath("coredesc.so"), e2e::ToolPath("mimicdrv.so"),
                                  box_.Path("loop.d18"), "--plugin", bin + "mimicbatch.so", "--silent", "--cycles",
                                  "1000000", "--macro", box_.Path("walk.mac"), "--backend", "--core", core, "-d",
                                  "sim", "-p", kit + "config/io" + core + ".ddf"},
                         .dir = box_.Dir(),
                         .splitErr = true});
    }

    QuillcSandbox box_;
};

TEST_P(QuillcDebug, ALoopWalksItsLinesAsGdbDoesAndEachStopIsAtItsLine) {
    Build();
    const std::vector<int> expected = GdbWalk(box_);
    ASSERT_EQ(expected.size(), 11u);

    // Breakpoints at the C lines whose conditions note each pass and let the program go on.
    std::string walk = "note(line) { __message \"at \", line; return 0; }\nexecUserSetup() {\n";
    for (const auto& [line, column] : kColumns)
        walk += "  __setCodeBreak(\"{loop.c}." + std::to_string(line) + "." + std::to_string(column) +
                "\", 0, \"note(" + std::to_string(line) + ")\", \"TRUE\", \"\");\n";
    walk += "}\n";
    const e2e::RunResult run = Debug(walk);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "012");
    std::vector<int> walked;
    for (const std::string& line : Lines(run.err))
        if (line.rfind("at ", 0) == 0) walked.push_back(std::stoi(line.substr(3)));
    EXPECT_EQ(walked, expected);

    // The run stops at each line's first pass, where the debugger names that line.
    for (const auto& [line, column] : kColumns) {
        const std::string position = std::to_string(line) + "." + std::to_string(column);
        const std::string stop = "show() { __var line, column, file; file = __sourcePosition(&line, &column);\n"
                                 "  __message \"stopped at \", file, \":\", line, \".\", column; }\n"
                                 "execUserSetup() { __setCodeBreak(\"{loop.c}." + position +
                                 "\", 0, \"\", \"TRUE\", \"show()\"); }\n";
        const e2e::RunResult stopped = Debug(stop);
        // The line as gdb gives it; the column is where the statement there begins (the for
        // statement's, for its first part).
        EXPECT_NE(stopped.err.find("stopped at loop:" + std::to_string(line) + "."), std::string::npos) << stopped.err;
    }
}

// A public function nothing calls comes first: the linker leaves its code out, and with it the
// place where the module's statement programs first named their common block.
constexpr char kUncalled[] = "int total;\n"                   // 1
                             "void uncalled(int v)\n"         // 2
                             "{\n"                            // 3
                             "  total = total * v;\n"         // 4
                             "}\n"                            // 5
                             "int twice(int x)\n"             // 6
                             "{\n"                            // 7
                             "  total = x + x;\n"             // 8
                             "  return total;\n"              // 9
                             "}\n"                            // 10
                             "int main(void)\n"               // 11
                             "{\n"                            // 12
                             "  int k = 20;\n"                // 13
                             "  return twice(k + 1) - 42;\n"  // 14
                             "}\n";                           // 15

TEST_P(QuillcDebug, AProgramWhoseFirstFunctionIsLeftOutLoadsAndItsCallsStopInTheCallee) {
    Build(kUncalled);
    // With debug information the call stays a call, at every level, so the debugger stops in
    // the callee and shows its parameter.
    const std::string assembler = box_.Read("loop.s18");
    EXPECT_NE(assembler.find("CALL      twice"), std::string::npos) << assembler;
    const e2e::RunResult run =
        Debug("show() { __var line, column, file; file = __sourcePosition(&line, &column);\n"
              "  __message \"stopped at \", file, \":\", line, \" x=\", x; }\n"
              "execUserSetup() { __setCodeBreak(\"{loop.c}.8.3\", 0, \"\", \"TRUE\", \"show()\"); }\n");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("stopped at loop:8 x=21"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(LevelsAndCores, QuillcDebug,
                         ::testing::Combine(::testing::Values(2, 9), ::testing::ValuesIn(kRunCores)),
                         [](const ::testing::TestParamInfo<std::tuple<int, RunCore>>& info) {
                             return "z" + std::to_string(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).core;
                         });

// Globals of every kind the debugger shows by name, read at a line inside nested calls; the
// middle function and main have frames on the stack, with the locals that live there, and the
// debugger unwinds through them.
constexpr char kData[] = "struct point { int x; char tag; long big; };\n"  // 1
                         "int gi = 5;\n"                                   // 2
                         "char gc = 'q';\n"                                // 3
                         "long gl = 100000;\n"                             // 4
                         "int garr[3] = {1, 2, 3};\n"                      // 5
                         "struct point gp = {7, 'z', 123456};\n"           // 6
                         "enum color { red, green = 5 } gcol = green;\n"   // 7
                         "int leaf(int a, char c)\n"                       // 8
                         "{\n"                                             // 9
                         "  gi = a + c + gc;\n"                            // 10
                         "  return gi;\n"                                  // 11
                         "}\n"                                             // 12
                         "int mid(int v)\n"                                // 13
                         "{\n"                                             // 14
                         "  int m[2];\n"                                   // 15
                         "  m[0] = v;\n"                                   // 16
                         "  m[1] = leaf(m[0], 'b');\n"                     // 17
                         "  return m[1] + 1;\n"                            // 18
                         "}\n"                                             // 19
                         "int main(void)\n"                                // 20
                         "{\n"                                             // 21
                         "  struct point lp;\n"                            // 22
                         "  lp.x = 9;\n"                                   // 23
                         "  lp.tag = 'w';\n"                               // 24
                         "  lp.big = 77;\n"                                // 25
                         "  gl = gl + 1;\n"                                // 26
                         "  gp.big = gp.big + gl;\n"                       // 27
                         "  garr[1] = mid(3);\n"                           // 28
                         "  return gi + lp.x + gcol;\n"                    // 29
                         "}\n";                                            // 30

// The values printed at a stop, as one line: the globals through the debugger's expressions.
// Every global the program uses: the linker leaves out what nothing refers to.
constexpr char kDataShown[] = "gi, gc, gl, garr[0], garr[1], garr[2], gp.x, gp.tag, gp.big, gcol";

class QuillcDebugData : public ::testing::TestWithParam<std::tuple<int, RunCore, char>> {
protected:
    // The program the tests debug, built as data.c.
    virtual const char* Source() const { return kData; }
    void SetUp() override {
        const auto [level, core, data] = GetParam();
        box_.Write("data.c", Source());
        const std::string models = std::string("s") + data;
        const QuillcResult compiled =
            box_.Run({"-r", "-z" + std::to_string(level), "--core", core.core, "--code_model=s",
                      "--data_model=" + std::string(1, data), "data.c", "-la", "data.s18"});
        ASSERT_EQ(compiled.exitCode, 0) << compiled.out;
        ExpectReassemblesToTheObjectsCode(box_, "data.s18", "data.r18", core.core);
        const std::string kit = e2e::DistDir() + "/sam8/";
        const std::string library = "cl" + std::string(core.core) + models + ".r18";
        const e2e::RunResult link =
            e2e::Run({.argv = {e2e::ToolPath("joinex"), "data.r18", library, "-I" + kit + "lib/", "-f",
                               kit + "config/lnksam8.xcl", "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=40",
                               "-D_CSTACK_SIZE=0", "-s", "__program_start", "-rt", "-o", "data.d18"},
                      .dir = box_.Dir(),
                      .unset = {"ZEDOZE8"}});
        ASSERT_EQ(link.code, 0) << link.out;
    }
    e2e::RunResult Debug(const std::string& macros) {
        box_.Write("data.mac", macros);
        const std::string kit = e2e::DistDir() + "/sam8/";
        const std::string bin = e2e::DistDir() + "/common/bin/";
        const std::string core = std::get<1>(GetParam()).core;
        return e2e::Run({.argv = {bin + "probixbat",
                                  e2e::ToolPath("coredesc.so"),
                                  e2e::ToolPath("mimicdrv.so"),
                                  box_.Path("data.d18"),
                                  "--plugin",
                                  bin + "mimicbatch.so",
                                  "--plugin",
                                  CALLSTACK_PLUGIN,
                                  "--silent",
                                  "--cycles",
                                  "1000000",
                                  "--macro",
                                  box_.Path("data.mac"),
                                  "--backend",
                                  "--core",
                                  core,
                                  "-d",
                                  "sim",
                                  "-p",
                                  kit + "config/io" + core + ".ddf"},
                         .dir = box_.Dir(),
                         .splitErr = true});
    }
    // What gdb prints at the first stop at `line` of the host's gcc -O0 -g build, for
    // `expressions` printed as decimal numbers separated by blanks.
    std::string GdbShows(int line, const std::string& expressions) {
        const e2e::RunResult build =
            e2e::Run({.argv = {"gcc", "-O0", "-g", "-o", "host", "data.c"}, .dir = box_.Dir()});
        EXPECT_EQ(build.code, 0) << build.out;
        std::string format;
        for (std::size_t i = 0, n = std::count(expressions.begin(), expressions.end(), ',') + 1; i < n; ++i)
            format += i ? " %d" : "%d";
        std::ofstream(box_.Path("show.gdb")) << "set pagination off\nbreak data.c:" << line << "\nrun\nprintf \"shown "
                                             << format << "\\n\", " << expressions << "\nkill\n";
        const e2e::RunResult run =
            e2e::Run({.argv = {"gdb", "-batch", "-nx", "-x", "show.gdb", "host"}, .dir = box_.Dir()});
        for (const std::string& text : Lines(run.out))
            if (text.rfind("shown ", 0) == 0) return text;
        ADD_FAILURE() << run.out;
        return std::string();
    }
    // What probixbat prints at the first stop at `line` (column `column`) for the same expressions.
    std::string DebuggerShows(int line, int column, const std::string& expressions) {
        std::string items;
        std::size_t start = 0;
        for (std::size_t comma; start <= expressions.size(); start = comma + 2) {
            comma = expressions.find(", ", start);
            if (comma == std::string::npos) comma = expressions.size();
            items += std::string(items.empty() ? "\"shown \", " : ", \" \", ") +
                     expressions.substr(start, comma - start) + ":%d";
            if (comma == expressions.size()) break;
        }
        const e2e::RunResult run =
            Debug("show() { __message " + items + "; }\nexecUserSetup() { __setCodeBreak(\"{data.c}." +
                  std::to_string(line) + "." + std::to_string(column) + "\", 0, \"\", \"TRUE\", \"show()\"); }\n");
        EXPECT_EQ(run.code, 0) << run.err;
        for (const std::string& text : Lines(run.err))
            if (text.rfind("shown ", 0) == 0) return text;
        ADD_FAILURE() << run.err;
        return std::string();
    }

    QuillcSandbox box_;
};

TEST_P(QuillcDebugData, GlobalsShowWhatGdbShowsAtTheSameLine) {
    // In the innermost call, after main changed some of them.
    EXPECT_EQ(DebuggerShows(10, 3, kDataShown), GdbShows(10, kDataShown));
}

// Locals in the frames of the calling functions, an array and a structure, at lines of their own
// functions.
TEST_P(QuillcDebugData, LocalsInTheFrameShowWhatGdbShows) {
    EXPECT_EQ(DebuggerShows(18, 3, "m[0], m[1]"), GdbShows(18, "m[0], m[1]"));
    EXPECT_EQ(DebuggerShows(29, 3, "lp.x, lp.tag, lp.big"), GdbShows(29, "lp.x, lp.tag, lp.big"));
}

// The types of globals, a function and locals as the debugger names them, in the function where
// the locals live: gdb's whatis of the same names.
TEST_P(QuillcDebugData, TypesAreNamedAsGdbNamesThem) {
    const std::vector<std::string> names = {"gi", "gc", "gl", "garr", "gp", "leaf", "m"};
    const e2e::RunResult build = e2e::Run({.argv = {"gcc", "-O0", "-g", "-o", "host", "data.c"}, .dir = box_.Dir()});
    ASSERT_EQ(build.code, 0) << build.out;
    std::string script = "set pagination off\nbreak data.c:18\nrun\n";
    std::string macro = "show() {";
    for (const std::string& name : names) {
        script += "whatis " + name + "\n";
        macro += " typeOf(\"" + name + "\");";
    }
    std::ofstream(box_.Path("whatis.gdb")) << script << "kill\n";
    const e2e::RunResult gdb =
        e2e::Run({.argv = {"gdb", "-batch", "-nx", "-x", "whatis.gdb", "host"}, .dir = box_.Dir()});
    std::vector<std::string> expected;
    for (const std::string& text : Lines(gdb.out))
        if (text.rfind("type = ", 0) == 0)
            expected.push_back("type " + (expected.size() < names.size() ? names[expected.size()] : std::string("?")) +
                               " " + text.substr(7));
    ASSERT_EQ(expected.size(), names.size()) << gdb.out;

    const e2e::RunResult run =
        Debug(macro + " }\nexecUserSetup() { __setCodeBreak(\"{data.c}.18.3\", 0, \"\", \"TRUE\", \"show()\"); }\n");
    EXPECT_EQ(run.code, 0) << run.err;
    std::vector<std::string> shown;
    for (const std::string& text : Lines(run.err))
        if (text.rfind("type ", 0) == 0) shown.push_back(text);
    EXPECT_EQ(shown, expected) << run.err;
}

// The call stack at a line of the innermost call, unwound through the call-frame information:
// each frame's function and the line of its call, as gdb's backtrace gives them.
TEST_P(QuillcDebugData, TheCallStackIsGdbsBacktrace) {
    const e2e::RunResult build = e2e::Run({.argv = {"gcc", "-O0", "-g", "-o", "host", "data.c"}, .dir = box_.Dir()});
    ASSERT_EQ(build.code, 0) << build.out;
    std::ofstream(box_.Path("bt.gdb")) << "set pagination off\nbreak data.c:10\nrun\nbacktrace\nkill\n";
    const e2e::RunResult gdb = e2e::Run({.argv = {"gdb", "-batch", "-nx", "-x", "bt.gdb", "host"}, .dir = box_.Dir()});
    std::vector<std::string> expected;
    const std::regex frame(R"(^#\d+ +(?:0x[0-9a-f]+ in )?(\w+) \(.*\) at data\.c:(\d+))");
    for (const std::string& text : Lines(gdb.out)) {
        std::smatch match;
        if (std::regex_search(text, match, frame)) expected.push_back("frame " + match[1].str() + " " + match[2].str());
    }
    ASSERT_EQ(expected.size(), 3u) << gdb.out;

    const e2e::RunResult run =
        Debug("execUserSetup() { __setCodeBreak(\"{data.c}.10.3\", 0, \"\", \"TRUE\", \"callStack()\"); }\n");
    EXPECT_EQ(run.code, 0) << run.err;
    std::vector<std::string> walked;
    for (const std::string& text : Lines(run.err))
        if (text.rfind("frame ", 0) == 0) walked.push_back(text);
    EXPECT_EQ(walked, expected) << run.err;
}

INSTANTIATE_TEST_SUITE_P(LevelsCoresAndDataModels, QuillcDebugData,
                         ::testing::Combine(::testing::Values(2, 9), ::testing::ValuesIn(kRunCores),
                                            ::testing::Values('s', 'l')),
                         [](const ::testing::TestParamInfo<std::tuple<int, RunCore, char>>& info) {
                             return "z" + std::to_string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).core +
                                    "_" + std::get<2>(info.param);
                         });

// Parameters and locals that live in registers, read where they are live: each value, in the
// register it has at that line, is what gdb prints there.
constexpr char kRegisters[] = "int total;\n"                             // 1
                              "int scale(int a, int b)\n"                // 2
                              "{\n"                                      // 3
                              "  int prod = a * b;\n"                    // 4
                              "  total = total + prod + a;\n"            // 5
                              "  return prod - a;\n"                     // 6
                              "}\n"                                      // 7
                              "long mix(long big, char c)\n"             // 8
                              "{\n"                                      // 9
                              "  long sum = big + c;\n"                  // 10
                              "  total = total + c;\n"                   // 11
                              "  return sum + c;\n"                      // 12
                              "}\n"                                      // 13
                              "int main(void)\n"                         // 14
                              "{\n"                                      // 15
                              "  int i;\n"                               // 16
                              "  int acc = 0;\n"                         // 17
                              "  for (i = 1; i < 4; i++) {\n"            // 18
                              "    acc = acc + scale(i, i + 2);\n"       // 19
                              "  }\n"                                    // 20
                              "  return acc + (int)mix(70000L, 'x');\n"  // 21
                              "}\n";                                     // 22

class QuillcDebugRegisters : public QuillcDebugData {
protected:
    const char* Source() const override { return kRegisters; }
};

TEST_P(QuillcDebugRegisters, ParametersAndRegisterLocalsShowWhatGdbShows) {
    struct Stop {
        int line;
        int column;
        const char* shown;
    };
    const Stop stops[] = {
        {4, 3, "a, b"},    {5, 3, "a, prod"}, {6, 3, "a, prod"}, {10, 3, "big, c"},
        {11, 3, "sum, c"}, {12, 3, "sum, c"}, {19, 5, "i, acc"}, {21, 3, "acc"},
    };
    for (const Stop& stop : stops)
        EXPECT_EQ(DebuggerShows(stop.line, stop.column, stop.shown), GdbShows(stop.line, stop.shown))
            << "line " << stop.line;
}

// The variables the debugger lists in a function's scopes at a line are those of gdb's info args
// and info locals there, in that order: parameters first.
TEST_P(QuillcDebugRegisters, TheScopesListTheVariablesOfGdbsInfoArgsAndLocals) {
    const e2e::RunResult build = e2e::Run({.argv = {"gcc", "-O0", "-g", "-o", "host", "data.c"}, .dir = box_.Dir()});
    ASSERT_EQ(build.code, 0) << build.out;
    for (const int line : {5, 11, 19}) {
        std::ofstream(box_.Path("info.gdb"))
            << "set pagination off\nbreak data.c:" << line << "\nrun\ninfo args\ninfo locals\nkill\n";
        const e2e::RunResult gdb =
            e2e::Run({.argv = {"gdb", "-batch", "-nx", "-x", "info.gdb", "host"}, .dir = box_.Dir()});
        std::vector<std::string> expected;
        const std::regex variable(R"(^(\w+) = )");
        for (const std::string& text : Lines(gdb.out)) {
            std::smatch match;
            if (std::regex_search(text, match, variable)) expected.push_back("local " + match[1].str());
        }
        ASSERT_FALSE(expected.empty()) << gdb.out;

        const e2e::RunResult run =
            Debug("show() { locals(); }\nexecUserSetup() { __setCodeBreak(\"{data.c}." + std::to_string(line) + "." +
                  (line == 19 ? "5" : "3") + "\", 0, \"\", \"TRUE\", \"show()\"); }\n");
        EXPECT_EQ(run.code, 0) << run.err;
        std::vector<std::string> listed;
        for (const std::string& text : Lines(run.err))
            if (text.rfind("local ", 0) == 0) listed.push_back(text);
        EXPECT_EQ(listed, expected) << "line " << line << "\n" << run.err;
    }
}

// Past its register's last use a parameter has no value: the debugger shows none rather than
// what the register holds by then (b's register takes the product).
TEST_P(QuillcDebugRegisters, AParameterPastItsLastUseShowsNoValue) {
    const e2e::RunResult run = Debug("show() { __message \"shown \", b:%d; }\nexecUserSetup() { "
                                     "__setCodeBreak(\"{data.c}.6.3\", 0, \"\", \"TRUE\", \"show()\"); }\n");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err.find("shown "), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(LevelsCoresAndDataModels, QuillcDebugRegisters,
                         ::testing::Combine(::testing::Values(2, 9), ::testing::ValuesIn(kRunCores),
                                            ::testing::Values('s', 'l')),
                         [](const ::testing::TestParamInfo<std::tuple<int, RunCore, char>>& info) {
                             return "z" + std::to_string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).core +
                                    "_" + std::get<2>(info.param);
                         });

// Pointers in globals and in a register parameter, followed through structures, arrays and a
// chain of two nodes.
constexpr char kPointers[] = "struct node { int v; char tag; struct node *next; };\n"  // 1
                             "struct node second = {9, 's', 0};\n"                     // 2
                             "struct node first = {42, 'k', &second};\n"               // 3
                             "int gi = 7;\n"                                           // 4
                             "int *gp = &gi;\n"                                        // 5
                             "char text[4] = \"abc\";\n"                               // 6
                             "char *cp = text;\n"                                      // 7
                             "int walk(struct node *n)\n"                              // 8
                             "{\n"                                                     // 9
                             "  int sum = n->v;\n"                                     // 10
                             "  sum = sum + n->next->v;\n"                             // 11
                             "  return sum + n->tag;\n"                                // 12
                             "}\n"                                                     // 13
                             "int main(void)\n"                                        // 14
                             "{\n"                                                     // 15
                             "  gi = gi + 1;\n"                                        // 16
                             "  return walk(&first) + *gp + cp[1];\n"                  // 17
                             "}\n";                                                    // 18

class QuillcDebugPointers : public QuillcDebugData {
protected:
    const char* Source() const override { return kPointers; }
};

TEST_P(QuillcDebugPointers, WhatPointersPointToShowsWhatGdbShows) {
    const char* const inWalk = "n->v, n->next->v, n->tag, (*n).next->tag, n->next->next == 0";
    EXPECT_EQ(DebuggerShows(11, 3, inWalk), GdbShows(11, inWalk));
    const char* const inMain = "*gp, cp[1], *cp, *(cp + 2), first.next->v, first.next->tag, gp == &gi";
    EXPECT_EQ(DebuggerShows(17, 3, inMain), GdbShows(17, inMain));
}

// The pointers' types are named as gdb's whatis names them: the default memory goes unnamed.
TEST_P(QuillcDebugPointers, PointerTypesAreNamedAsGdbNamesThem) {
    const std::vector<std::string> names = {"gp", "cp", "first", "n"};
    const e2e::RunResult build = e2e::Run({.argv = {"gcc", "-O0", "-g", "-o", "host", "data.c"}, .dir = box_.Dir()});
    ASSERT_EQ(build.code, 0) << build.out;
    std::string script = "set pagination off\nbreak data.c:11\nrun\n";
    std::string macro = "show() {";
    for (const std::string& name : names) {
        script += "whatis " + name + "\n";
        macro += " typeOf(\"" + name + "\");";
    }
    std::ofstream(box_.Path("whatis.gdb")) << script << "kill\n";
    const e2e::RunResult gdb =
        e2e::Run({.argv = {"gdb", "-batch", "-nx", "-x", "whatis.gdb", "host"}, .dir = box_.Dir()});
    std::vector<std::string> expected;
    for (const std::string& text : Lines(gdb.out))
        if (text.rfind("type = ", 0) == 0)
            expected.push_back("type " + (expected.size() < names.size() ? names[expected.size()] : std::string("?")) +
                               " " + text.substr(7));
    ASSERT_EQ(expected.size(), names.size()) << gdb.out;

    const e2e::RunResult run =
        Debug(macro + " }\nexecUserSetup() { __setCodeBreak(\"{data.c}.11.3\", 0, \"\", \"TRUE\", \"show()\"); }\n");
    EXPECT_EQ(run.code, 0) << run.err;
    std::vector<std::string> shown;
    for (const std::string& text : Lines(run.err))
        if (text.rfind("type ", 0) == 0) shown.push_back(text);
    EXPECT_EQ(shown, expected) << run.err;
}

INSTANTIATE_TEST_SUITE_P(LevelsCoresAndDataModels, QuillcDebugPointers,
                         ::testing::Combine(::testing::Values(2, 9), ::testing::ValuesIn(kRunCores),
                                            ::testing::Values('s', 'l')),
                         [](const ::testing::TestParamInfo<std::tuple<int, RunCore, char>>& info) {
                             return "z" + std::to_string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).core +
                                    "_" + std::get<2>(info.param);
                         });

// Arrays of two blocks that never run at once share their frame bytes at -z9: the debugger still
// stops at the lines inside each block and reads the function's own locals where they live.
// (The debugger lists no variable of an inner block at any level, so the arrays themselves are
// not read.)
constexpr char kSharedSlots[] = "int g;\n"                                 // 1
                                "int f(int k)\n"                           // 2
                                "{\n"                                      // 3
                                "  int r = 0;\n"                           // 4
                                "  {\n"                                    // 5
                                "    char a[4];\n"                         // 6
                                "    a[0] = k; a[1] = 2; a[2] = 3;\n"      // 7
                                "    r = r + a[0] + a[1];\n"               // 8
                                "  }\n"                                    // 9
                                "  {\n"                                    // 10
                                "    char b[4];\n"                         // 11
                                "    b[0] = 7; b[1] = k + 1; b[2] = 9;\n"  // 12
                                "    r = r + b[0] + b[1];\n"               // 13
                                "  }\n"                                    // 14
                                "  return r;\n"                            // 15
                                "}\n"                                      // 16
                                "int main(void)\n"                         // 17
                                "{\n"                                      // 18
                                "  return f(5);\n"                         // 19
                                "}\n";                                     // 20

class QuillcDebugSharedSlots : public QuillcDebugData {
protected:
    const char* Source() const override { return kSharedSlots; }
};

TEST_P(QuillcDebugSharedSlots, TheLinesOfEachBlockStopAndShowTheFunctionsLocals) {
    EXPECT_EQ(DebuggerShows(8, 5, "k"), GdbShows(8, "k"));
    EXPECT_EQ(DebuggerShows(13, 5, "r"), GdbShows(13, "r"));
    EXPECT_EQ(DebuggerShows(15, 3, "r"), GdbShows(15, "r"));
}

INSTANTIATE_TEST_SUITE_P(LevelsCoresAndDataModels, QuillcDebugSharedSlots,
                         ::testing::Combine(::testing::Values(2, 9), ::testing::ValuesIn(kRunCores),
                                            ::testing::Values('s', 'l')),
                         [](const ::testing::TestParamInfo<std::tuple<int, RunCore, char>>& info) {
                             return "z" + std::to_string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).core +
                                    "_" + std::get<2>(info.param);
                         });

// A structure argument is pushed byte by byte in a loop, so the caller's frame address differs from
// pass to pass: the caller gets no call-frame block (the debugger stops its call stack there)
// while the function it calls gets its own, and the assembler file still reassembles to the
// object's code and call-frame records.
TEST(QuillcDebugRecords, ACallerThatPushesInALoopHasNoCallFrameBlock) {
    QuillcSandbox box;
    box.Write("push.c", "struct big { long a, b, c, d, e, f; };\n"
                        "int sum(struct big s) { return (int)(s.a + s.f); }\n"
                        "int main(void)\n"
                        "{\n"
                        "  struct big b = {1, 2, 3, 4, 5, 6};\n"
                        "  return sum(b);\n"
                        "}\n");
    for (const char* level : {"-z2", "-z9"}) {
        const QuillcResult compiled = box.Run({"-r", level, "push.c", "-la", "push.s18"});
        ASSERT_EQ(compiled.exitCode, 0) << compiled.out;
        ExpectReassemblesToTheObjectsCode(box, "push.s18", "push.r18", "sam8");
        int blocks = 0;
        for (const std::string& record : CallFrameRecords(box.Path("push.r18")))
            if (record.find(" block function") != std::string::npos) ++blocks;
        EXPECT_EQ(blocks, 1) << level;
    }
}

// The call-frame block of a static function names it by the number its symbol record gives it,
// which only a module with debug information has: assembled without, the block names no function
// and the assembly succeeds.
TEST(QuillcDebugRecords, AStaticFunctionsBlockAssemblesWithoutDebugInformation) {
    QuillcSandbox box;
    box.Write("local.c", "static int one(int v) { int a[2]; a[0] = v; return a[0]; }\n"
                         "int main(void) { return one(1); }\n");
    ASSERT_EQ(box.Run({"-r", "local.c", "-la", "local.s18"}).exitCode, 0);
    const e2e::RunResult assembled = box.Tool("quilla", {"local.s18", "-o", "plain.r18"});
    EXPECT_EQ(assembled.code, 0) << assembled.out;
}

// The object module carries the translation unit's source lines and a statement program for
// each function; the linker reads both.
TEST(QuillcDebugRecords, TheObjectCarriesSourceLinesAndStatementPrograms) {
    QuillcSandbox box;
    box.Write("loop.c", kLoop);
    ASSERT_EQ(box.Run({"-r", "loop.c"}).exitCode, 0);
    std::ifstream in(box.Path("loop.r18"), std::ios::binary);
    const joinex::Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    const std::vector<joinex::Module> modules = joinex::ReadObjectFile(bytes, "loop.r18");
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_FALSE(modules[0].lineSequence.empty());
    int programs = 0;
    for (const joinex::PlacedDebug& record : modules[0].debug)
        if (record.kind == joinex::PlacedDebug::Kind::Statements && record.body[0] == 2) ++programs;
    EXPECT_EQ(programs, 2);  // add and main
    // Without -r there is neither.
    ASSERT_EQ(box.Run({"loop.c"}).exitCode, 0);
    std::ifstream plain(box.Path("loop.r18"), std::ios::binary);
    const joinex::Bytes plainBytes((std::istreambuf_iterator<char>(plain)), {});
    EXPECT_TRUE(joinex::ReadObjectFile(plainBytes, "loop.r18")[0].lineSequence.empty());
}

}  // namespace

// A stop inside the tail that static functions share ("?Subroutine", entered by a jump) unwinds
// through the subroutine's own call-frame block to the caller of the function that jumped there,
// at the line of its call: the first entry comes from d, called by main at line 3. The
// subroutine's address is its part's in the linker's map: the part after d's, which falls into
// it. (The public functions come first, as the object places them.)
TEST(QuillcDebugSharedTail, AStopInASharedTailUnwindsToTheCallerOfItsFunction) {
    for (const RunCore& core : kRunCores) {
        SCOPED_TRACE(core.core);
        QuillcSandbox box;
        box.Write("bt.c", "int out(int v) { return v + 1; }\n"                                    // 1
                          "extern int (*volatile calls[2])(int);\n"                               // 2
                          "int main(void) { return calls[0](1) + calls[1](2) - 14; }\n"           // 3
                          "static int d(int x) { int y = out(x); return out(y + x) + y; }\n"      // 4
                          "static int e(int x) { int y = out(x + 1); return out(y - x) + y; }\n"  // 5
                          "int (*volatile calls[2])(int) = {d, e};\n");                           // 6
        const QuillcResult compiled = box.Run({"-r", "-z9", "--core", core.core, "bt.c", "-la", "bt.s18"});
        ASSERT_EQ(compiled.exitCode, 0) << compiled.out;
        ExpectReassemblesToTheObjectsCode(box, "bt.s18", "bt.r18", core.core);
        const std::string text = box.Read("bt.s18");
        ASSERT_NE(text.find("; // Fall through to label ??Subroutine0"), std::string::npos) << text;
        const std::string kit = e2e::DistDir() + "/sam8/";
        const e2e::RunResult link = e2e::Run(
            {.argv = {e2e::ToolPath("joinex"), "bt.r18", core.library, "-I" + kit + "lib/", "-f",
                      kit + "config/lnksam8.xcl", "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=40", "-D_CSTACK_SIZE=0", "-s",
                      "__program_start", "-rt", "-o", "bt.d18", "-l", "bt.map", "-xms"},
             .dir = box.Dir(),
             .unset = {"ZEDOZE8"}});
        ASSERT_EQ(link.code, 0) << link.out;
        // The module's code parts in the map, each with the symbols it defines: out, main, then
        // the static functions' and the subroutine's, which name none.
        std::vector<std::pair<std::string, bool>> parts;  // start address, names a symbol
        bool inModule = false;
        for (const std::string& line : Lines(box.Read("bt.map"))) {
            if (line.find("NAME : ") != std::string::npos) inModule = line.find("NAME : bt") != std::string::npos;
            if (!inModule) continue;
            std::smatch match;
            if (std::regex_search(line, match, std::regex(R"(^    CODE +([0-9A-F]{4}) - )")))
                parts.emplace_back(match[1].str(), false);
            else if (!parts.empty() && std::regex_search(line, std::regex(R"(^      \w+ +[0-9A-F]{4}$)")))
                parts.back().second = true;
        }
        std::vector<std::string> unnamed;
        for (const auto& [start, named] : parts)
            if (!named) unnamed.push_back(start);
        ASSERT_EQ(unnamed.size(), 3u) << box.Read("bt.map");
        box.Write("tail.mac", "execUserSetup() { __setCodeBreak(\"Code:0x" + unnamed[1] +
                                  "\", 0, \"\", \"TRUE\", \"callStack()\"); }\n");
        const std::string bin = e2e::DistDir() + "/common/bin/";
        const e2e::RunResult run = e2e::Run({.argv = {bin + "probixbat",
                                                      e2e::ToolPath("coredesc.so"),
                                                      e2e::ToolPath("mimicdrv.so"),
                                                      box.Path("bt.d18"),
                                                      "--plugin",
                                                      bin + "mimicbatch.so",
                                                      "--plugin",
                                                      CALLSTACK_PLUGIN,
                                                      "--silent",
                                                      "--cycles",
                                                      "1000000",
                                                      "--macro",
                                                      box.Path("tail.mac"),
                                                      "--backend",
                                                      "--core",
                                                      core.core,
                                                      "-d",
                                                      "sim",
                                                      "-p",
                                                      kit + "config/io" + core.core + ".ddf"},
                                             .dir = box.Dir(),
                                             .splitErr = true});
        EXPECT_EQ(run.code, 0) << run.err;
        std::vector<std::string> walked;
        for (const std::string& line : Lines(run.err))
            if (line.rfind("frame ", 0) == 0) walked.push_back(line);
        EXPECT_EQ(walked, (std::vector<std::string>{"frame ?", "frame main 3"})) << run.err;
    }
}

TEST(QuillcDebugCrossCall, AStopInACalledSubroutineUnwindsToItsCallerAndTheCallersCaller) {
    // The same statement's code in three static functions is called as one subroutine from
    // each; its call-frame block starts from a function entry's rules, so a stop at its start
    // unwinds to the function that called it, at the statement's line, and on to main.
    for (const RunCore& core : kRunCores) {
        SCOPED_TRACE(core.core);
        QuillcSandbox box;
        box.Write("cc.c", "long acc;\n"                                                                // 1
                          "int out(int v) { return v + 1; }\n"                                         // 2
                          "extern int (*volatile calls[3])(int);\n"                                    // 3
                          "int main(void) { return calls[0](1) + calls[1](2) + calls[2](3) - 12; }\n"  // 4
                          "static int a(int x) { acc = acc * 3 + 0x10203L; return out(x); }\n"         // 5
                          "static int b(int x) { acc = acc * 3 + 0x10203L; return out(x + 1); }\n"     // 6
                          "static int c(int x) { acc = acc * 3 + 0x10203L; return out(x + 2); }\n"     // 7
                          "int (*volatile calls[3])(int) = {a, b, c};\n");                             // 8
        const QuillcResult compiled = box.Run({"-r", "-z9", "--core", core.core, "cc.c", "-la", "cc.s18"});
        ASSERT_EQ(compiled.exitCode, 0) << compiled.out;
        ExpectReassemblesToTheObjectsCode(box, "cc.s18", "cc.r18", core.core);
        // The code parts of the assembler file in order, and the one that loads acc, a
        // subroutine that each function calls.
        const std::string text = box.Read("cc.s18");
        std::vector<std::string> parts;
        for (std::size_t at = text.find("RSEG `CODE`"); at != std::string::npos; at = text.find("RSEG `CODE`", at + 1))
            parts.push_back(text.substr(at, text.find("RSEG", at + 1) - at));
        std::size_t called = parts.size();
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (parts[i].find("\n??Subroutine") != std::string::npos &&
                parts[i].find("R12,LOW(acc)\n") != std::string::npos)
                called = i;
        ASSERT_LT(called, parts.size()) << text;
        // Its block names no function and keeps the caller's registers, as a local call does;
        // a function's leaves them undefined.
        EXPECT_NE(parts[called].find("CFI Block"), std::string::npos) << parts[called];
        EXPECT_EQ(parts[called].find("CFI Function"), std::string::npos) << parts[called];
        EXPECT_NE(text.find("CFI R15 SameValue"), std::string::npos) << text;
        for (const char* function : {"\na:", "\nb:", "\nc:"}) {
            const std::size_t at = text.find(function);
            ASSERT_NE(at, std::string::npos) << text;
            EXPECT_NE(text.substr(at, text.find("RSEG", at) - at).find("CALL      ??Subroutine"), std::string::npos)
                << text;
        }
        const std::string kit = e2e::DistDir() + "/sam8/";
        const e2e::RunResult link = e2e::Run(
            {.argv = {e2e::ToolPath("joinex"), "cc.r18", core.library, "-I" + kit + "lib/", "-f",
                      kit + "config/lnksam8.xcl", "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=40", "-D_CSTACK_SIZE=0", "-s",
                      "__program_start", "-rt", "-o", "cc.d18", "-l", "cc.map", "-xms"},
             .dir = box.Dir(),
             .unset = {"ZEDOZE8"}});
        ASSERT_EQ(link.code, 0) << link.out;
        // The module's code parts in the map come in the assembler file's order.
        std::vector<std::string> starts;
        bool inModule = false;
        for (const std::string& line : Lines(box.Read("cc.map"))) {
            if (line.find("NAME : ") != std::string::npos) inModule = line.find("NAME : cc") != std::string::npos;
            std::smatch match;
            if (inModule && std::regex_search(line, match, std::regex(R"(^    CODE +([0-9A-F]{4}) - )")))
                starts.push_back(match[1].str());
        }
        ASSERT_EQ(starts.size(), parts.size()) << box.Read("cc.map");
        box.Write("called.mac", "execUserSetup() { __setCodeBreak(\"Code:0x" + starts[called] +
                                    "\", 0, \"\", \"TRUE\", \"callStack()\"); }\n");
        const std::string bin = e2e::DistDir() + "/common/bin/";
        const e2e::RunResult run = e2e::Run({.argv = {bin + "probixbat",
                                                      e2e::ToolPath("coredesc.so"),
                                                      e2e::ToolPath("mimicdrv.so"),
                                                      box.Path("cc.d18"),
                                                      "--plugin",
                                                      bin + "mimicbatch.so",
                                                      "--plugin",
                                                      CALLSTACK_PLUGIN,
                                                      "--silent",
                                                      "--cycles",
                                                      "1000000",
                                                      "--macro",
                                                      box.Path("called.mac"),
                                                      "--backend",
                                                      "--core",
                                                      core.core,
                                                      "-d",
                                                      "sim",
                                                      "-p",
                                                      kit + "config/io" + core.core + ".ddf"},
                                             .dir = box.Dir(),
                                             .splitErr = true});
        EXPECT_EQ(run.code, 0) << run.err;
        std::vector<std::string> walked;
        for (const std::string& line : Lines(run.err))
            if (line.rfind("frame ", 0) == 0) walked.push_back(line);
        EXPECT_EQ(walked, (std::vector<std::string>{"frame ?", "frame a 5", "frame main 4"})) << run.err;
    }
}
