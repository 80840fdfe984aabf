#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/ToolRun.h"

// Breakpoints a macro file sets through the simulator's breakpoint macro functions, on a
// program that quilla assembled and joinex linked with the tool kit.

namespace {

// Prints "Hi!" through putchar and ends.
constexpr const char* kHello =
    "        NAME    hello\n"
    "        PUBLIC  main\n"
    "        EXTERN  putchar, exit\n"
    "        RSEG    CODE\n"
    "main:   LD      R8,#HIGH(text)\n"
    "        LD      R9,#LOW(text)\n"
    "next:   LDC     R15,@RR8\n"
    "        CP      R15,#0\n"
    "        JR      Z,done\n"
    "        CLR     R14\n"
    "        CALL    putchar\n"
    "        INCW    RR8\n"
    "        JR      next\n"
    "done:   CLR     R14\n"
    "        CLR     R15\n"
    "        JP      exit\n"
    "        RSEG    CONST_C\n"
    "text:   DB      'Hi!',0\n"
    "        END\n";

class ProbixbatBreakpoints : public ::testing::Test {
protected:
    void SetUp() override {
        box_.Write("hello.msa", kHello);
        auto r = e2e::Run({.argv = {e2e::ToolPath("quilla"), "hello.msa", "-r"}, .dir = box_.Dir()});
        ASSERT_EQ(r.code, 0) << r.out;
        const std::string kit = e2e::DistDir() + "/sam8/";
        r = e2e::Run({.argv = {e2e::ToolPath("joinex"), "hello.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f",
                               kit + "config/lnksam8.xcl", "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=20", "-D_CSTACK_SIZE=0",
                               "-s", "__program_start", "-rt", "-o", "hello.d18"},
                      .dir = box_.Dir()});
        ASSERT_EQ(r.code, 0) << r.out;
    }
    e2e::RunResult Debug(const std::string& macros) {
        box_.Write("set.mac", macros);
        const std::string bin = e2e::DistDir() + "/common/bin/";
        std::vector<std::string> argv = {bin + "probixbat", e2e::ToolPath("coredesc.so"), e2e::ToolPath("mimicdrv.so"),
                                         box_.Path("hello.d18"), "--plugin", bin + "mimicbatch.so", "--silent",
                                         "--macro", box_.Path("set.mac")};
        for (const char* a : {"--backend", "--core", "sam8", "-d", "sim", "-p"}) argv.push_back(a);
        argv.push_back(e2e::DistDir() + "/sam8/config/iosam8.ddf");
        return e2e::Run({.argv = argv, .dir = box_.Dir(), .input = "/dev/null", .splitErr = true});
    }
    e2e::Folder box_{"probixbat-breaks"};
};

TEST_F(ProbixbatBreakpoints, MacroBreakpointsStopCountAndRunTheirActions) {
    struct Case {
        const char* setup;
        // The program's output up to the stop; the library's output hook at putchar prints
        // the character of the call that stops too.
        const char* out;
        const char* counts;  // what execUserExit prints
    };
    const Case cases[] = {
        // Two skips: the third call stops; the action runs at the stop only.
        {"id = __setCodeBreak(\"putchar\", 2, \"\", \"TRUE\", \"hits++\");", "Hi!", "hits 1 writes 0"},
        // A condition on a macro variable the action changes.
        {"id = __setCodeBreak(\"putchar\", 0, \"hits == 1\", \"TRUE\", \"writes = 7\");"
         "__setSimBreak(\"Bank0:0xCF\", \"W\", \"hits++\");",
         "H", "hits 1 writes 7"},
        // An immediate break counts the writes of r15 (one per character and the end's) and
        // never stops; a cleared data break does nothing.
        {"__setSimBreak(\"Bank0:0xCF\", \"W\", \"writes++\");"
         "id = __setDataBreak(\"Bank0:0xCF\", 0, \"\", \"TRUE\", \"WR\", \"\");"
         "__clearBreak(id);",
         "Hi!", "hits 0 writes 5"},
    };
    for (const Case& c : cases) {
        const std::string macros = std::string("__var hits;\n__var writes;\n__var id;\n") +
                                   "execUserSetup() { hits = 0; writes = 0; " + c.setup + " }\n" +
                                   "execUserExit() { __message \"hits \", hits, \" writes \", writes; }\n";
        const auto r = Debug(macros);
        EXPECT_EQ(r.code, 0) << c.setup << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.setup;
        EXPECT_NE(r.err.find(c.counts), std::string::npos) << c.setup << "\n" << r.err;
    }
}

TEST_F(ProbixbatBreakpoints, MacroArgumentsOutsideTheirSetsFail) {
    const char* calls[] = {
        "__setCodeBreak(\"putchar\", 0, \"\", \"true\", \"\")",
        "__setCodeBreak(\"putchar\", -1, \"\", \"TRUE\", \"\")",
        "__setDataBreak(\"Bank0:0xCF\", 0, \"\", \"TRUE\", \"X\", \"\")",
        "__setSimBreak(\"Bank0:0xCF\", \"RW\", \"\")",
        "__clearBreak(0)",
    };
    for (const char* call : calls) {
        const auto r = Debug(std::string("execUserSetup() { ") + call + "; }\n");
        // The failed call ends the set-up macro with an error; the program's run is not stopped
        // by any breakpoint.
        EXPECT_NE(r.err.find("rror"), std::string::npos) << call << "\n" << r.err;
    }
}

// Not a breakpoint, but the same road: a driver's warning reaches the console once, with one
// prefix.
TEST_F(ProbixbatBreakpoints, ADriverWarningIsPrintedOnce) {
    const auto r = Debug("execUserSetup() { __orderInterrupt(\"NOSUCH\", 0, 0, 0, 0, 0, 100); }\n");
    const std::string warning = "Warning: Macro __orderInterrupt not possible to execute";
    const std::size_t first = r.err.find(warning);
    EXPECT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(warning, first + 1), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Warning: Warning:"), std::string::npos) << r.err;
}

}  // namespace
