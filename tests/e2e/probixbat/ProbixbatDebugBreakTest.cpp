#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/ToolRun.h"
#include "tests/tavrowriter/TavroDebugBreakModule.h"

// Programs that reach the host's files through the tool kit's library functions: each fills a
// parameter block and calls __DebugBreak, where mimicbatch reads the request through the
// program's C debug information and the kernel's expression evaluator, serves it and writes the
// result back.
//
// The C declarations of the library's side come from a module written as the compiler lays one
// out (tests/tavrowriter), in place of the tool kit's module that gives the same three labels
// without debug information.

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes a file, seeks back to its start, reads it back and prints what it read; then opens a
// file that does not exist and closes a handle that is not open, printing what failed, and
// ends through __exit.
constexpr const char* kFileIo =
    "        NAME    fileio\n"
    "        PUBLIC  main\n"
    "        EXTERN  __open, __close, __read, __write, __lseek, __exit\n"
    "        RSEG    TINY_ID:CODE\n"
    "        DB      'out.txt',0\n"
    "        DB      'Hello, file!',0AH\n"
    "        DB      'no/such/folder/in.txt',0\n"
    "        DB      'open failed',0AH\n"
    "        DB      'close failed',0AH\n"
    "        RSEG    TINY_I:IDATA\n"
    "name:   DS      8\n"
    "text:   DS      13\n"
    "missing: DS     22\n"
    "nofile: DS      12\n"
    "noclose: DS     13\n"
    "        RSEG    TINY_Z:IDATA\n"
    "buffer: DS      16\n"
    "        RSEG    CODE\n"
    "main:   LD      R14,#HIGH(name)\n"
    "        LD      R15,#LOW(name)\n"
    "        LD      R12,#03H\n"  // read and write, created, emptied
    "        LD      R13,#02H\n"
    "        CALL    __open\n"
    "        LD      R4,R14\n"
    "        LD      R5,R15\n"
    "        LD      R12,#HIGH(text)\n"
    "        LD      R13,#LOW(text)\n"
    "        CLR     R10\n"
    "        LD      R11,#13\n"
    "        CALL    __write\n"
    "        LD      R14,R4\n"
    "        LD      R15,R5\n"
    "        CLR     R8\n"
    "        CLR     R9\n"
    "        CLR     R10\n"
    "        CLR     R11\n"
    "        CLR     R12\n"
    "        CLR     R13\n"
    "        CALL    __lseek\n"
    "        LD      R14,R4\n"
    "        LD      R15,R5\n"
    "        LD      R12,#HIGH(buffer)\n"
    "        LD      R13,#LOW(buffer)\n"
    "        CLR     R10\n"
    "        LD      R11,#16\n"
    "        CALL    __read\n"
    "        LD      R10,R14\n"
    "        LD      R11,R15\n"
    "        LD      R12,#HIGH(buffer)\n"
    "        LD      R13,#LOW(buffer)\n"
    "        CLR     R14\n"
    "        LD      R15,#1\n"
    "        CALL    __write\n"
    "        LD      R14,R4\n"
    "        LD      R15,R5\n"
    "        CALL    __close\n"
    "        LD      R14,#HIGH(missing)\n"
    "        LD      R15,#LOW(missing)\n"
    "        CLR     R12\n"
    "        CLR     R13\n"
    "        CALL    __open\n"
    "        AND     R14,R15\n"
    "        CP      R14,#0FFH\n"
    "        JR      NZ,closing\n"
    "        LD      R12,#HIGH(nofile)\n"
    "        LD      R13,#LOW(nofile)\n"
    "        LD      R11,#12\n"
    "        CALL    print\n"
    "closing: CLR    R14\n"
    "        LD      R15,#99\n"
    "        CALL    __close\n"
    "        AND     R14,R15\n"
    "        CP      R14,#0FFH\n"
    "        JR      NZ,done\n"
    "        LD      R12,#HIGH(noclose)\n"
    "        LD      R13,#LOW(noclose)\n"
    "        LD      R11,#13\n"
    "        CALL    print\n"
    "done:   CLR     R14\n"
    "        LD      R15,#5\n"
    "        JP      __exit\n"
    // R12:R13 a text of R11 bytes, to the standard output.
    "print:  CLR     R14\n"
    "        LD      R15,#1\n"
    "        CLR     R10\n"
    "        JP      __write\n"
    "        END\n";

