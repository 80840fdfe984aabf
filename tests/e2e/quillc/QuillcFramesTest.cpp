#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "QuillcRun.h"

// The frames and calls quillc records for every function: the object's function and call
// records, the assembler file's FUNCTION, ARGFRAME, LOCFRAME and FUNCALL lines that quilla turns
// into the same records, and the stack the simulator sees the program use, which the deepest
// call chain of the records must give byte for byte.
namespace {

constexpr const char* kStack = "CSTACK2";  // the frames' stack on the sam8 core

// The deepest the stack goes from the entry of `function`, by its records: its own deepest
// frame, or at one of its calls what it has on the stack then, the call's arguments and the
// callee's deepest. An indirect call reaches `indirect`. The programs here do not recurse.
std::uint32_t Deepest(const FunctionRecords& records, const std::string& function, const std::string& indirect,
                      int depth = 0) {
    if (depth > 32) throw std::runtime_error("a call chain through " + function + " does not end");
    const auto at = [](const FunctionRecords::Frame& frame) {
        const auto found = frame.find(kStack);
        return found != frame.end() ? found->second : 0u;
    };
    std::uint32_t deepest = at(records.functions.at(function).localFrame);
    for (const FunctionRecords::Call& call : records.calls)
        if (call.caller == function)
            deepest = std::max(deepest, at(call.callerFrame) + at(call.calleeFrame) +
                                            Deepest(records, call.callee.empty() ? indirect : call.callee,
                                                    indirect, depth + 1));
    return deepest;
}

struct Program {
    const char* name;
    const char* source;
    const char* indirect = "";  // the function the program's indirect calls reach
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

// Straight-line programs, so that the run passes through every function's deepest point.
const Program kPrograms[] = {
    {"stack_arguments",
     "long three(long a, long b, long c) { return a - b + c; }\n"
     "long mid(long x) { long y = three(x, 2L, 3L); return y + three(y, x, 1L); }\n"
     "int main(void) { return (int)mid(7L); }\n"},
    {"chain",
     "long leaf(long a, long b, long c, long d) { return (a ^ b) + (c | d); }\n"
     "long inner(long a, long b) { return leaf(a, b, a + b, a - b) + a; }\n"
     "long outer(long a) { long s = inner(a, 5L); s = s + inner(s, a); return s; }\n"
     "int main(void) { long r = outer(3L); return (int)(r - r); }\n"},
    {"seven_arguments",
     "int seven(int a, int b, int c, int d, int e, char f, int g) { return a - b + c - d + e - f + g; }\n"
     "int call(int x) { return seven(x, 1, 2, 3, 4, 5, x); }\n"
     "int main(void) { return call(9) - 9; }\n"},
    {"frame_pointer",  // a local array lies in the frame, which the frame pointer's saved byte precedes
     "int sum3(int *p) { return p[0] + p[1] - p[2]; }\n"
     "int arr(int x) { int a[3]; a[0] = x; a[1] = x + 1; a[2] = x + 2; return sum3(a); }\n"
     "int main(void) { return arr(4) - 3; }\n"},
    {"indirect",
     "long twice(long a, long b, long c) { return a + b + c + a + b + c; }\n"
     "long through(long (*f)(long, long, long), long v) { return f(v, v, v); }\n"
     "int main(void) { return (int)through(twice, 1L) - 6; }\n",
     "twice"},
};

class QuillcFrames : public ::testing::TestWithParam<Program> {
protected:
    QuillcSandbox box_;
};

TEST_P(QuillcFrames, TheDeepestCallChainOfTheRecordsIsTheStackTheSimulatorMeasures) {
    box_.Write("p.c", GetParam().source);
    const QuillcResult compiled = box_.Run({"p.c", "-la", "p.s18", "--silent"});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    const FunctionRecords records = ReadFunctionRecords(box_, "p.r18");

    // quilla makes the same records of the assembler file's lines.
    const auto quilla = box_.Tool("quilla", {"p.s18", "-o", "re.r18"});
    ASSERT_EQ(quilla.code, 0) << quilla.out;
    EXPECT_EQ(ReadFunctionRecords(box_, "re.r18"), records);

    const TargetRun target = LinkAndRun(box_, "p.r18");
    ASSERT_EQ(target.link.code, 0) << target.link.out;
    ASSERT_EQ(target.run.code, 0) << target.run.err;
    // The run again, its stack filled before and measured after.
    const std::string kit = e2e::DistDir() + "/sam8/";
    const std::string bin = e2e::DistDir() + "/common/bin/";
    const e2e::RunResult run =
        e2e::Run({.argv = {bin + "probixbat", e2e::ToolPath("coredesc.so"), e2e::ToolPath("mimicdrv.so"), box_.Path("p.d18"),
                           "--plugin", bin + "mimicbatch.so", "--silent", "--cycles", "5000000", "--stack_file", "stack.log",
                           "--backend", "--core", "sam8", "-d", "sim", "-p", kit + "config/iosam8.ddf"},
                  .dir = box_.Dir(),
                  .splitErr = true});
    ASSERT_EQ(run.code, 0) << run.err;
    std::istringstream log(box_.Read("stack.log"));
    std::string name;
    std::uint32_t used = 0;
    ASSERT_TRUE(std::getline(log, name, '\t') >> used) << box_.Read("stack.log");
    EXPECT_EQ(Deepest(records, "main", GetParam().indirect), used) << records;
}

INSTANTIATE_TEST_SUITE_P(Programs, QuillcFrames, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

// A function of another module: the caller's record of the external function carries the
// arguments it pushes, which are the argument frame the function's own module records for it.
TEST(QuillcFramesAcrossModules, TheCallersArgumentFrameOfAnExternalFunctionIsTheFunctionsOwn) {
    QuillcSandbox box;
    box.Write("callee.c", "long sum(long a, long b, long c, int d) { return a + b + c + d; }\n");
    box.Write("caller.c",
              "long sum(long a, long b, long c, int d);\n"
              "long use(long x) { return sum(x, 1L, 2L, 3) + sum(x, x, x, 4); }\n");
    for (const char* source : {"callee.c", "caller.c"}) {
        const QuillcResult r = box.Run({source, "-la", std::string(source, 6) + ".s18", "--silent"});
        ASSERT_EQ(r.exitCode, 0) << source << r.err;
    }
    const FunctionRecords callee = ReadFunctionRecords(box, "callee.r18");
    const FunctionRecords caller = ReadFunctionRecords(box, "caller.r18");
    ASSERT_TRUE(callee.functions.count("sum")) << callee;
    ASSERT_TRUE(caller.functions.count("sum")) << caller;
    EXPECT_TRUE(caller.functions.at("sum").external);
    EXPECT_FALSE(callee.functions.at("sum").argumentFrame.empty()) << callee;
    EXPECT_EQ(caller.functions.at("sum").argumentFrame, callee.functions.at("sum").argumentFrame) << caller << callee;

    // The assembler file declares the external function with its argument frame.
    const std::string assembler = box.Read("caller.s18");
    const std::string declaration = "        EXTERN sum\n        FUNCTION sum,0200H\n        ARGFRAME CSTACK2, ";
    EXPECT_NE(assembler.find(declaration), std::string::npos) << assembler;
}

// The kind of a function its keyword gives reaches its code: an interrupt function keeps every
// register it uses and returns with IRET, a monitor function runs with interrupts disabled and
// gives back the state it found; a plain function beside them returns with RET. The object's
// records and the assembler file reassembled by quilla agree on each function.
TEST(QuillcFunctionKinds, InterruptAndMonitorFunctionsGetTheirOwnEntryAndExit) {
    QuillcSandbox box;
    box.Write("k.c",
              "char g; int h;\n"
              "__interrupt void tick(void) { g = g + 1; h = h + g; }\n"
              "__monitor int guarded(int x) { return x + h; }\n"
              "int plain(int x) { return x + 1; }\n");
    for (const char* level : {"-z2", "-z9"}) {
        SCOPED_TRACE(level);
        const QuillcResult r = box.Run({"k.c", "-e", level, "-la", "k.s18", "--silent"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Each function's instructions, from its label to the next segment or the end.
        std::map<std::string, std::vector<std::string>> code;
        std::string function;
        for (const std::string& line : Lines(box.Read("k.s18"))) {
            if (!line.empty() && line.back() == ':' && line.find(' ') == std::string::npos && line[0] != '?') {
                function = line.substr(0, line.size() - 1);
            } else if (line.find("RSEG") != std::string::npos || line.find(" END") != std::string::npos) {
                function.clear();
            } else if (!function.empty() && line.size() > 8 && line.compare(0, 8, "        ") == 0 && line[8] != ';') {
                std::istringstream words(line);
                std::string mnemonic, operands;
                words >> mnemonic >> operands;
                code[function].push_back(operands.empty() ? mnemonic : mnemonic + " " + operands);
            }
        }
        const auto has = [&](const std::string& f, const std::string& instruction) {
            return std::find(code[f].begin(), code[f].end(), instruction) != code[f].end();
        };
        ASSERT_FALSE(code["tick"].empty()) << box.Read("k.s18");
        EXPECT_EQ(code["tick"].back(), "IRET") << box.Read("k.s18");
        EXPECT_FALSE(has("tick", "RET")) << box.Read("k.s18");
        // Every register the interrupt function writes was pushed at its entry and popped before
        // its IRET, the last pushed first.
        std::vector<std::string> pushed, popped;
        for (const std::string& instruction : code["tick"]) {
            if (instruction.rfind("PUSH ", 0) == 0) pushed.push_back(instruction.substr(5));
            if (instruction.rfind("POP ", 0) == 0) popped.insert(popped.begin(), instruction.substr(4));
        }
        EXPECT_EQ(pushed.size(), popped.size() + 1) << "the frame's byte is released by adding to the stack pointer";
        for (const char* r : {"R14", "R15"}) {
            EXPECT_NE(std::find(pushed.begin(), pushed.end(), r), pushed.end()) << r << box.Read("k.s18");
            EXPECT_NE(std::find(popped.begin(), popped.end(), r), popped.end()) << r << box.Read("k.s18");
        }
        EXPECT_TRUE(has("guarded", "DI") && has("guarded", "EI")) << box.Read("k.s18");
        EXPECT_EQ(code["guarded"].back(), "RET");
        EXPECT_FALSE(has("plain", "DI") || has("plain", "IRET")) << box.Read("k.s18");
        EXPECT_EQ(code["plain"].back(), "RET");

        const auto quilla = box.Tool("quilla", {"k.s18", "-o", "re.r18"});
        ASSERT_EQ(quilla.code, 0) << quilla.out;
        EXPECT_EQ(ReadFunctionRecords(box, "re.r18"), ReadFunctionRecords(box, "k.r18"));
    }
}

// More segment parts than the object format numbers is the program meeting the format's limit:
// an error of the program, reported as such, and no object module.
TEST(QuillcFramesFormatLimit, TooManySegmentPartsAreAnErrorOfTheProgram) {
    QuillcSandbox box;
    std::string source;
    for (int i = 0; i < 65536; ++i) source += "char t" + std::to_string(i) + ";\n";
    box.Write("many.c", source);
    const QuillcResult r = box.Run({"many.c", "--silent"});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("Fatal error[Og011]: Object format limit exceeded (value 65536 > 65535)"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Internal error"), std::string::npos) << r.err;
    EXPECT_FALSE(box.Exists("many.r18"));
}

}  // namespace