// Writes to a handle that was never opened.
constexpr const char* kBadHandle =
    "        NAME    badhandle\n"
    "        PUBLIC  main\n"
    "        EXTERN  __write, __exit\n"
    "        RSEG    CODE\n"
    "main:   CLR     R14\n"
    "        LD      R15,#77\n"
    "        CLR     R12\n"
    "        CLR     R13\n"
    "        CLR     R10\n"
    "        LD      R11,#1\n"
    "        CALL    __write\n"
    "        CLR     R14\n"
    "        CLR     R15\n"
    "        JP      __exit\n"
    "        END\n";

class ProbixbatDebugBreak : public ::testing::Test {
protected:
    // Assembles `source` and links it with the declarations, the start-up code and the runtime
    // library.
    std::string Build(const std::string& name, const std::string& source) {
        box_.Write(name + ".msa", source);
        const Bytes declarations = tavrotest::DebugBreakDeclarations();
        box_.Write("dbgbreak.r18", std::string(declarations.begin(), declarations.end()));
        auto r = e2e::Run({.argv = {e2e::ToolPath("quilla"), name + ".msa", "-r"}, .dir = box_.Dir()});
        EXPECT_EQ(r.code, 0) << r.out;
        const std::string kit = e2e::DistDir() + "/sam8/";
        r = e2e::Run({.argv = {e2e::ToolPath("joinex"), name + ".r18", "dbgbreak.r18", "clsam8ss.r18", "-I" + kit + "lib/",
                               "-f", kit + "config/lnksam8.xcl", "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=20",
                               "-D_CSTACK_SIZE=0", "-s", "__program_start", "-rt", "-o", name + ".d18", "-l", name + ".map"},
                      .dir = box_.Dir()});
        EXPECT_EQ(r.code, 0) << r.out;
        return box_.Path(name + ".d18");
    }

    // A program that does not stop where it should runs into the cycle limit.
    e2e::RunResult Debug(const std::string& debugFile, const std::vector<std::string>& options = {}) {
        const std::string bin = e2e::DistDir() + "/common/bin/";
        std::vector<std::string> argv = {bin + "probixbat", e2e::ToolPath("coredesc.so"), e2e::ToolPath("mimicdrv.so"),
                                         debugFile, "--plugin", bin + "mimicbatch.so", "--silent", "--cycles", "2000000"};
        argv.insert(argv.end(), options.begin(), options.end());
        for (const char* a : {"--backend", "--core", "sam8", "-d", "sim", "-p"}) argv.push_back(a);
        argv.push_back(e2e::DistDir() + "/sam8/config/iosam8.ddf");
        return e2e::Run({.argv = argv, .dir = box_.Dir(), .input = "/dev/null", .splitErr = true});
    }

    e2e::Folder box_{"probixbat-dbgbreak"};
};

TEST_F(ProbixbatDebugBreak, AProgramWritesAFileReadsItBackAndPrintsIt) {
    const auto r = Debug(Build("fileio", kFileIo));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Hello, file!\nopen failed\nclose failed\n") << r.err;
    EXPECT_EQ(box_.Read("out.txt"), "Hello, file!\n");
    EXPECT_EQ(r.err, "");
}

// The write fails on the host: the target stops in __DebugBreak and the run fails with the
// library's error, never reaching __exit or the cycle limit.
TEST_F(ProbixbatDebugBreak, AWriteToAHandleNeverOpenedStopsTheProgram) {
    const auto r = Debug(Build("badhandle", kBadHandle));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("Error: Invalid file handle 77\n", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("limit"), std::string::npos) << r.err;
}

// A breakpoint's action is read where the target stopped: in __DebugBreak, whose module
// defines __DEBUG_LEVEL, the name stands for its text as written (2 + 3 * 2). The break ends
// the run.
TEST_F(ProbixbatDebugBreak, AnActionAtTheBreakReadsThePreprocessorMacrosOfItsModule) {
    const std::string program = Build("fileio", kFileIo);
    box_.Write("level.mac",
               "__var seen;\n"
               "execUserSetup() { seen = 0; __setCodeBreak(\"__DebugBreak\", 0, \"\", \"TRUE\", \"seen = __DEBUG_LEVEL * 2\"); }\n"
               "execUserExit() { __message \"seen \", seen; }\n");
    const auto r = Debug(program, {"--macro", "level.mac"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("seen 8\n"), std::string::npos) << r.err;
}

}  // namespace
